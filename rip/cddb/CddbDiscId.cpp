/*
 * Computes the CDDB disc id, together with the offsets and lead-out seconds a query lists, from a
 * table of contents that checkToc accepts.
 */
#include "rip/cddb/CddbDiscId.h"

namespace zd::rip {

namespace {

int digitSum(int value)
{
    // Adds up decimal digits, e.g. 142 gives 1+4+2 = 7; zero or a negative value gives 0.
    int sum = 0;
    for (; value > 0; value /= 10)
        sum += value % 10;
    return sum;
}

// Whole seconds of an MSF address; its frames are dropped.
int wholeSeconds(disc::Msf msf) { return msf.minute * 60 + msf.second; }

}

Result<CddbDiscId> computeCddbDiscId(disc::DiscToc const& toc)
{
    if (auto status = disc::checkToc(toc); !status)
        return status.error();

    CddbDiscId disc;
    disc.trackCount = toc.tracks.back().number - toc.tracks.front().number + 1;
    int sum = 0;
    for (disc::DiscTocTrack const& track : toc.tracks) {
        disc::Msf msf = track.startMsf();
        // Offsets are rebuilt from whole seconds plus frames, e.g. 0:02:00 gives 2 * 75 + 0 = 150.
        disc.frameOffsets.push_back(wholeSeconds(msf) * disc::Msf::kFramesPerSecond + msf.frame);
        sum += digitSum(wholeSeconds(msf));
    }
    disc.leadOutSeconds = wholeSeconds(toc.leadOutMsf());
    // For example, a lead-out at 60:00 (3600 s) with the first track at 0:02 gives 3598.
    auto playingSeconds = static_cast<std::uint32_t>(disc.leadOutSeconds - wholeSeconds(toc.tracks.front().startMsf()));
    // For example, a digit sum of 300 gives 300 % 255 = 45, i.e. 0x2d in the top byte.
    disc.id = (static_cast<std::uint32_t>(sum % 255) << 24) | (playingSeconds << 8) | static_cast<std::uint32_t>(disc.trackCount);
    return disc;
}

}
