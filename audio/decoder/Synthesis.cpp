#include "audio/decoder/Synthesis.h"

#include "audio/decoder/Simd.h"
#include "audio/decoder/SynthesisWindow.h"

#include <algorithm>
#include <cmath>

namespace zd::audio::mp3 {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Constants of the filter bank, computed once: the window scaled to 16-bit PCM and the direct
// matrixing of the reduced banks.
struct SynthesisTables {
    alignas(32) float window[512];
    // Matrixing of the reduced banks: cos((M/2 + i)(2k + 1) pi / 2M) for M = 16 and 8.
    float matrix16[32][16];
    float matrix8[16][8];

    SynthesisTables()
    {
        // The window is stored times 65536; the output scale is 32768.
        for (int i = 0; i < 512; ++i)
            window[i] = static_cast<float>(kSynthesisWindow[i] * 0.5);
        for (int i = 0; i < 32; ++i)
            for (int k = 0; k < 16; ++k)
                matrix16[i][k] = static_cast<float>(std::cos((8 + i) * (2 * k + 1) * kPi / 32.0));
        for (int i = 0; i < 16; ++i)
            for (int k = 0; k < 8; ++k)
                matrix8[i][k] = static_cast<float>(std::cos((4 + i) * (2 * k + 1) * kPi / 16.0));
    }
};

SynthesisTables const& tables()
{
    static SynthesisTables const instance;
    return instance;
}

// Lee's factors for a stage of size N: 1 / (2 cos(pi (2i + 1) / 2N)), as single-precision values.
template<int N>
struct LeeFactors;
template<>
struct LeeFactors<32> {
    static constexpr float value[16] = { 0.50060302f, 0.505470932f, 0.515447319f, 0.531042576f, 0.553103924f,
        0.582934976f, 0.622504115f, 0.674808323f, 0.744536281f, 0.839349627f, 0.972568214f, 1.16943991f,
        1.4841646f, 2.05778098f, 3.40760851f, 10.1900082f };
};
template<>
struct LeeFactors<16> {
    static constexpr float value[8] = { 0.502419293f, 0.522498608f, 0.566944063f, 0.646821797f, 0.788154602f,
        1.06067765f, 1.72244716f, 5.10114861f };
};
template<>
struct LeeFactors<8> {
    static constexpr float value[4] = { 0.509795606f, 0.601344883f, 0.899976194f, 2.56291556f };
};
template<>
struct LeeFactors<4> {
    static constexpr float value[2] = { 0.541196108f, 1.30656302f };
};
template<>
struct LeeFactors<2> {
    static constexpr float value[1] = { 0.707106769f };
};

// Unnormalised DCT-II in place, X[k] = sum x[n] cos(pi (2n + 1) k / 2N), by Lee's recursion: the
// sums give the even outputs, the weighted differences the odd ones. Each lane is one time slot.
template<int N>
inline void dct(Float4* x)
{
    if constexpr (N == 1) {
        (void)x;
    } else {
        constexpr int half = N / 2;
        Float4 even[half];
        Float4 odd[half];
        for (int i = 0; i < half; ++i) {
            Float4 const a = x[i];
            Float4 const b = x[N - 1 - i];
            even[i] = a + b;
            odd[i] = (a - b) * LeeFactors<N>::value[i];
        }
        dct<half>(even);
        dct<half>(odd);
        for (int i = 0; i < half - 1; ++i) {
            x[2 * i] = even[i];
            x[2 * i + 1] = odd[i] + odd[i + 1];
        }
        x[N - 2] = even[half - 1];
        x[N - 1] = odd[half - 1];
    }
}

// The 64 matrixed values V[j] = sum S[k] cos((16 + j)(2k + 1) pi / 64) follow from the DCT A by
// the symmetries of the cosine: V[0..15] = A[16..31], V[16] = 0, V[17..47] = -A[31..1], V[48] =
// -A[0], V[49..63] = -A[1..15].
inline void matrix(Float4 const* a, Float4* v)
{
#pragma GCC unroll 16
    for (int j = 0; j < 16; ++j)
        v[j] = a[16 + j];
    v[16] = Float4 {};
#pragma GCC unroll 32
    for (int j = 17; j < 48; ++j)
        v[j] = -a[48 - j];
#pragma GCC unroll 16
    for (int j = 48; j < 64; ++j)
        v[j] = -a[j - 48];
}
}

void SynthesisFilter::reset()
{
    for (auto& v : m_history)
        v.fill(0.0f);
    m_newest = 0;
}

