/*
 * Keeps mode page 5 (write parameters) for the emulated recorder. defaultWriteParametersPage gives
 * the page as it stands after power-on. selectWriteParameters checks a MODE SELECT(10) command
 * block and parameter list, and on success replaces the caller's stored page with the host's page.
 * writeParametersOf reads the fields the recorder acts on back from a stored page.
 */
#include "emulator/recorder/WriteParametersPage.h"

#include "core/text/Text.h"
#include "disc/CdLimits.h"

namespace zd::emulator {

namespace {

using namespace scsi::mmc;

constexpr std::size_t kHeaderBytes = 8;
constexpr std::size_t kBlockDescriptorBytes = 8;

}

int WriteParameters::rawSubChannelBytes() const
{
    if (type != WriteType::Raw)
        return 0;
    // selectWriteParameters lets raw mode through only with block types 1 to 3. Type 1 (kRawPq16)
    // gives 16 bytes; the other two give 96.
    return dataBlockType == blocktype::kRawPq16 ? 16 : 96;
}

std::vector<std::uint8_t> defaultWriteParametersPage()
{
    std::vector<std::uint8_t> page(2 + kWriteParametersPageLength);
    page[0] = kPageSavable | kWriteParametersPage;
    page[1] = kWriteParametersPageLength;
    page[2] = static_cast<std::uint8_t>(WriteType::TrackAtOnce);
    page[3] = 0x04; // track mode 4: data, recorded uninterrupted
    page[4] = blocktype::kMode1; // mode 1, 2048 bytes
    // Bytes 14-15 hold the audio pause length big-endian: 0x00, 150.
    page[14] = 0x00;
    page[15] = disc::kPregapFrames; // audio pause length
    return page;
}

WriteParameters writeParametersOf(std::span<std::uint8_t const> page)
{
    WriteParameters parameters;
    // A page of fewer than 9 bytes cannot hold byte 8, the session format, so every field keeps
    // its default.
    if (page.size() < 9)
        return parameters;
    parameters.type = static_cast<WriteType>(page[2] & kWriteTypeMask);
    parameters.testWrite = (page[2] & kTestWrite) != 0;
    parameters.bufferUnderrunFree = (page[2] & kBufferUnderrunFree) != 0;
    parameters.dataBlockType = page[4] & kDataBlockTypeMask;
    parameters.sessionFormat = page[8];
    return parameters;
}

std::optional<Refusal> selectWriteParameters(scsi::Cdb const& cdb, std::span<std::uint8_t const> parameters, std::vector<std::uint8_t>& page)
{
    if ((cdb.bytes[1] & kModeSelectPageFormat) == 0)
        return refuse::invalidFieldInCdb("MODE SELECT without the page format bit");
    if (cdb.bytes[1] & kModeSelectSavePages)
        return refuse::invalidFieldInCdb("the recorder saves no mode pages");
    // CDB bytes 7-8 hold the parameter list length, which must equal the bytes that actually
    // arrived.
    std::size_t length = cdb.bigEndian(7, 2);
    if (length != parameters.size())
        return refuse::parameterListLength(core::text::format("the parameter list length is %zu but %zu bytes came", length, parameters.size()));
    // The list must at least hold the 8-byte header plus the page code and length bytes.
    if (length < kHeaderBytes + 2)
        return refuse::parameterListLength(core::text::format("a parameter list of %zu bytes holds no page", length));
    // Header bytes 6-7 give the block descriptor length, which must be 0 or one 8-byte descriptor.
    std::size_t descriptorLength = (std::size_t { parameters[6] } << 8) | parameters[7];
    if (descriptorLength != 0 && descriptorLength != kBlockDescriptorBytes)
        return refuse::invalidFieldInParameters(core::text::format("a block descriptor length of %zu", descriptorLength));
    // Example: with a descriptor, the page starts at byte 16, so the list needs at least 18 bytes
    // to reach the page's length byte.
    std::size_t at = kHeaderBytes + descriptorLength;
    if (at + 2 > length)
        return refuse::parameterListLength("the parameter list ends inside its block descriptor");
    auto sent = parameters.subspan(at);
    if ((sent[0] & kPageCodeMask) != kWriteParametersPage)
        return refuse::invalidFieldInParameters(core::text::format("page %02X cannot be changed", sent[0] & kPageCodeMask));
    // The page length byte must be exact, and the whole page must be present.
    if (sent[1] != kWriteParametersPageLength || sent.size() < 2u + kWriteParametersPageLength)
        return refuse::invalidFieldInParameters(core::text::format("page 5 with length %d", sent[1]));

    auto wanted = writeParametersOf(sent);
    if (!wanted.recordable())
        return refuse::invalidFieldInParameters(core::text::format("write type %d: this recorder writes session at once (2) or raw (3)",
            static_cast<int>(wanted.type)));
    if (wanted.type == WriteType::Raw && (wanted.dataBlockType < blocktype::kRawPq16 || wanted.dataBlockType > blocktype::kRawPw96))
        return refuse::invalidFieldInParameters(core::text::format("data block type %d in raw mode: this recorder takes 1, 2 and 3",
            wanted.dataBlockType));
    if (wanted.sessionFormat != kSessionFormatCdDa && wanted.sessionFormat != kSessionFormatCdI && wanted.sessionFormat != kSessionFormatCdRomXa)
        return refuse::invalidFieldInParameters(core::text::format("session format %02X", wanted.sessionFormat));

    // Keeps exactly the page and drops any bytes after it. Byte 0 is then rewritten so the stored
    // page carries page code 5 with the savable bit, whatever else the host set in that byte.
    page.assign(sent.begin(), sent.begin() + 2 + kWriteParametersPageLength);
    page[0] = kPageSavable | kWriteParametersPage;
    return std::nullopt;
}

}
