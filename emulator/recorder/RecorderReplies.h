#pragma once

#include "emulator/DiscImage.h"
#include "emulator/recorder/RecorderOptions.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace zd::emulator {

// READ DISC INFORMATION, standard disc information (34 bytes, MMC) of a CD-R: blank (disc
// status empty, the lead-in start and last possible lead-out start of its ATIP as MSF), with a
// session begun and not closed (status incomplete), or complete (`layout` given: its first and
// last track, no further lead-in).
enum class DiscStatus { Empty = 0, Incomplete = 1, Complete = 2 };
std::vector<std::uint8_t> discInformationReply(DiscStatus status, BlankDisc const& disc, DiscLayout const* layout);

// READ TRACK INFORMATION (36 bytes, MMC) of the invisible track of a blank or open disc: track
// 1, blank, its next writable address and the sectors still free.
std::vector<std::uint8_t> invisibleTrackReply(BlankDisc const& disc, int nextWritable);
// ... and of track `number` of a complete disc; nothing when the disc has no such track.
std::optional<std::vector<std::uint8_t>> recordedTrackReply(DiscLayout const& layout, int number);

}
