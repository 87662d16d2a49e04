#include "audio/decoder/Layer12.h"

#include <algorithm>
#include <cmath>

namespace zd::audio::mp3 {

namespace {

// A quantization class: number of steps, bits per sample (or per group of three), grouped or not.
struct QuantClass {
    int levels;
    int bits;
    bool grouped;
};

// Classes of ISO/IEC 11172-3 Table B.4, by index.
constexpr QuantClass kClasses[] = {
    { 3, 5, true }, { 5, 7, true }, { 7, 3, false }, { 9, 10, true }, { 15, 4, false },
    { 31, 5, false }, { 63, 6, false }, { 127, 7, false }, { 255, 8, false }, { 511, 9, false },
    { 1023, 10, false }, { 2047, 11, false }, { 4095, 12, false }, { 8191, 13, false },
    { 16383, 14, false }, { 32767, 15, false }, { 65535, 16, false },
};
enum : signed char { L3, L5, L7, L9, L15, L31, L63, L127, L255, L511, L1023, L2047, L4095, L8191, L16383, L32767, L65535 };

// One row of an allocation table: the width of the allocation field and the class of each
// allocation value (value 0 means no samples).
struct AllocationRow {
    int bits;
    signed char classes[16];
};

constexpr AllocationRow kRowA0 { 4, { -1, L3, L7, L15, L31, L63, L127, L255, L511, L1023, L2047, L4095, L8191, L16383, L32767, L65535 } };
constexpr AllocationRow kRowA1 { 4, { -1, L3, L5, L7, L9, L15, L31, L63, L127, L255, L511, L1023, L2047, L4095, L8191, L65535 } };
constexpr AllocationRow kRowA2 { 3, { -1, L3, L5, L7, L9, L15, L31, L65535 } };
constexpr AllocationRow kRowA3 { 2, { -1, L3, L5, L65535 } };
constexpr AllocationRow kRowC0 { 4, { -1, L3, L5, L9, L15, L31, L63, L127, L255, L511, L1023, L2047, L4095, L8191, L16383, L32767 } };
constexpr AllocationRow kRowC1 { 3, { -1, L3, L5, L9, L15, L31, L63, L127 } };
constexpr AllocationRow kRowLsf0 { 4, { -1, L3, L5, L7, L9, L15, L31, L63, L127, L255, L511, L1023, L2047, L4095, L8191, L16383 } };
constexpr AllocationRow kRowLsf1 { 3, { -1, L3, L5, L9, L15, L31, L63, L127 } };
constexpr AllocationRow kRowLsf2 { 2, { -1, L3, L5, L9 } };

// The allocation row of subband `sb` in each table (Tables B.2a to B.2d, 13818-3 Table B.1).
AllocationRow const& rowFor(int subbandCount, bool lsf, int sb)
{
    if (lsf)
        return sb < 4 ? kRowLsf0 : sb < 11 ? kRowLsf1 : kRowLsf2;
    if (subbandCount <= 12)
        return sb < 2 ? kRowC0 : kRowC1;
    return sb < 3 ? kRowA0 : sb < 11 ? kRowA1 : sb < 23 ? kRowA2 : kRowA3;
}

// The constants of Layers I and II, built once: the scale factors 2^(1 - i/3) (index 63 gives
// 0) and, for the grouped classes of 3, 5 and 9 steps, the three sample codes of each group code
// as numerators 2v - (N - 1) (ISO/IEC 11172-3 2.4.3.3.4). A group code beyond N^3 - 1 cannot be
// sent by an encoder; it splits by the same divisions all the same.
struct Layer12Tables {
    float scalefactor[64];
    float group3[32][3];
    float group5[128][3];
    float group9[1024][3];

