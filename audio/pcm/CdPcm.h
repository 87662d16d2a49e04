#pragma once

#include <cstdint>

namespace zd::audio {

// The CD audio format (Red Book): 44100 sample frames a second, each of two 16-bit samples (left,
// then right). Every other CD audio number is derived from these here, so each is written once.
inline constexpr int kCdRate = 44100;
inline constexpr int kCdChannels = 2;
inline constexpr int kCdSampleBytes = 2; // one 16-bit sample of one channel
inline constexpr int kCdSampleFrameBytes = kCdChannels * kCdSampleBytes;

// One second of CD audio: 176400 bytes, 88200 samples.
inline constexpr std::uint32_t kCdSecondBytes = static_cast<std::uint32_t>(kCdRate) * kCdSampleFrameBytes;
inline constexpr std::uint32_t kCdSecondSamples = kCdSecondBytes / kCdSampleBytes;

// One sector (a frame of 1/75 s in a disc time): 588 sample frames, 2352 bytes.
inline constexpr int kCdSectorSampleFrames = 588;
inline constexpr int kCdSectorBytes = kCdSectorSampleFrames * kCdSampleFrameBytes;
inline constexpr int kCdSectorsPerSecond = kCdRate / kCdSectorSampleFrames;
static_assert(kCdRate % kCdSectorSampleFrames == 0, "a second of CD audio is a whole number of sectors");

}
