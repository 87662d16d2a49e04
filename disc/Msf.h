#pragma once

namespace zd::disc {

// A disc time address in minutes, seconds and frames of 1/75 s (Red Book). Logical block 0 of
// the program area lies at 00:02:00, so lba = frames - 150.
struct Msf {
    int minute { 0 };
    int second { 0 };
    int frame { 0 };

    static constexpr int kFramesPerSecond = 75;
    static constexpr int kFramesPerMinute = 60 * kFramesPerSecond;
    static constexpr int kLbaOffset = 150;

    // Splits a count of frames; a negative count gives 00:00:00 (no time before the disc start).
    static constexpr Msf fromFrames(int frames)
    {
        if (frames < 0)
            return {};
        return { frames / kFramesPerMinute, frames % kFramesPerMinute / kFramesPerSecond, frames % kFramesPerSecond };
    }
    static constexpr Msf fromLba(int lba) { return fromFrames(lba + kLbaOffset); }

    // The time as a count of frames from 00:00:00, without the 150-frame offset.
    constexpr int frames() const { return minute * kFramesPerMinute + second * kFramesPerSecond + frame; }
    constexpr int lba() const { return frames() - kLbaOffset; }

    // Minutes 0-99, seconds 0-59, frames 0-74: what a cue sheet entry or Q time can carry.
    constexpr bool isValid() const
    {
        return minute >= 0 && minute < 100 && second >= 0 && second < 60 && frame >= 0 && frame < kFramesPerSecond;
    }

    friend constexpr bool operator==(Msf const&, Msf const&) = default;
};

}
