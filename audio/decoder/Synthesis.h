#pragma once

#include <array>

namespace zd::mp3 {

// The polyphase synthesis filter bank of ISO/IEC 11172-3 (2.4.3.2 and Annex A, Figure A.2) for
// one channel: each call turns one time slot of subband samples into PCM values on the 16-bit
// scale (not yet truncated). At full rate 32 subbands give 32 samples; at half and quarter rate
// the bank runs with 16 or 8 subbands and gives 16 or 8 samples.
class SynthesisFilter {
public:
    SynthesisFilter() { reset(); }
    void reset();

    // `samples` holds 32 subband values; those from `subbands` on are taken as zero.
    void run(float const* samples, int subbands, int reduction, float* pcm);

private:
    void runFull(float const* samples, int subbands, float* pcm);
    void runReduced(float const* samples, int subbands, int reduction, float* pcm);

    // The last 16 matrixed vectors V (64 values each), newest at `m_newest`.
    alignas(32) std::array<std::array<float, 64>, 16> m_history {};
    int m_newest { 0 };
};

}
