/*
 * Checks the 99-track and 99:59:74 limits of a disc; each returns an Error::invalid when exceeded,
 * otherwise an empty Status.
 */
#include "disc/CdLimits.h"

namespace zd::disc {

Status checkTrackCount(std::size_t count)
{
    if (count > static_cast<std::size_t>(kMaxTracks))
        return Error::invalid("A disc holds at most 99 tracks.");
    return {};
}

Status checkDiscLength(std::int64_t leadOutLba)
{
    if (leadOutLba > kLastLba)
        return Error::invalid("The disc is longer than 99:59:74.");
    return {};
}

}
