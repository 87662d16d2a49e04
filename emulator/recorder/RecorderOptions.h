#pragma once

#include "disc/CdLimits.h"
#include "disc/Msf.h"

#include <filesystem>
#include <optional>

namespace zd::emulator {

// What the ATIP of a blank CD-R tells a recorder: where the lead-in starts and the last
// possible start of the lead-out, which bounds the program area.
struct BlankDisc {
    // The last possible lead-out start as a logical block address: the number of program-area
    // sectors the disc takes.
    int capacityFrames { 0 };
    // The start time of the lead-in (a time of 90 minutes or more stands for a negative address).
    disc::Msf leadInStart;

    // A disc of 74 or 80 minutes (any other count gives 80), with the ATIP times of common media.
    static BlankDisc minutes(int minutes);
    // A disc of the 80-minute kind whose program area holds only `frames` sectors (tests).
    static BlankDisc withCapacity(int frames);

    // The address of the first lead-in sector (MMC: times from 90:00:00 on count back from
    // 100:00:00, so 97:26:66 is LBA -11634).
    int leadInLba() const { return leadInStart.frames() - disc::kLeadInLbaOffset; }
    disc::Msf lastLeadOutStart() const { return disc::Msf::fromLba(capacityFrames); }
};

// Where the emulated recorder puts the discs it closes, and the blank disc a load brings.
struct RecorderOptions {
    std::filesystem::path imageDir;
    BlankDisc blankDisc { BlankDisc::minutes(80) };
};

// The files of a closed disc. `cdText` exists when the lead-in carried CD-TEXT packs, `subChannel`
// when the disc was written in raw mode.
struct RecordedImage {
    std::filesystem::path cue;
    std::filesystem::path bin;
    std::optional<std::filesystem::path> cdText;
    std::optional<std::filesystem::path> subChannel;
    int tracks { 0 };
    int sectors { 0 }; // program-area sectors in the .bin file
};

}
