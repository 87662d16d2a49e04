/*
 * Finds a track's start: its first index numbered 1, else its first index, else LBA 0.
 */
#include "disc/cue/ImageLayout.h"

#include <algorithm>

namespace zd::disc {

int ImageTrack::startLba() const
{
    auto one = std::find_if(indexes.begin(), indexes.end(), [](ImageIndex const& i) { return i.number == 1; });
    if (one != indexes.end())
        return one->lba;
    return indexes.empty() ? 0 : indexes.front().lba;
}

}
