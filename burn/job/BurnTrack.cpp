#include "burn/job/BurnTrack.h"

#include "core/layout/LayoutEntry.h"
#include "core/layout/LayoutText.h"

namespace zd::burn {

BurnTrack BurnTrack::fromEntry(core::LayoutEntry const& entry)
{
    BurnTrack track;
    track.title = core::displayTitle(entry);
    track.artist = entry.artist;
    track.path = entry.path;
    track.size = entry.cdBytes;
    track.scanned = entry.peakScanned;
    track.peak = entry.peak;
    // A new job starts unskipped; the recorded flag only tells the scan what it may leave out.
    track.skipGain = false;
    return track;
}

void BurnTrack::recordInto(core::LayoutEntry& entry) const
{
    entry.peakScanned = true;
    entry.peak = peak;
    entry.skipGain = skipGain;
}

}
