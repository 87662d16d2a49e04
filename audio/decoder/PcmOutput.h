#pragma once

#include "audio/decoder/DecoderState.h"

#include <cstdint>

namespace zd::audio::mp3 {

// Where the synthesized PCM goes: the caller's buffer and the number of values written so far.
struct PcmSink {
    void* base { nullptr };
    int written { 0 };
};

// Runs the synthesis filter bank over `count` time slots of subband samples of each channel
// (state.subbandSamples) and stores the result in the output format of the stream: channels as coded,
// mixed, left or right only; 16-bit signed or 8-bit unsigned; truncated toward zero and clamped.
void synthesizeSlots(DecoderState& state, int firstSlot, int count, PcmSink& sink);

// Writes `values` values of silence in the stream's output format.
void writeSilence(DecoderState const& state, int values, PcmSink& sink);

}
