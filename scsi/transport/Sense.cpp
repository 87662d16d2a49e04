/*
 * Turns raw sense bytes into key, ASC and ASCQ and formats them for logs and error messages.
 * fromBytes is the one decoder; make builds fixed-format bytes and passes them through it, so both
 * paths fill the fields the same way. describeSense adds a meaning looked up by ASC first, then by
 * key.
 */
#include "scsi/transport/Sense.h"

#include "core/text/Text.h"

#include <algorithm>

namespace zd::scsi {

SenseData SenseData::fromBytes(std::span<std::uint8_t const> data)
{
    SenseData sense;
    // At most 16 bytes are copied and a shorter reply leaves the rest at 0, so every index read
    // below is in range.
    std::copy_n(data.begin(), std::min(data.size(), sense.bytes.size()), sense.bytes.begin());
    auto const& b = sense.bytes;
    // The top (valid) bit is masked off, so a response code of 0xF0 reads as fixed format 0x70.
    std::uint8_t responseCode = b[0] & 0x7F;
    if (responseCode == 0x72 || responseCode == 0x73) {
        sense.key = b[1] & 0x0F;
        sense.asc = b[2];
        sense.ascq = b[3];
        sense.additionalLength = b[7];
        return sense;
    }
    sense.key = b[2] & 0x0F;
    sense.additionalLength = b[7];
    sense.asc = b[12];
    sense.ascq = b[13];
    return sense;
}

SenseData SenseData::make(std::uint8_t key, std::uint8_t asc, std::uint8_t ascq)
{
    std::array<std::uint8_t, 16> raw {};
    raw[0] = 0x70; // current error, fixed format
    raw[2] = key & 0x0F;
    raw[7] = 10;   // additional length of the 18-byte fixed format
    raw[12] = asc;
    raw[13] = ascq;
    return fromBytes(raw);
}

std::string senseLogLine(SenseData const& sense)
{
    return core::text::format("Error: sense key = %02x,sense code = %02x,qual_code = %02x\r\n", sense.key, sense.asc, sense.ascq);
}

namespace {

// The few conditions a CD user meets most, in the words of the SCSI additional sense table.
char const* senseMeaning(SenseData const& sense)
{
    // The ASC decides first, whatever the key or ASCQ: key 05 with ASC 0x24 reads "invalid field
    // in command block", not "illegal request".
    switch (sense.asc) {
    case 0x04: return "drive not ready";
    case 0x3A: return "medium not present";
    case 0x20: return "invalid command operation code";
    case 0x21: return "logical block address out of range";
    case 0x24: return "invalid field in command block";
    case 0x28: return "medium may have changed";
    case 0x29: return "drive was reset";
    case 0x30: return "incompatible medium";
    case 0x64: return "illegal mode for this track";
    default: break;
    }
    // An unlisted ASC falls back on the key, so 03/11/00 gives "medium error"; an unlisted key
    // gives null, and describeSense then adds no parenthesis.
    switch (sense.key) {
    case sense::kNotReady: return "not ready";
    case sense::kMediumError: return "medium error";
    case sense::kHardwareError: return "hardware error";
    case sense::kIllegalRequest: return "illegal request";
    case sense::kUnitAttention: return "unit attention";
    default: return nullptr;
    }
}

}

std::string describeSense(SenseData const& sense)
{
    std::string text = core::text::format("sense %02X/%02X/%02X", sense.key, sense.asc, sense.ascq);
    if (char const* meaning = senseMeaning(sense))
        text += std::string(" (") + meaning + ")";
    return text;
}

}
