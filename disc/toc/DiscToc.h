#pragma once

#include "core/base/Error.h"
#include "disc/CdLimits.h"
#include "disc/Msf.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zd::disc {

// What a track holds: audio, or data.
enum class TrackContent { Audio, Data };

// One track descriptor of the table of contents.
struct DiscTocTrack {
    int number { 1 };              // track number, 1 to 99
    std::int32_t startLba { 0 };   // logical block address of the track's first sector
    std::uint8_t adrControl { 0 }; // the ADR/CONTROL byte as the drive reports it

    // A data track has the data bit set in CONTROL, or 0x40, where the same bit lies when a drive
    // reports CONTROL in the high half as the Q sub-channel carries it (Red Book).
    TrackContent content() const
    {
        constexpr std::uint8_t dataBits = kControlDataTrack | (kControlDataTrack << 4);
        return (adrControl & dataBits) != 0 ? TrackContent::Data : TrackContent::Audio;
    }
    Msf startMsf() const { return Msf::fromLba(startLba); }
};

// The table of contents of a disc: the track descriptors in disc order and the lead-out's logical
// address. The transport's READ TOC reply is read into it (scsi/transport/TocReply.h); the
// import lists its tracks, and the CDDB disc id and the cache disc id are computed from it.
struct DiscToc {
    std::vector<DiscTocTrack> tracks;
    std::int32_t leadOutLba { 0 };

    // The numbers of the first and last track; 0 when there is none.
    int firstTrack() const { return tracks.empty() ? 0 : tracks.front().number; }
    int lastTrack() const { return tracks.empty() ? 0 : tracks.back().number; }
    // Sectors from the start of track `index` (counting from 0) to the next track's start, or to
    // the lead-out's.
    std::int32_t trackLength(std::size_t index) const;
    Msf leadOutMsf() const { return Msf::fromLba(leadOutLba); }
};

// Checks what the disc ids and the import rely on: 1 to 99 tracks numbered upwards without gaps,
// start addresses from 0 upwards in disc order, and a lead-out after the last track within
// 99:59:74. The error text says what is wrong.
Status checkToc(DiscToc const& toc);

}
