#include "audio/decoder/Synthesis.h"

#include "audio/decoder/SynthesisWindow.h"

#include <algorithm>
#include <cmath>

namespace zd::mp3 {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Constants of the filter bank, computed once: the window scaled to 16-bit PCM, the factors of
// the fast 32-point DCT and the direct matrixing of the reduced banks.
struct SynthesisTables {
    alignas(32) float window[512];
    // Lee's DCT-II: for a stage of size n, factors 1 / (2 cos(pi (2i + 1) / (2n))).
    float dct32[16];
    float dct16[8];
    float dct8[4];
    float dct4[2];
    float dct2[1];
    // Matrixing of the reduced banks: cos((M/2 + i)(2k + 1) pi / 2M) for M = 16 and 8.
    float matrix16[32][16];
    float matrix8[16][8];

    SynthesisTables()
    {
        // The window is stored times 65536; the output scale is 32768.
        for (int i = 0; i < 512; ++i)
            window[i] = static_cast<float>(kSynthesisWindow[i] * 0.5);
        auto factors = [](float* out, int n) {
            for (int i = 0; i < n / 2; ++i)
                out[i] = static_cast<float>(1.0 / (2.0 * std::cos(kPi * (2 * i + 1) / (2.0 * n))));
        };
        factors(dct32, 32);
        factors(dct16, 16);
        factors(dct8, 8);
        factors(dct4, 4);
        factors(dct2, 2);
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

float const* dctFactors(SynthesisTables const& t, int n)
{
    switch (n) {
    case 32: return t.dct32;
    case 16: return t.dct16;
    case 8: return t.dct8;
    case 4: return t.dct4;
    default: return t.dct2;
    }
}

// Unnormalised DCT-II in place, X[k] = sum x[n] cos(pi (2n + 1) k / 2N), by Lee's recursion:
// the sums give the even outputs, the weighted differences the odd ones.
template<int N>
void dct(float* x, SynthesisTables const& t)
{
    if constexpr (N == 1) {
        (void)x;
        (void)t;
    } else {
        constexpr int half = N / 2;
        float const* factor = dctFactors(t, N);
        float even[half];
        float odd[half];
        for (int i = 0; i < half; ++i) {
            float a = x[i];
            float b = x[N - 1 - i];
            even[i] = a + b;
            odd[i] = (a - b) * factor[i];
        }
        dct<half>(even, t);
        dct<half>(odd, t);
        for (int i = 0; i < half - 1; ++i) {
            x[2 * i] = even[i];
            x[2 * i + 1] = odd[i] + odd[i + 1];
        }
        x[N - 2] = even[half - 1];
        x[N - 1] = odd[half - 1];
    }
}

}

void SynthesisFilter::reset()
{
    for (auto& v : m_history)
        v.fill(0.0f);
    m_newest = 0;
}

void SynthesisFilter::run(float const* samples, int subbands, int reduction, float* pcm)
{
    if (reduction == 0)
        runFull(samples, subbands, pcm);
    else
        runReduced(samples, subbands, reduction, pcm);
}

void SynthesisFilter::runFull(float const* samples, int subbands, float* pcm)
{
    SynthesisTables const& t = tables();
    alignas(32) float a[32];
    for (int k = 0; k < 32; ++k)
        a[k] = k < subbands ? samples[k] : 0.0f;
    dct<32>(a, t);

    // The 64 matrixed values V[i] = sum S[k] cos((16 + i)(2k + 1) pi / 64) follow from the DCT by
    // the symmetries of the cosine: V[0..15] = A[16..31], V[16] = 0, V[17..47] = -A[31..1] mirrored
    // around 32, V[48] = -A[0], V[49..63] = -A[1..15].
    m_newest = (m_newest + 15) & 15;
    float* v = m_history[static_cast<std::size_t>(m_newest)].data();
    for (int j = 0; j < 16; ++j)
        v[j] = a[16 + j];
    v[16] = 0.0f;
    for (int j = 17; j < 48; ++j)
        v[j] = -a[48 - j];
    v[48] = -a[0];
    for (int j = 49; j < 64; ++j)
        v[j] = -a[j - 48];

    // Windowing: out[j] = sum over i of V(t - 2i)[j] D[64i + j] + V(t - 2i - 1)[32 + j] D[64i + 32 + j].
    alignas(32) float acc[32] = {};
    for (int i = 0; i < 8; ++i) {
        float const* recent = m_history[static_cast<std::size_t>((m_newest + 2 * i) & 15)].data();
        float const* older = m_history[static_cast<std::size_t>((m_newest + 2 * i + 1) & 15)].data() + 32;
        float const* d = t.window + 64 * i;
        for (int j = 0; j < 32; ++j)
            acc[j] += recent[j] * d[j] + older[j] * d[32 + j];
    }
    std::copy(acc, acc + 32, pcm);
}

// The reduced banks run the same structure with M = 16 or 8 subbands, 2M matrixed values per
// slot and every (32 / M)-th window coefficient, scaled for the same output level.
void SynthesisFilter::runReduced(float const* samples, int subbands, int reduction, float* pcm)
{
    SynthesisTables const& t = tables();
    int const m = 32 >> reduction;
    int const step = 32 / m;
    m_newest = (m_newest + 15) & 15;
    float* v = m_history[static_cast<std::size_t>(m_newest)].data();
    int const used = std::min(subbands, m);
    for (int i = 0; i < 2 * m; ++i) {
        float sum = 0.0f;
        for (int k = 0; k < used; ++k)
            sum += samples[k] * (m == 16 ? t.matrix16[i][k] : t.matrix8[i][k]);
        v[i] = sum;
    }
    float const gain = 1.0f / static_cast<float>(step);
    for (int j = 0; j < m; ++j) {
        float sum = 0.0f;
        for (int i = 0; i < 8; ++i) {
            float const* recent = m_history[static_cast<std::size_t>((m_newest + 2 * i) & 15)].data();
            float const* older = m_history[static_cast<std::size_t>((m_newest + 2 * i + 1) & 15)].data();
            sum += recent[j] * t.window[(2 * m * i + j) * step] + older[m + j] * t.window[(2 * m * i + m + j) * step];
        }
        pcm[j] = sum * gain * static_cast<float>(step);
    }
}

}
