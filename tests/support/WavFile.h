#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zd::test {

// The bytes of a canonical 16-bit PCM WAV file ("RIFF", "fmt " of 16 bytes, "data").
std::string wavBytes(int rate, int channels, std::vector<std::int16_t> const& samples);

// Interleaved samples of `frames` frames: each channel a ramp that starts at `start` and steps
// by `step`, wrapping inside the 16-bit range, the right channel the negated left.
std::vector<std::int16_t> rampSamples(int frames, int channels, int start = 1, int step = 7);

}
