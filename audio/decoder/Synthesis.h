#pragma once

#include <array>

namespace zd::audio::mp3 {

// Subband samples of one frame are kept subband by subband: row `sb` holds the time slots of
// subband `sb` (12 for Layer I, 36 for Layer II, 18 per granule for Layer III). Rows have room
// for 40 slots so that the filter bank can always read four slots at once; the slots past the
// ones in use read as zero.
inline constexpr int kSlotStride = 40;
using SubbandRows = float (*)[kSlotStride];
using ConstSubbandRows = float const (*)[kSlotStride];

// The polyphase synthesis filter bank of ISO/IEC 11172-3 (2.4.3.2 and Annex A, Figure A.2) for
// one channel: turns time slots of subband samples into PCM values on the 16-bit scale (not yet
// truncated). At full rate 32 subbands give 32 samples per slot; at half and quarter rate the bank
// runs with 16 or 8 subbands and gives 16 or 8 samples.
class SynthesisFilter {
public:
    SynthesisFilter() { reset(); }
    void reset();

    // Runs `count` slots from `firstSlot` of `rows` and writes count x (32 >> reduction) values to
    // `pcm`, slot after slot. Subbands from `subbands` on are taken as zero.
    void run(ConstSubbandRows rows, int firstSlot, int count, int subbands, int reduction, float* pcm);

private:
    void runFull(ConstSubbandRows rows, int firstSlot, int count, int subbands, float* pcm);
    void runReduced(ConstSubbandRows rows, int firstSlot, int count, int subbands, int reduction, float* pcm);
    void window(int newest, float const* d, float* pcm) const;

    // The matrixed vectors V of ISO/IEC 11172-3 (64 values each), newest at `m_newest`, older
    // ones after it. The windowing reads the newest 16; the ring holds twice as many so that four
    // new vectors can be added before the four slots are windowed.
    static constexpr int kRing = 32;
    alignas(32) std::array<std::array<float, 64>, kRing> m_history {};
    int m_newest { 0 };
};

}
