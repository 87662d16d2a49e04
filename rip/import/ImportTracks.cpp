/*
 * Turns a table of contents into the import dialog's track rows and formats the column and status
 * texts from them. Rows keep the table's order, and sector counts become minutes, seconds and
 * frames at the CD rate of 75 frames a second.
 */
#include "rip/import/ImportTracks.h"

#include "core/strings/Language.h"
#include "core/text/Text.h"

#include <algorithm>

namespace zd::rip {

std::vector<ImportTrack> importTracksFrom(disc::DiscToc const& toc)
{
    std::vector<ImportTrack> tracks;
    for (std::size_t i = 0; i < toc.tracks.size(); ++i) {
        auto const& descriptor = toc.tracks[i];
        ImportTrack track;
        // The row is the track's index in the table, not its number, so the first row is always 0.
        track.row = static_cast<int>(i);
        track.number = descriptor.number;
        track.startLba = descriptor.startLba;
        track.endLba = descriptor.startLba + toc.trackLength(i);
        track.content = descriptor.content();
        tracks.push_back(track);
    }
    return tracks;
}

std::string trackNumberText(int row) { return core::text::format("%02d", row + 1); }

std::string trackLengthText(std::int32_t sectors)
{
    // Seconds wrap at 60 because the minutes carry the rest: 4650 sectors give 4650 / 4500 = 1
    // minute and 4650 / 75 = 62 % 60 = 2 seconds, "01:02".
    return core::text::format("%02d:%02d", sectors / disc::Msf::kFramesPerMinute, sectors / disc::Msf::kFramesPerSecond % 60);
}

std::string selectionTotalsText(std::vector<ImportTrack> const& tracks)
{
    // A disc of data tracks only is no audio CD, whatever is ticked.
    bool const anyAudio = std::any_of(tracks.begin(), tracks.end(), [](ImportTrack const& track) { return track.content == disc::TrackContent::Audio; });
    if (!anyAudio)
        return core::langString(core::StringId::NoAudioCdFound);
    int ticked = 0;
    std::int64_t sectors = 0;
    for (auto const& track : tracks) {
        if (!track.ticked)
            continue;
        ++ticked;
        sectors += track.sectors();
    }
    if (ticked == 0)
        return core::langString(core::StringId::NoTracksSelected);
    return core::langFormat(core::StringId::SelectedTracksTotals, ticked, static_cast<int>(sectors / disc::Msf::kFramesPerMinute),
        static_cast<int>(sectors / disc::Msf::kFramesPerSecond % 60), static_cast<int>(sectors % disc::Msf::kFramesPerSecond));
}

}