    Layer12Tables()
    {
        for (int i = 0; i < 63; ++i)
            scalefactor[i] = static_cast<float>(2.0 * std::pow(2.0, -i / 3.0));
        scalefactor[63] = 0.0f;
        auto split = [](float (*table)[3], int codes, int levels) {
            for (int code = 0; code < codes; ++code) {
                int rest = code;
                for (int i = 0; i < 3; ++i) {
                    table[code][i] = static_cast<float>(2 * (rest % levels) - (levels - 1));
                    rest /= levels;
                }
            }
        };
        split(group3, 32, 3);
        split(group5, 128, 5);
        split(group9, 1024, 9);
    }

    float const* groups(int levels, unsigned code) const
    {
        return levels == 3 ? group3[code & 31] : levels == 5 ? group5[code & 127] : group9[code & 1023];
    }
};

Layer12Tables const& tables()
{
    static Layer12Tables const instance;
    return instance;
}

// Requantization of ISO/IEC 11172-3 2.4.3.3.5 in closed form: code v of N steps stands for
// (2v - (N - 1)) / N of the scale factor. The division by N is folded into the factor.
inline float numerator(unsigned code, int levels)
{
    return static_cast<float>(2 * static_cast<int>(code) - (levels - 1));
}

int jointBound(FrameHeader const& header, int subbandCount)
{
    if (header.mode != kModeJointStereo)
        return subbandCount;
    int bound = (header.modeExtension + 1) * 4;
    return bound < subbandCount ? bound : subbandCount;
}

}

float layer12Scalefactor(int index)
{
    return tables().scalefactor[index & 63];
}

int layer2Subbands(bool lsf, int sampleRate, int kbpsPerChannel)
{
    if (lsf)
        return 30;
    if (kbpsPerChannel <= 48)
        return sampleRate == 32000 ? 12 : 8;
    if (kbpsPerChannel <= 80 || sampleRate == 48000)
        return 27;
    return 30;
}

bool decodeLayer1(DecoderState& state, BitReader& reader, FrameHeader const& header)
{
    int const channels = header.channels();
    int const bound = jointBound(header, 32);
    int allocation[2][32] = {};
    int scalefactor[2][32] = {};
    for (int sb = 0; sb < 32; ++sb) {
        for (int ch = 0; ch < channels; ++ch) {
            if (sb >= bound && ch == 1) {
                allocation[1][sb] = allocation[0][sb];
                continue;
            }
            allocation[ch][sb] = static_cast<int>(reader.read(4));
            if (allocation[ch][sb] == 15)
                return false;
        }
    }
    for (int sb = 0; sb < 32; ++sb)
        for (int ch = 0; ch < channels; ++ch)
            if (allocation[ch][sb])
                scalefactor[ch][sb] = static_cast<int>(reader.read(6));

    // Per channel and subband: the scale factor divided by the number of steps.
    float factor[2][32] = {};
    for (int sb = 0; sb < 32; ++sb)
        for (int ch = 0; ch < channels; ++ch)
            if (allocation[ch][sb])
                factor[ch][sb] = layer12Scalefactor(scalefactor[ch][sb]) / static_cast<float>((2 << allocation[ch][sb]) - 1);
    for (int s = 0; s < 12; ++s) {
        for (int sb = 0; sb < 32; ++sb) {
            if (sb < bound) {
                for (int ch = 0; ch < channels; ++ch) {
                    int const bits = allocation[ch][sb] + 1;
                    float const value = allocation[ch][sb] ? numerator(reader.read(bits), (1 << bits) - 1) : 0.0f;
                    state.subbandSamples[ch][sb][s] = value * factor[ch][sb];
                }
            } else {
                // Intensity coded: one sample for both channels, each with its own scale factor.
                int const bits = allocation[0][sb] + 1;
                float const value = allocation[0][sb] ? numerator(reader.read(bits), (1 << bits) - 1) : 0.0f;
                for (int ch = 0; ch < channels; ++ch)
                    state.subbandSamples[ch][sb][s] = value * factor[ch][sb];
            }
        }
    }
    return true;
}

bool decodeLayer2(DecoderState& state, BitReader& reader, FrameHeader const& header, int bitRateKbps)
{
    int const channels = header.channels();
    int const subbandCount = layer2Subbands(state.lsf, header.sampleRate(), bitRateKbps / channels);
    int const bound = jointBound(header, subbandCount);
    signed char cls[2][32];
    int scfsi[2][32] = {};
    int scalefactor[2][32][3] = {};

    for (int sb = 0; sb < subbandCount; ++sb) {
        AllocationRow const& row = rowFor(subbandCount, state.lsf, sb);
        for (int ch = 0; ch < channels; ++ch) {
            if (sb >= bound && ch == 1) {
                cls[1][sb] = cls[0][sb];
                continue;
            }
            cls[ch][sb] = row.classes[reader.read(row.bits)];
        }
    }
    for (int sb = 0; sb < subbandCount; ++sb)
        for (int ch = 0; ch < channels; ++ch)
            if (cls[ch][sb] >= 0)
                scfsi[ch][sb] = static_cast<int>(reader.read(2));
    for (int sb = 0; sb < subbandCount; ++sb) {
        for (int ch = 0; ch < channels; ++ch) {
            if (cls[ch][sb] < 0)
                continue;
            int* sf = scalefactor[ch][sb];
            switch (scfsi[ch][sb]) {
            case 0:
                sf[0] = static_cast<int>(reader.read(6));
                sf[1] = static_cast<int>(reader.read(6));
                sf[2] = static_cast<int>(reader.read(6));
                break;
            case 1:
                sf[0] = sf[1] = static_cast<int>(reader.read(6));
                sf[2] = static_cast<int>(reader.read(6));
                break;
            case 2:
                sf[0] = sf[1] = sf[2] = static_cast<int>(reader.read(6));
                break;
            default:
                sf[0] = static_cast<int>(reader.read(6));
                sf[1] = sf[2] = static_cast<int>(reader.read(6));
                break;
            }
        }
    }

    // Subbands without samples are silent for the whole frame.
    for (int ch = 0; ch < channels; ++ch)
        for (int sb = 0; sb < 32; ++sb)
            if (sb >= subbandCount || cls[ch][sb] < 0)
                std::fill(state.subbandSamples[ch][sb], state.subbandSamples[ch][sb] + 36, 0.0f);
    // Per channel, subband and part of the frame: the scale factor divided by the number of steps.
    float factor[2][32][3] = {};
    for (int sb = 0; sb < subbandCount; ++sb)
        for (int ch = 0; ch < channels; ++ch)
            if (cls[ch][sb] >= 0)
                for (int part = 0; part < 3; ++part)
                    factor[ch][sb][part] = layer12Scalefactor(scalefactor[ch][sb][part]) / static_cast<float>(kClasses[cls[ch][sb]].levels);

    Layer12Tables const& t = tables();
    for (int granule = 0; granule < 12; ++granule) {
        int const part = granule / 4;
        int const slot = granule * 3;
        for (int sb = 0; sb < subbandCount; ++sb) {
            float values[3] = {};
            for (int ch = 0; ch < channels; ++ch) {
                if (cls[ch][sb] < 0)
                    continue;
                // Above the joint-stereo bound the second channel shares the first one's samples.
                if (!(sb >= bound && ch == 1)) {
                    QuantClass const& q = kClasses[cls[ch][sb]];
                    if (q.grouped) {
                        float const* group = t.groups(q.levels, reader.read(q.bits));
                        for (int i = 0; i < 3; ++i)
                            values[i] = group[i];
                    } else {
                        for (int i = 0; i < 3; ++i)
                            values[i] = numerator(reader.read(q.bits), q.levels);
                    }
                }
                float const f = factor[ch][sb][part];
                float* out = state.subbandSamples[ch][sb] + slot;
                for (int i = 0; i < 3; ++i)
                    out[i] = values[i] * f;
            }
        }
    }
    return true;
}

}
