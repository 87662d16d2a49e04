#include "audio/probe/TrackLength.h"

#include "audio/pcm/CdPcm.h"
#include "core/layout/LayoutEntry.h"

#include <cmath>
#include <limits>

namespace zd::audio {

namespace {

// Layout lengths count bytes of CD audio. The layout lives in core, below this library, and keeps
// its own name for a second of CD audio; it must be this one.
static_assert(core::kCdBytesPerSecond == kCdSecondBytes);

constexpr std::uint64_t kMaxWholeSeconds = std::numeric_limits<std::uint32_t>::max() / core::kCdBytesPerSecond;

}

std::uint32_t wholeSecondsPlusOne(std::uint64_t cdPcmBytes)
{
    std::uint64_t seconds = cdPcmBytes / core::kCdBytesPerSecond + 1;
    if (seconds > kMaxWholeSeconds)
        seconds = kMaxWholeSeconds;
    return std::uint32_t(seconds * core::kCdBytesPerSecond);
}

std::uint32_t wholeSecondsPlusOne(double cdPcmBytes)
{
    // Converting a double beyond the integer's range is undefined; anything that large saturates.
    if (!(cdPcmBytes >= 0))
        return wholeSecondsPlusOne(std::uint64_t(0));
    if (cdPcmBytes >= double(kMaxWholeSeconds * core::kCdBytesPerSecond))
        return wholeSecondsPlusOne(kMaxWholeSeconds * core::kCdBytesPerSecond);
    return wholeSecondsPlusOne(std::uint64_t(std::trunc(cdPcmBytes)));
}

}
