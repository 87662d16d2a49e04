#include "disc/toc/DiscToc.h"

#include "core/text/Text.h"

namespace zd::disc {

TocMsf tocMsfOf(std::int32_t lba)
{
    // 64-bit, so that a nonsense address from a faulty drive cannot overflow.
    std::int64_t frames = static_cast<std::int64_t>(lba) + kLeadInFrames;
    return { static_cast<int>(frames / (60 * 75)), static_cast<int>((frames / 75) % 60), static_cast<int>(frames % 75) };
}

Status checkToc(DiscToc const& toc)
{
    if (toc.tracks.empty())
        return Error::invalid("The table of contents lists no tracks.");
    if (toc.tracks.size() > 99)
        return Error::invalid(core::text::format("The table of contents lists %zu tracks; a disc holds at most 99.", toc.tracks.size()));
    for (std::size_t i = 0; i < toc.tracks.size(); ++i) {
        DiscTocTrack const& track = toc.tracks[i];
        if (track.number < 1 || track.number > 99 || (i > 0 && track.number != toc.tracks[i - 1].number + 1))
            return Error::invalid(core::text::format("The table of contents numbers its tracks out of order (track %d).", track.number));
        if (track.startLba < 0 || track.startLba > kMaxTocLba || (i > 0 && track.startLba <= toc.tracks[i - 1].startLba))
            return Error::invalid(core::text::format("Track %d of the table of contents starts at an impossible address (%d).", track.number, static_cast<int>(track.startLba)));
    }
    if (toc.leadOutLba <= toc.tracks.back().startLba || toc.leadOutLba > kMaxTocLba)
        return Error::invalid(core::text::format("The lead-out of the table of contents (%d) does not follow the last track.", static_cast<int>(toc.leadOutLba)));
    return {};
}

}
