/*
 * Splits a MODE SENSE(10) reply into its header, an optional block descriptor and the page bytes,
 * checking each length against the reply first.
 */
#include "scsi/transport/ModePage.h"

#include "core/text/Text.h"

#include <algorithm>

namespace zd::scsi {

Result<ModePage> parseModeSense10(std::span<std::uint8_t const> reply, int wantedLength)
{
    auto damaged = [&](char const* what) {
        return Error { ErrorKind::Device, std::string("MODE SENSE reply is unusable: ") + what, -1 };
    };
    if (reply.size() < 8)
        return damaged("shorter than its header");
    std::size_t modeDataLength = (std::size_t { reply[0] } << 8) | reply[1];
    std::size_t descriptorLength = (std::size_t { reply[6] } << 8) | reply[7];
    std::size_t pageStart = 8 + descriptorLength;
    // Example: with an 8-byte descriptor the page starts at byte 16, and the mode data length must
    // exceed 22.
    if (pageStart + 6 >= modeDataLength)
        return damaged("no page after the header");
    if (pageStart + 2 > reply.size())
        return damaged("the page lies beyond the data sent");

    ModePage result;
    std::copy_n(reply.begin(), 8, result.header.begin());
    // The checks above already put the reply at 18 bytes or more whenever the descriptor length is
    // at least 8, so these 8 descriptor bytes exist.
    if (descriptorLength >= 8) {
        result.blockDescriptor.emplace();
        std::copy_n(reply.begin() + 8, 8, result.blockDescriptor->begin());
    }
    // Example: wanted 20 and a page length byte of 18 give 20 bytes; a 24-byte reply then leaves
    // only 8 bytes after byte 16, so 8 are copied.
    std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(std::max(wantedLength, 0)), std::size_t { reply[pageStart + 1] } + 2);
    length = std::min(length, reply.size() - pageStart);
    result.page.assign(reply.begin() + static_cast<std::ptrdiff_t>(pageStart), reply.begin() + static_cast<std::ptrdiff_t>(pageStart + length));
    return result;
}

}
