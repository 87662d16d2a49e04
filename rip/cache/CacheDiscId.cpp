#include "rip/cache/CacheDiscId.h"

#include "core/text/Text.h"

namespace zd::rip {

std::uint32_t computeCacheDiscId(disc::DiscToc const& toc)
{
    // The id leaves out a descriptor whose ADR/CONTROL byte has bit 0x40 set, as the byte
    // stands in the drive's reply (ADR in the high half). That is not the data bit of a drive
    // that reports ADR 1 with CONTROL 4 (0x14): data tracks of such a drive count, as they do in
    // the cache files other programs wrote under the same ids. Extraction skips data tracks by
    // their content, apart from this.
    constexpr std::uint8_t kLeftOutBit = 0x40;
    std::uint32_t sum = 0;
    for (disc::DiscTocTrack const& track : toc.tracks) {
        if ((track.adrControl & kLeftOutBit) != 0)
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
