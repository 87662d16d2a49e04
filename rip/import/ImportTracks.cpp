#include "rip/import/ImportTracks.h"

#include "core/strings/Language.h"
#include "core/text/Text.h"

namespace zd::rip {

disc::TrackContent trackContentOf(std::uint8_t adrControl)
{
    return (adrControl & 0x44) != 0 ? disc::TrackContent::Data : disc::TrackContent::Audio;
}

std::vector<ImportTrack> importTracksFrom(scsi::TocReply const& toc)
{
    std::vector<ImportTrack> tracks;
    for (std::size_t i = 0; i < toc.tracks.size(); ++i) {
        auto const& descriptor = toc.tracks[i];
        ImportTrack track;
        track.row = static_cast<int>(i);
        track.number = descriptor.track;
        track.startLba = descriptor.address;
        track.endLba = descriptor.address + toc.trackLength(i);
        track.content = trackContentOf(descriptor.adrControl);
        tracks.push_back(track);
    }
    return tracks;
}

disc::DiscToc discTocFrom(scsi::TocReply const& toc)
{
    disc::DiscToc disc;
    for (auto const& descriptor : toc.tracks)
        disc.tracks.push_back({ descriptor.track, descriptor.address, trackContentOf(descriptor.adrControl) });
    disc.leadOutLba = toc.leadOut.address;
    return disc;
}

std::string trackNumberText(int row) { return core::text::format("%02d", row + 1); }

std::string trackLengthText(std::int32_t sectors) { return core::text::format("%02d:%02d", sectors / 4500, sectors / 75 % 60); }

std::string selectionTotalsText(std::vector<ImportTrack> const& tracks)
{
    if (tracks.empty())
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
    return core::langFormat(core::StringId::SelectedTracksTotals, ticked, static_cast<int>(sectors / 4500), static_cast<int>(sectors / 75 % 60), static_cast<int>(sectors % 75));
}

}
