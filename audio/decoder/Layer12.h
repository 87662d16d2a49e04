#pragma once

#include "audio/decoder/BitReader.h"
#include "audio/decoder/DecoderState.h"

namespace zd::audio::mp3 {

// Layer I (ISO/IEC 11172-3 2.4.3.3): reads bit allocation, scale factors and the 12 samples of
// each subband into state.subbandSamples[ch][sb][0..11]. False when the frame uses a forbidden allocation.
bool decodeLayer1(DecoderState& state, BitReader& reader, FrameHeader const& header);

// Layer II (2.4.3.3 and 13818-3): the 36 samples of each subband into state.subbandSamples[ch][sb][0..35].
// `bitRateKbps` selects the allocation table (for free format: the rate the length implies).
bool decodeLayer2(DecoderState& state, BitReader& reader, FrameHeader const& header, int bitRateKbps);

// Subbands an MPEG-1 Layer II frame codes at this per-channel bit rate and sample rate (27, 30, 8
// or 12), or 30 for MPEG-2 low sampling frequencies.
int layer2Subbands(bool lsf, int sampleRate, int kbpsPerChannel);

// The standard's scale factors of Layers I and II, 2^(1 - i/3) (index 63 gives 0).
float layer12Scalefactor(int index);

}
