/*
 * Turns a READ DISC INFORMATION reply into the disc status, lead-in start, capacity and the
 * lead-in and lead-out lengths the drivers use.
 */
#include "burn/driver/DiscInformation.h"

#include <algorithm>
#include <array>

namespace zd::burn {

DiscInformation parseDiscInformation(std::span<std::uint8_t const> reply)
{
    // The zeroed 24-byte copy lets a short reply read as zeros instead of past its end.
    std::array<std::uint8_t, 24> bytes {};
    std::copy_n(reply.begin(), std::min(reply.size(), bytes.size()), bytes.begin());

    DiscInformation info;
    info.blank = (bytes[2] & 0x03) == 0;
    info.leadInStart = { bytes[17], bytes[18], bytes[19] };
    if (bytes[21] == 0xFF && bytes[22] == 0xFF && bytes[23] == 0xFF)
        info.capacityFrames = 0;
    else
        info.capacityFrames = std::max(0, disc::Msf { bytes[21], bytes[22], bytes[23] }.frames() - disc::Msf::kLbaOffset);

    // Example: a start of 97:27:00 is 438525 frames, giving 450000 - 438525 = 11475 lead-in
    // frames.
    if (info.leadInStart.frames() < kLeadInAreaStartFrames) {
        info.leadInLength = 4500;
        info.leadOutLength = disc::Msf { 0, 30, 0 }.frames();
    } else {
        info.leadInLength = kLeadInEndFrames - info.leadInStart.frames();
        info.leadOutLength = disc::Msf { 1, 30, 0 }.frames();
    }
    return info;
}

}