void SynthesisFilter::run(ConstSubbandRows rows, int firstSlot, int count, int subbands, int reduction, float* pcm)
{
    if (reduction == 0)
        runFull(rows, firstSlot, count, subbands, pcm);
    else
        runReduced(rows, firstSlot, count, subbands, reduction, pcm);
}

// Four slots at a time: the DCT runs on all four (one per lane), the four V vectors join the
// history, then each slot is windowed.
void SynthesisFilter::runFull(ConstSubbandRows rows, int firstSlot, int count, int subbands, float* pcm)
{
    float const* d = tables().window;
    for (int done = 0; done < count; done += 4) {
        int const slot = firstSlot + done;
        int const lanes = std::min(4, count - done);
        Float4 a[32];
        for (int k = 0; k < 32; ++k)
            a[k] = k < subbands ? load4(rows[k] + slot) : Float4 {};
        dct<32>(a);

        Float4 v[64];
        matrix(a, v);

        // Lane l becomes the vector of slot `slot + l`; the last one is the newest. All four
        // lanes are stored: those past `count` land where the next slots will be written.
        float* vectors[4];
        for (int l = 0; l < 4; ++l)
            vectors[l] = m_history[static_cast<std::size_t>((m_newest - 1 - l) & (kRing - 1))].data();
#pragma GCC unroll 16
        for (int j = 0; j < 64; j += 4) {
            Float4 v0 = v[j];
            Float4 v1 = v[j + 1];
            Float4 v2 = v[j + 2];
            Float4 v3 = v[j + 3];
            transpose4(v0, v1, v2, v3);
            store4(vectors[0] + j, v0);
            store4(vectors[1] + j, v1);
            store4(vectors[2] + j, v2);
            store4(vectors[3] + j, v3);
        }
        for (int l = 0; l < lanes; ++l)
            window((m_newest - 1 - l) & (kRing - 1), d, pcm + 32 * (done + l));
        m_newest = (m_newest - lanes) & (kRing - 1);
    }
}

// Windowing: out[j] = sum over i of V(t - 2i)[j] D[64i + j] + V(t - 2i - 1)[32 + j] D[64i + 32 + j].
void SynthesisFilter::window(int newest, float const* d, float* pcm) const
{
    Float4 acc[8] = {};
    for (int i = 0; i < 8; ++i) {
        float const* recent = m_history[static_cast<std::size_t>((newest + 2 * i) & (kRing - 1))].data();
        float const* older = m_history[static_cast<std::size_t>((newest + 2 * i + 1) & (kRing - 1))].data() + 32;
        float const* coefficients = d + 64 * i;
#pragma GCC unroll 8
        for (int j = 0; j < 8; ++j)
            acc[j] += loadAligned4(recent + 4 * j) * loadAligned4(coefficients + 4 * j) + loadAligned4(older + 4 * j) * loadAligned4(coefficients + 32 + 4 * j);
    }
    for (int j = 0; j < 8; ++j)
        store4(pcm + 4 * j, acc[j]);
}

// The reduced banks run the same structure with M = 16 or 8 subbands, 2M matrixed values per
// slot and every (32 / M)-th window coefficient, scaled for the same output level.
void SynthesisFilter::runReduced(ConstSubbandRows rows, int firstSlot, int count, int subbands, int reduction, float* pcm)
{
    SynthesisTables const& t = tables();
    int const m = 32 >> reduction;
    int const step = 32 / m;
    int const used = std::min(subbands, m);
    float const gain = 1.0f / static_cast<float>(step);
    for (int slot = firstSlot; slot < firstSlot + count; ++slot) {
        m_newest = (m_newest - 1) & (kRing - 1);
        float* v = m_history[static_cast<std::size_t>(m_newest)].data();
        for (int i = 0; i < 2 * m; ++i) {
            float sum = 0.0f;
            for (int k = 0; k < used; ++k)
                sum += rows[k][slot] * (m == 16 ? t.matrix16[i][k] : t.matrix8[i][k]);
            v[i] = sum;
        }
        for (int j = 0; j < m; ++j) {
            float sum = 0.0f;
            for (int i = 0; i < 8; ++i) {
                float const* recent = m_history[static_cast<std::size_t>((m_newest + 2 * i) & (kRing - 1))].data();
                float const* older = m_history[static_cast<std::size_t>((m_newest + 2 * i + 1) & (kRing - 1))].data();
                sum += recent[j] * t.window[(2 * m * i + j) * step] + older[m + j] * t.window[(2 * m * i + m + j) * step];
            }
            *pcm++ = sum * gain * static_cast<float>(step);
        }
    }
}

}
