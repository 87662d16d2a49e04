#include "rip/cddb/CddbDiscId.h"

namespace zd::rip {

namespace {

int digitSum(int value)
{
    int sum = 0;
    for (; value > 0; value /= 10)
        sum += value % 10;
    return sum;
}

// Whole seconds of an MSF address; its frames are dropped.
int wholeSeconds(disc::TocMsf msf) { return msf.minutes * 60 + msf.seconds; }

}

Result<CddbDiscId> computeCddbDiscId(disc::DiscToc const& toc)
{
    if (auto status = disc::checkToc(toc); !status)
        return status.error();

    CddbDiscId disc;
    disc.trackCount = toc.tracks.back().number - toc.tracks.front().number + 1;
    int sum = 0;
    for (disc::DiscTocTrack const& track : toc.tracks) {
        disc::TocMsf msf = disc::tocMsfOf(track.startLba);
        disc.frameOffsets.push_back(wholeSeconds(msf) * 75 + msf.frames);
        sum += digitSum(wholeSeconds(msf));
    }
    disc.leadOutSeconds = wholeSeconds(disc::tocMsfOf(toc.leadOutLba));
    auto playingSeconds = static_cast<std::uint32_t>(disc.leadOutSeconds - wholeSeconds(disc::tocMsfOf(toc.tracks.front().startLba)));
    disc.id = (static_cast<std::uint32_t>(sum % 255) << 24) | (playingSeconds << 8) | static_cast<std::uint32_t>(disc.trackCount);
    return disc;
}

}
