#include "rip/cache/CacheDiscId.h"

#include "core/text/Text.h"

namespace zd {

std::uint32_t computeCacheDiscId(DiscToc const& toc)
{
    std::uint32_t sum = 0;
    for (DiscTocTrack const& track : toc.tracks) {
        if (track.content == TrackContent::Data)
            continue;
        TocMsf msf = tocMsfOf(track.startLba);
        sum += (static_cast<std::uint32_t>(msf.minutes) << 16) + (static_cast<std::uint32_t>(msf.seconds) << 8)
            + static_cast<std::uint32_t>(msf.frames);
    }
    return sum;
}

std::string cacheSectionName(std::uint32_t cacheDiscId)
{
    return text::format("%x", static_cast<unsigned>(cacheDiscId));
}

}
