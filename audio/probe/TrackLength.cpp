#include "audio/probe/TrackLength.h"

#include "core/layout/LayoutEntry.h"
#include "core/text/Text.h"

#include <cmath>
#include <limits>

namespace zd {

namespace {

constexpr std::uint64_t kMaxWholeSeconds = std::numeric_limits<std::uint32_t>::max() / kCdBytesPerSecond;

}

std::uint32_t wholeSecondsPlusOne(std::uint64_t cdPcmBytes)
{
    std::uint64_t seconds = cdPcmBytes / kCdBytesPerSecond + 1;
    if (seconds > kMaxWholeSeconds)
        seconds = kMaxWholeSeconds;
    return std::uint32_t(seconds * kCdBytesPerSecond);
}

std::uint32_t wholeSecondsPlusOne(double cdPcmBytes)
{
    // Converting a double beyond the integer's range is undefined; anything that large saturates.
    if (!(cdPcmBytes >= 0))
        return wholeSecondsPlusOne(std::uint64_t(0));
    if (cdPcmBytes >= double(kMaxWholeSeconds * kCdBytesPerSecond))
        return wholeSecondsPlusOne(kMaxWholeSeconds * kCdBytesPerSecond);
    return wholeSecondsPlusOne(std::uint64_t(std::trunc(cdPcmBytes)));
}

std::string titleFromPath(std::string_view path)
{
    std::size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos)
        name = name.substr(0, dot);
    return text::cutUtf8(name, kLayoutTextLimit);
}

}
