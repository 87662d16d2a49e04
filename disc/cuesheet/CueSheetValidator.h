#pragma once

#include "core/base/Error.h"
#include "disc/Msf.h"

#include <cstdint>
#include <span>
#include <string>

namespace zd::core {
class LogSink;
}

namespace zd::disc {

// Disc types of the cue sheet's session: CD-DA/CD-ROM, CD-I, CD-ROM XA (MMC session format).
namespace disctype {
inline constexpr int kCdDaOrRom = 0x00;
inline constexpr int kCdI = 0x10;
inline constexpr int kCdRomXa = 0x20;
}

// What a valid cue sheet tells the sub-channel encoder.
struct CueSheetSummary {
    int leadInEntry { 0 };       // 0, or 2 after a catalog number pair
    int firstTrack { 0 };
    int firstTrackControl { 0 }; // control bits in place (bits 4-7)
    int lastTrack { 0 };
    int lastTrackControl { 0 };
    Msf leadOutTime;
    int leadOutControl { 0 };
    std::string catalogNumber;   // the 13 characters of the catalog pair, or empty
};

// Checks a cue sheet of `bytes` (8-byte entries) for disc type `discType` by the rules of MMC's
// SEND CUE SHEET as the sub-channel encoder needs them. The first broken rule ends the check:
// its text goes to `log` (when given) and into the error, whose position is the entry counter.
Result<CueSheetSummary> validateCueSheet(std::span<std::uint8_t const> bytes, int discType, core::LogSink* log);

}
