#pragma once

#include "emulator/DiscImage.h"
#include "scsi/transport/CommandBlocks.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace zd::emulator {

struct EmulatedIdentity;

// Standard INQUIRY data (96 bytes) of a removable CD/DVD device with the identity's texts,
// space-padded into their fields.
std::vector<std::uint8_t> inquiryReply(EmulatedIdentity const& identity);

// Mode page 2A (CD/DVD capabilities and mechanical status, MMC), 32 bytes: reads CD-R/RW, plays
// audio, reads CD-DA accurately, tray loading with eject; writes CD-R, CD-RW and test writes when
// `writer` is set.
std::vector<std::uint8_t> capabilitiesPage(bool writer);

// The MODE SENSE(10) reply for one page: the 8-byte header without block descriptor, then the
// page. `changeable` gives the mask of changeable values instead (nothing is changeable).
std::vector<std::uint8_t> modeSenseReply(std::vector<std::uint8_t> const& page, bool changeable);

// READ TOC format 0: the header and one descriptor per track from `startingTrack` on (0 is the
// first track; 0xAA the lead-out alone), then the lead-out. Empty when `startingTrack` lies past
// the last track.
std::vector<std::uint8_t> tocReply(DiscLayout const& layout, scsi::TocAddressing addressing, int startingTrack);

}
