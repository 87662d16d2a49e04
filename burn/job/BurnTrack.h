#pragma once

#include "audio/normalize/Normalization.h"
#include "audio/pcm/CdPcm.h"
#include "disc/Msf.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace zd::core {
struct LayoutEntry;
}

namespace zd::burn {

// One track of a burn: the checked layout entry it comes from, with the normalization results
// that go back into the entry when writing starts.
struct BurnTrack {
    std::string title;
    std::string artist;
    std::filesystem::path path;
    std::uint32_t size { 0 }; // CD audio bytes, whole seconds (the entry's cdBytes)
    int peak { 0 };
    bool skipGain { false };
    bool scanned { false };   // the peak is known: not scanned again

    static BurnTrack fromEntry(core::LayoutEntry const& entry);
    // Records the peak, the skip flag and "scanned" in the entry.
    void recordInto(core::LayoutEntry& entry) const;
};

// The choices of a burn (the parameters page and the settings behind it).
struct BurnSettings {
    bool simulate { true };
    int speedIndex { 2 };        // BurnSpeed: 1, 2, 4, 8, 12, maximum
    bool normalize { true };
    audio::NormalizeOptions levels;
    bool burnProof { false };
    bool checkBufferCapacity { false };
    bool writeCdText { false };  // the "Write CD Text On CD" box
    bool forceCdText { false };
    int resyncLimit { 409600 };
    std::string albumTitle;
    std::string albumArtist;
};

// The standard capacities the over-burn question compares with: 74 minutes when the disc holds
// fewer than 360000 frames, else 80 minutes.
inline constexpr std::uint64_t kStandardBytes74 = 74 * 60 * std::uint64_t { audio::kCdSecondBytes };
inline constexpr std::uint64_t kStandardBytes80 = 80 * 60 * std::uint64_t { audio::kCdSecondBytes };
inline constexpr int kEightyMinuteFrames = 80 * disc::Msf::kFramesPerMinute;

}
