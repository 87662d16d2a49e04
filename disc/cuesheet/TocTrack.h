#pragma once

#include "disc/cdtext/CdTextContainer.h"
#include "disc/Msf.h"

#include <string>
#include <vector>

namespace zd::disc {

enum class TocTrackType {
    Audio = 0,
    Data = 1,
};

// Bits of `TocTrack::flags`.
namespace tocflags {
inline constexpr unsigned kCopyPermitted = 1u << 0;
inline constexpr unsigned kPreEmphasis = 1u << 1;
inline constexpr unsigned kFourChannels = 1u << 2;
}

// One track of the disc layout model from which the MMC cue sheet is built.
struct TocTrack {
    static constexpr int kMaxIndexMarks = 98;

    TocTrackType type { TocTrackType::Audio };
    Msf length;
    Msf start;                  // offset of index 1 inside the track
    int pregap { 0 };           // frames of pause before index 1
    std::vector<Msf> indexMarks; // offsets of index 2, 3, ... from index 1
    std::string isrc;           // 12 characters (CC OOO YY NNNNN), or empty for none
    unsigned flags { 0 };       // tocflags
    CdTextContainer cdText;

    bool hasIsrc() const { return !isrc.empty(); }
};

}
