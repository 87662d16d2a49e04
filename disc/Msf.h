#pragma once

#include "audio/pcm/CdPcm.h"

#include <cstdint>

namespace zd::disc {

// A disc time address in minutes, seconds and frames of 1/75 s (Red Book). A frame is one sector.
// Logical block 0 of the program area lies at 00:02:00, after the pause before track 1, so
// lba = frames - 150.
struct Msf {
    int minute { 0 };
    int second { 0 };
    int frame { 0 };

    static constexpr int kFramesPerSecond = audio::kCdSectorsPerSecond;
    static constexpr int kFramesPerMinute = 60 * kFramesPerSecond;
    static constexpr int kLbaOffset = 2 * kFramesPerSecond;
    // Minutes have two decimal digits: the last time a disc address can hold is 99:59:74.
    static constexpr int kMinuteLimit = 100;
    static constexpr int kLastFrames = kMinuteLimit * kFramesPerMinute - 1;

    // Splits a count of frames; a negative count gives 00:00:00 (no time before the disc start).
    // 64-bit, so that any 32-bit address a faulty drive reports converts without overflow.
    static constexpr Msf fromFrames(std::int64_t frames)
    {
        if (frames < 0)
            return {};
        return { static_cast<int>(frames / kFramesPerMinute), static_cast<int>(frames % kFramesPerMinute / kFramesPerSecond),
            static_cast<int>(frames % kFramesPerSecond) };
    }
    static constexpr Msf fromLba(std::int64_t lba) { return fromFrames(lba + kLbaOffset); }

    // The time as a count of frames from 00:00:00, without the 150-frame offset.
    constexpr int frames() const { return minute * kFramesPerMinute + second * kFramesPerSecond + frame; }
    constexpr int lba() const { return frames() - kLbaOffset; }

    // Minutes 0-99, seconds 0-59, frames 0-74: what a cue sheet entry or Q time can carry.
    constexpr bool isValid() const
    {
        return minute >= 0 && minute < kMinuteLimit && second >= 0 && second < 60 && frame >= 0 && frame < kFramesPerSecond;
    }

    friend constexpr bool operator==(Msf const&, Msf const&) = default;
};

}
