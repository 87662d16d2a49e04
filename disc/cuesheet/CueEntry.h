#pragma once

#include "disc/CdLimits.h"
#include "disc/Msf.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zd::disc {

// One 8-byte entry of a disc-at-once cue sheet as MMC's SEND CUE SHEET defines it.
struct CueEntry {
    std::uint8_t ctlAdr { 0 };   // control in bits 4-7, ADR in bits 0-3
    std::uint8_t track { 0 };    // 0 lead-in, 1-99, 0xAA lead-out
    std::uint8_t index { 0 };    // 0 pause, 1 start, 2-99 further index marks
    std::uint8_t dataForm { 0 };
    std::uint8_t scms { 0 };
    std::uint8_t minute { 0 };
    std::uint8_t second { 0 };
    std::uint8_t frame { 0 };

    int adr() const { return ctlAdr & 0x0F; }
    // The control bits in place (bits 4-7), as the Q sub-channel carries them.
    int control() const { return ctlAdr & 0xF0; }
    Msf time() const { return { minute, second, frame }; }

    static CueEntry fromBytes(std::uint8_t const* bytes)
    {
        return { bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7] };
    }
};
static_assert(sizeof(CueEntry) == 8, "a cue sheet entry is 8 bytes on the wire");

using CueSheet = std::vector<CueEntry>;

inline std::span<std::uint8_t const> cueSheetBytes(CueSheet const& sheet)
{
    return { reinterpret_cast<std::uint8_t const*>(sheet.data()), sheet.size() * sizeof(CueEntry) };
}

namespace cue {

inline constexpr int kEntrySize = 8;
inline constexpr int kLeadInTrack = 0;

inline constexpr int kAdrPosition = 1;
inline constexpr int kAdrCatalog = 2;
inline constexpr int kAdrIsrc = 3;

// Control bits (already in bits 4-7).
inline constexpr int kControlFourChannels = 0x80;
inline constexpr int kControlData = 0x40;
inline constexpr int kControlCopyPermitted = 0x20;
inline constexpr int kControlPreEmphasis = 0x10;

// Data forms.
inline constexpr int kDataFormAudio = 0x00;            // audio sent by the host
inline constexpr int kDataFormGenerated = 0x01;        // lead-in or lead-out made by the recorder
inline constexpr int kDataFormLeadInWithRw = 0x41;     // lead-in whose R-W sub-channel the host sends

}

}
