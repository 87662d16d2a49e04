#pragma once

#include "audio/decoder/FrameHeader.h"
#include "audio/decoder/Synthesis.h"

#include <cstdint>

namespace zd::audio::mp3 {

// The longest frame: MPEG-2.5 Layer II at 160 kbit/s and 8 kHz with its padding slot.
inline constexpr int kMaxFrameBytes = 2881;
// Bytes of zeros after every internal bit buffer, so that the fast bit reader stays inside.
inline constexpr int kBufferPadding = 64;
// The bit reservoir holds at most 511 bytes of earlier frames (main_data_begin has 9 bits).
inline constexpr int kReservoirBytes = 511;

// Layer III state kept from frame to frame.
struct Layer3State {
    // The reservoir: main data of earlier frames, then the current frame's main data.
    alignas(16) std::uint8_t mainData[kReservoirBytes + kMaxFrameBytes + kBufferPadding] {};
    int reservoirBytes { 0 };
    // Second halves of the last IMDCT outputs, added to the next granule: per channel, for each
    // group of four subbands, 18 values of the four side by side.
    alignas(32) float overlap[2][8][18][4] {};
};

// Everything one decoder instance owns.
struct DecoderState {
    bool ready { false };
    FrameHeader header;      // first frame of the stream
    int layer { 0 };         // 1, 2 or 3
    bool lsf { false };      // MPEG-2 or MPEG-2.5 (low sampling frequencies)
    int sampleRate { 0 };
    int streamChannels { 0 };
    int frameChannels { 0 };  // channels of the frame being decoded (a stream may switch modes)
    int outChannels { 0 };
    int reduction { 0 };
    int channelMode { 0 };   // convert code bits 0-1
    bool eightBit { false };
    int subbands { 0 };      // subbands synthesized
    int frameBytes { 0 };
    int samples { 0 };       // samples per channel per frame at full rate
    int outValues { 0 };

    SynthesisFilter synthesis[2];
    Layer3State layer3;

    // A copy of the current frame with zero padding, read by the bit readers.
    alignas(16) std::uint8_t frame[kMaxFrameBytes + kBufferPadding] {};
    // Subband samples of one frame per channel, subband by subband (see SubbandRows): 36 slots
    // for Layer II, 12 for Layer I, 18 per granule for Layer III.
    alignas(32) float subbandSamples[2][32][kSlotStride] {};
};

}
