#include "rip/cache/CacheDiscId.h"

#include "core/text/Text.h"

namespace zd::rip {

std::uint32_t computeCacheDiscId(disc::DiscToc const& toc)
{
    std::uint32_t sum = 0;
    for (disc::DiscTocTrack const& track : toc.tracks) {
        if (track.content() == disc::TrackContent::Data)
            continue;
        disc::Msf msf = track.startMsf();
        sum += (static_cast<std::uint32_t>(msf.minute) << 16) + (static_cast<std::uint32_t>(msf.second) << 8)
            + static_cast<std::uint32_t>(msf.frame);
    }
    return sum;
}

std::string cacheSectionName(std::uint32_t cacheDiscId)
{
    return core::text::format("%x", static_cast<unsigned>(cacheDiscId));
}

}
