#include "emulator/recorder/RecorderOptions.h"

namespace zd::emulator {

BlankDisc BlankDisc::minutes(int minutes)
{
    // ATIP times of common CD-R media: the lead-in starts at 97:27:00 or 97:26:66, the lead-out at
    // the latest at 74:00:00 or 79:59:74.
    if (minutes == 74)
        return { disc::Msf { 74, 0, 0 }.lba(), disc::Msf { 97, 27, 0 } };
    return { disc::Msf { 79, 59, 74 }.lba(), disc::Msf { 97, 26, 66 } };
}

BlankDisc BlankDisc::withCapacity(int frames)
{
    BlankDisc disc = minutes(80);
    disc.capacityFrames = frames;
    return disc;
}

}
