#pragma once

#include "disc/Msf.h"

#include <cstdint>
#include <span>

namespace zd::burn {

// What the drivers take from the READ DISC INFORMATION reply (MMC): the disc status, the start
// of the last session's lead-in and the last possible start of the lead-out.
struct DiscInformation {
    bool blank { false };
    disc::Msf leadInStart;
    // The last possible lead-out start in frames after LBA 0; 0 when the disc does not say.
    int capacityFrames { 0 };
    // How long the recorder's lead-in and lead-out are on this disc, in frames.
    int leadInLength { 0 };
    int leadOutLength { 0 };
};

// Lead-in starts at or after this time lie in the disc's lead-in area (ATIP times from 80:00:00
// on count down to the program area at 00:00:00 = 100:00:00).
inline constexpr int kLeadInAreaStartFrames = 80 * disc::Msf::kFramesPerMinute;
// The lead-in ends where the program area's time 00:00:00 begins: 100 minutes after 00:00:00.
inline constexpr int kLeadInEndFrames = 100 * disc::Msf::kFramesPerMinute;

// Reads a reply of at least 24 bytes (shorter replies read as zeros): blank when the disc status
// (byte 2, bits 0-1) is empty; lead-in start from bytes 17-19 and capacity from bytes 21-23 as
// minute, second, frame. A lead-in start at or after 80:00:00 gives a lead-in of
// 100:00:00 - start frames and a 90-second lead-out; an earlier one (a disc that does not say)
// the minimum of 4500 and 2250 frames.
DiscInformation parseDiscInformation(std::span<std::uint8_t const> reply);

}
