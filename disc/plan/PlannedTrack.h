#pragma once

#include "disc/CdLimits.h"
#include "disc/Msf.h"
#include "disc/cdtext/CdTextContainer.h"

#include <string>
#include <vector>

namespace zd::disc {

enum class PlannedTrackType {
    Audio = 0,
    Data = 1,
};

// Bits of `PlannedTrack::flags`.
namespace trackflags {
inline constexpr unsigned kCopyPermitted = 1u << 0;
inline constexpr unsigned kPreEmphasis = 1u << 1;
inline constexpr unsigned kFourChannels = 1u << 2;
}

// One track of a disc-at-once plan.
struct PlannedTrack {
    // Index 1 is the start; the marks are indexes 2 to 99.
    static constexpr int kMaxIndexMarks = kMaxIndex - 1;

    PlannedTrackType type { PlannedTrackType::Audio };
    Msf length;
    Msf start;                  // offset of index 1 inside the track
    int pregap { 0 };           // frames of pause before index 1
    std::vector<Msf> indexMarks; // offsets of index 2, 3, ... from index 1
    std::string isrc;           // 12 characters (CC OOO YY NNNNN), or empty for none
    unsigned flags { 0 };       // trackflags
    CdTextContainer cdText;

    bool hasIsrc() const { return !isrc.empty(); }
};

}
