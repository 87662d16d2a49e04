#include "audio/decoder/PcmOutput.h"

#include "audio/decoder/Simd.h"

#include <algorithm>
#include <cstring>

namespace zd::audio::mp3 {

namespace {

// The synthesis window sum becomes an integer by truncation toward zero, after clamping to the
// 16-bit range so that loud passages saturate instead of wrapping.
inline int toSample(float value)
{
    value = std::min(std::max(value, -32768.0f), 32767.0f);
    return static_cast<int>(value);
}

inline std::uint8_t toEightBit(float value)
{
    return static_cast<std::uint8_t>((toSample(value) >> 8) + 128);
}

// Stores `count` values of one channel, or of two channels interleaved (left first). The 16-bit
// forms take four values per channel at a time; `count` is a multiple of eight.
void storeMono(DecoderState const& state, float const* pcm, int count, PcmSink& sink)
{
    if (state.eightBit) {
        auto* out = static_cast<std::uint8_t*>(sink.base) + sink.written;
        for (int i = 0; i < count; ++i)
            out[i] = toEightBit(pcm[i]);
    } else {
        auto* out = static_cast<std::int16_t*>(sink.base) + sink.written;
        for (int i = 0; i < count; i += 8) {
            Int4 const a = toSamples4(load4(pcm + i));
            Int4 const b = toSamples4(load4(pcm + i + 4));
            UInt4 const packed = pack16(__builtin_shufflevector(a, b, 0, 2, 4, 6), __builtin_shufflevector(a, b, 1, 3, 5, 7));
            std::memcpy(out + i, &packed, sizeof packed);
        }
    }
    sink.written += count;
}

void storeStereo(DecoderState const& state, float const* left, float const* right, int count, PcmSink& sink)
{
    if (state.eightBit) {
        auto* out = static_cast<std::uint8_t*>(sink.base) + sink.written;
        for (int i = 0; i < count; ++i) {
            out[2 * i] = toEightBit(left[i]);
            out[2 * i + 1] = toEightBit(right[i]);
        }
    } else {
        auto* out = static_cast<std::int16_t*>(sink.base) + sink.written;
        for (int i = 0; i < count; i += 4) {
            UInt4 const packed = pack16(toSamples4(load4(left + i)), toSamples4(load4(right + i)));
            std::memcpy(out + 2 * i, &packed, sizeof packed);
        }
    }
    sink.written += 2 * count;
}

}

void synthesizeSlots(DecoderState& state, int firstSlot, int count, PcmSink& sink)
{
    int const values = count * (32 >> state.reduction);
    alignas(32) float pcm[2][36 * 32];
    ConstSubbandRows left = state.subbandSamples[0];
    ConstSubbandRows right = state.subbandSamples[1];
    auto run = [&](int channel, ConstSubbandRows rows) {
        state.synthesis[channel].run(rows, firstSlot, count, state.subbands, state.reduction, pcm[channel]);
    };
    if (state.outChannels == 2 && state.frameChannels == 1) {
        // A single-channel frame in a two-channel stream: the same signal on both sides.
        run(0, left);
        storeStereo(state, pcm[0], pcm[0], values, sink);
    } else if (state.outChannels == 1) {
        // Two channels into one output: as the convert code says; a stream that began with a
        // single channel mixes frames that later carry two.
        int const mode = state.streamChannels == 1 ? 1 : state.channelMode;
        if (state.frameChannels == 2 && mode == 1) {
            alignas(32) float mixed[32][kSlotStride];
            for (int sb = 0; sb < 32; ++sb)
                for (int t = 0; t < kSlotStride; ++t)
                    mixed[sb][t] = (left[sb][t] + right[sb][t]) * 0.5f;
            run(0, mixed);
        } else {
            run(0, state.frameChannels == 2 && mode == 3 ? right : left);
        }
        storeMono(state, pcm[0], values, sink);
    } else {
        run(0, left);
        run(1, right);
        storeStereo(state, pcm[0], pcm[1], values, sink);
    }
}

void writeSilence(DecoderState const& state, int values, PcmSink& sink)
{
    if (state.eightBit)
        std::memset(static_cast<std::uint8_t*>(sink.base) + sink.written, 128, static_cast<std::size_t>(values));
    else
        std::memset(static_cast<std::int16_t*>(sink.base) + sink.written, 0, static_cast<std::size_t>(values) * 2);
    sink.written += values;
}

}
