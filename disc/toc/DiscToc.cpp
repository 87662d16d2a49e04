/*
 * Derives track lengths from a table of contents and checks its numbering, order and bounds before
 * anything relies on it.
 */
#include "disc/toc/DiscToc.h"

#include "core/text/Text.h"
#include "disc/CdLimits.h"

namespace zd::disc {

std::int32_t DiscToc::trackLength(std::size_t index) const
{
    // The last track runs to the lead-out: starts 0 and 150 with a lead-out of 1000 give lengths
    // 150 and 850.
    std::int32_t next = index + 1 < tracks.size() ? tracks[index + 1].startLba : leadOutLba;
    return next - tracks[index].startLba;
}

Status checkToc(DiscToc const& toc)
{
    if (toc.tracks.empty())
        return Error::invalid("The table of contents lists no tracks.");
    if (!checkTrackCount(toc.tracks.size()))
        return Error::invalid(core::text::format("The table of contents lists %zu tracks; a disc holds at most 99.", toc.tracks.size()));
    for (std::size_t i = 0; i < toc.tracks.size(); ++i) {
        DiscTocTrack const& track = toc.tracks[i];
        // Each number must be one above the one before, so tracks 1, 2, 4 fail at track 4.
        if (!isTrackNumber(track.number) || (i > 0 && track.number != toc.tracks[i - 1].number + 1))
            return Error::invalid(core::text::format("The table of contents numbers its tracks out of order (track %d).", track.number));
        if (track.startLba < 0 || track.startLba > kLastLba || (i > 0 && track.startLba <= toc.tracks[i - 1].startLba))
            return Error::invalid(core::text::format("Track %d of the table of contents starts at an impossible address (%d).", track.number, static_cast<int>(track.startLba)));
    }
    // Comparing with the last track is enough, since the loop has shown that the starts rise.
    if (toc.leadOutLba <= toc.tracks.back().startLba || !checkDiscLength(toc.leadOutLba))
        return Error::invalid(core::text::format("The lead-out of the table of contents (%d) does not follow the last track.", static_cast<int>(toc.leadOutLba)));
    return {};
}

}
