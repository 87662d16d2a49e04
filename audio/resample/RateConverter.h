#pragma once

#include "core/base/Error.h"

#include <cstdint>
#include <vector>

namespace zd::audio {

// Converts interleaved 16-bit audio to another sample rate by linear interpolation between
// neighbouring samples, in fixed point with 15 fraction bits, each channel on its own. One
// converter serves one track: it is called once per second of source audio and once more for
// the last partial second, and it carries its fractional position from one call to the next so
// that the blocks join without a seam.
class RateConverter {
public:
    static constexpr int kPhaseBits = 15;
    static constexpr std::uint32_t kPhaseOne = 1u << kPhaseBits;
    static constexpr std::uint32_t kPhaseMask = kPhaseOne - 1;
    static constexpr int kPassInput = 4096;  // input samples per pass, history included
    static constexpr int kGuard = 10;        // history samples kept before the current position
    static constexpr int kBufferSamples = 4352;

    RateConverter() = default;

    // Prepares a conversion with `factor` = output rate / input rate (44100 / source rate) for
    // `channels` interleaved channels; resets any earlier state. Fails for a factor whose passes
    // could not stay inside the input buffer (far outside the rates of audio files) and for a
    // channel count outside 1..8.
    Status setup(double factor, int channels);

    // Converts the `inputFrames` frames at `input` into exactly `wantFrames` frames at `output`
    // (which must hold `wantFrames` × channels samples). Returns `wantFrames`, or -1 after an
    // output overflow (which the pass size rules out); `inputFrames` becomes the number of input
    // frames consumed. No sample outside the given input is read: when the interpolation runs
    // past the block's end, it holds the block's last sample.
    int convert(int& inputFrames, int wantFrames, std::int16_t const* input, std::int16_t* output);

    // Frees the buffers; `setup` is needed before the next conversion.
    void release();

    double factor() const { return m_factor; }
    // The input advance per output sample, in 1/32768 of a sample.
    std::uint32_t step() const { return m_step; }
    // The current position within the input history, in 1/32768 of a sample (the fraction is
    // what the next call continues from).
    std::uint32_t time() const { return m_time; }

private:
    int passLimit() const;

    double m_factor { 1.0 };
    int m_channels { 0 };
    std::uint32_t m_step { kPhaseOne };
    std::uint32_t m_time { 0 };
    int m_maxOut { 0 };
    bool m_first { true };
    std::vector<std::vector<std::int16_t>> m_inBuf;  // per channel: history, then new input
    std::vector<std::vector<std::int16_t>> m_outBuf; // per channel: the output of one pass
};

}
