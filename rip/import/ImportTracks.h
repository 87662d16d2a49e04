#pragma once

#include "disc/toc/DiscToc.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zd::rip {

// One row of the import's track list: a track of the disc, data tracks included.
struct ImportTrack {
    int row { 0 };                 // item data: the row's index, counting from 0
    int number { 0 };              // the track number of the table of contents
    std::int32_t startLba { 0 };
    std::int32_t endLba { 0 };     // the next descriptor's address
    disc::TrackContent content { disc::TrackContent::Audio };
    bool ticked { false };

    std::int32_t sectors() const { return endLba - startLba; }
};

// The rows of a table of contents read with logical addresses: one per track, unticked.
std::vector<ImportTrack> importTracksFrom(disc::DiscToc const& toc);

// The row's "#" column: "%02d" of row + 1.
std::string trackNumberText(int row);
// The row's Length column: "%02d:%02d" of whole minutes and seconds.
std::string trackLengthText(std::int32_t sectors);

// The status text of the selection: NoAudioCdFound for an empty list, NoTracksSelected when
// nothing is ticked, else SelectedTracksTotals with the count and the total length as minutes, seconds and frames.
std::string selectionTotalsText(std::vector<ImportTrack> const& tracks);

}
