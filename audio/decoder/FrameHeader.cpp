#include "audio/decoder/FrameHeader.h"

#include "audio/decoder/MpegTables.h"

#include <algorithm>

namespace zd::audio {

namespace {

// Free-format search window: the next header is looked for from offset 24 (no frame is shorter)
// up to offset 2000, inside at most the first 10000 available bytes.
constexpr std::size_t kFreeSearchFirst = 24;
constexpr std::size_t kFreeSearchLast = 2000;
constexpr std::size_t kFreeSearchWindow = 10000;

// Length without padding of a frame with a known bit rate, by the integer formulas of
// ISO/IEC 11172-3 2.4.3.1 and ISO/IEC 13818-3.
int tableLength(FrameHeader const& header, int kbps, int rate)
{
    switch (header.layerCode) {
    case kLayerI:
        return 4 * (12000 * kbps / rate);
    case kLayerII:
        return 144000 * kbps / rate;
    default:
        return (header.id == 1 ? 144000 : 72000) * kbps / rate;
    }
}

// Bytes per kbit/s of frame length times the rate: the divisor that turns a free-format frame
// length back into bit/s.
int bitRateDivisor(FrameHeader const& header)
{
    if (header.layerCode == kLayerI)
        return 48;
    if (header.layerCode == kLayerIII && header.id == 0)
        return 72;
    return 144;
}

// A following header belongs to the same free-format stream when its sync, version, layer and
// protection byte match, and its bit-rate index (0) and sample-rate index match.
bool sameStream(std::uint8_t const* first, std::uint8_t const* other)
{
    return other[0] == first[0] && other[1] == first[1] && (other[2] & 0xFC) == (first[2] & 0xFC);
}

int freeFormatLength(std::uint8_t const* bytes, std::size_t available, FrameHeader const& header)
{
    std::size_t const window = std::min(available, kFreeSearchWindow);
    int const slot = paddingSlotBytes(header.layerCode);
    for (std::size_t pos = kFreeSearchFirst; pos <= kFreeSearchLast && pos + 4 <= window; ++pos) {
        if (!sameStream(bytes, bytes + pos))
            continue;
        int length = static_cast<int>(pos) - header.padding * slot;
        // The frame after the found one must start where this spacing puts it, when the bytes
        // reach that far; a match inside audio data rarely passes this test.
        int nextPadding = (bytes[pos + 2] >> 1) & 1;
        std::size_t next = pos + static_cast<std::size_t>(length + nextPadding * slot);
        if (next + 4 <= window && !sameStream(bytes, bytes + next))
            continue;
        return length;
    }
    return 0;
}

}

int FrameHeader::sampleRate() const { return sampleRateHz(versionCode(), sampleRateIndex); }

int FrameHeader::samples() const { return samplesPerFrame(versionCode(), layerCode); }

int parseHeader(std::uint8_t const* bytes, std::size_t available, FrameHeader& header)
{
    int bitRate = 0;
    return headerBitRate(bytes, available, header, bitRate);
}

int headerBitRate(std::uint8_t const* bytes, std::size_t available, FrameHeader& header, int& bitRate)
{
    bitRate = 0;
    if (available < 4 || !isSyncCandidate(bytes, available))
        return 0;
    header.syncKind = (bytes[1] & 0x10) ? 1 : 2;
    header.id = (bytes[1] >> 3) & 1;
    header.layerCode = (bytes[1] >> 1) & 3;
    header.protection = bytes[1] & 1;
    header.bitRateIndex = bytes[2] >> 4;
    header.sampleRateIndex = (bytes[2] >> 2) & 3;
    header.padding = (bytes[2] >> 1) & 1;
    header.privateBit = bytes[2] & 1;
    header.mode = bytes[3] >> 6;
    header.modeExtension = (bytes[3] >> 4) & 3;
    header.copyright = (bytes[3] >> 3) & 1;
    header.original = (bytes[3] >> 2) & 1;
    header.emphasis = bytes[3] & 3;

    if (header.layerCode == 0 || header.versionCode() == kVersionReserved || header.bitRateIndex == 15)
        return 0;
    int const rate = header.sampleRate();
    if (rate <= 0)
        return 0;
    if (header.bitRateIndex == 0) {
        int length = freeFormatLength(bytes, available, header);
        if (length <= 0)
            return 0;
        bitRate = static_cast<int>(static_cast<long long>(length) * rate / bitRateDivisor(header));
        return length;
    }
    int const kbps = bitRateKbps(header.id, header.layerCode, header.bitRateIndex);
    bitRate = kbps * 1000;
    return tableLength(header, kbps, rate);
}

}
