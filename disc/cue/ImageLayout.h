#pragma once

#include <string>
#include <vector>

namespace zd::disc {

// Where one index of a track begins on the recorded disc.
struct ImageIndex {
    int number { 0 };
    int lba { 0 };
};

// A track as the recorder put it on the disc: its number, Q control bits (in place, bits 4-7 of
// the Q control/ADR byte), ISRC and index positions in order.
struct ImageTrack {
    int number { 0 };
    int control { 0 };
    std::string isrc;
    std::vector<ImageIndex> indexes;

    // The start of index 1, or of the first index when there is none.
    int startLba() const;
};

// The tracks of a recorded disc and where its lead-out begins (the end of the program area).
struct ImageLayout {
    std::vector<ImageTrack> tracks;
    int leadOutLba { 0 };
    std::string catalogNumber;
};

}
