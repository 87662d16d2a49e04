#include "audio/decoder/PcmOutput.h"

#include <algorithm>
#include <cstring>

namespace zd::mp3 {

namespace {

// The synthesis window sum becomes an integer by truncation toward zero, after clamping to the
// 16-bit range so that loud passages saturate instead of wrapping.
inline int toSample(float value)
{
    value = std::min(std::max(value, -32768.0f), 32767.0f);
    return static_cast<int>(value);
}

void store(DecoderState const& state, float const* pcm, int count, int channel, int stride, PcmSink& sink)
{
    if (state.eightBit) {
        auto* out = static_cast<std::uint8_t*>(sink.base) + sink.written + channel;
        for (int i = 0; i < count; ++i)
            out[i * stride] = static_cast<std::uint8_t>((toSample(pcm[i]) >> 8) + 128);
    } else {
        auto* out = static_cast<std::int16_t*>(sink.base) + sink.written + channel;
        for (int i = 0; i < count; ++i)
            out[i * stride] = static_cast<std::int16_t>(toSample(pcm[i]));
    }
}

}

void synthesizeSlots(DecoderState& state, int firstSlot, int count, PcmSink& sink)
{
    int const perSlot = 32 >> state.reduction;
    alignas(32) float pcm[32];
    alignas(32) float mixed[32];
    for (int t = firstSlot; t < firstSlot + count; ++t) {
        float const* left = state.slots[0][t];
        float const* right = state.slots[1][t];
        if (state.outChannels == 2 && state.frameChannels == 1) {
            // A single-channel frame in a two-channel stream: the same signal on both sides.
            state.synthesis[0].run(left, state.subbands, state.reduction, pcm);
            store(state, pcm, perSlot, 0, 2, sink);
            store(state, pcm, perSlot, 1, 2, sink);
            sink.written += 2 * perSlot;
        } else if (state.outChannels == 1) {
            float const* source = left;
            // Two channels into one output: as the convert code says; a stream that began with a
            // single channel mixes frames that later carry two.
            int const mode = state.streamChannels == 1 ? 1 : state.channelMode;
            if (state.frameChannels == 2 && mode == 1) {
                for (int k = 0; k < 32; ++k)
                    mixed[k] = (left[k] + right[k]) * 0.5f;
                source = mixed;
            } else if (state.frameChannels == 2 && mode == 3) {
                source = right;
            }
            state.synthesis[0].run(source, state.subbands, state.reduction, pcm);
            store(state, pcm, perSlot, 0, 1, sink);
            sink.written += perSlot;
        } else {
            state.synthesis[0].run(left, state.subbands, state.reduction, pcm);
            store(state, pcm, perSlot, 0, 2, sink);
            state.synthesis[1].run(right, state.subbands, state.reduction, pcm);
            store(state, pcm, perSlot, 1, 2, sink);
            sink.written += 2 * perSlot;
        }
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
