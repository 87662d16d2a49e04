#pragma once

#include "core/base/Error.h"

#include <cstdint>
#include <vector>

namespace zd::disc {

// What a track holds, from bit 0x40 of its ADR/CONTROL byte in the table of contents (MMC READ
// TOC): set for a data track, clear for audio.
enum class TrackContent { Audio, Data };

// One track descriptor of the table of contents.
struct DiscTocTrack {
    int number { 1 };            // track number, 1 to 99
    std::int32_t startLba { 0 }; // logical block address of the track's first sector
    TrackContent content { TrackContent::Audio };
};

// The table of contents of a disc as the reader reports it: the track descriptors in disc order
// and the lead-out's logical address. The import fills it from READ TOC; the CDDB disc id and the
// cache disc id are computed from it.
struct DiscToc {
    std::vector<DiscTocTrack> tracks;
    std::int32_t leadOutLba { 0 };
};

// A disc address in minutes, seconds and frames (75 frames a second), as READ TOC reports it with
// the MSF bit set: it counts the 2-second (150-frame) gap before logical address 0.
struct TocMsf {
    int minutes { 0 };
    int seconds { 0 };
    int frames { 0 };
};

inline constexpr std::int32_t kLeadInFrames = 150;
// The last address an MSF field can hold, 99:59:74, as a logical address.
inline constexpr std::int32_t kMaxTocLba = (99 * 60 + 59) * 75 + 74 - kLeadInFrames;

TocMsf tocMsfOf(std::int32_t lba);

// Checks what the disc ids and the import rely on: 1 to 99 tracks numbered upwards without gaps,
// start addresses from 0 upwards in disc order, and a lead-out after the last track within
// 99:59:74. The error text says what is wrong.
Status checkToc(DiscToc const& toc);

}
