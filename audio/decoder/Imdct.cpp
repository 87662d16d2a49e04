#include "audio/decoder/Layer3.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zd::mp3 {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct ImdctTables {
    // Alias-reduction butterflies (ISO/IEC 11172-3 Table B.9).
    float cs[8];
    float ca[8];
    // 36-point IMDCT, x[i] = sum X[k] cos(pi / 72 (2i + 19)(2k + 1)); by its symmetries only
    // outputs 0..8 and 18..26 are computed (rows 0..8 and 9..17 here).
    alignas(32) float longMatrix[18][18];
    // 12-point IMDCT of the short blocks, x[i] = sum X[k] cos(pi / 24 (2i + 7)(2k + 1)).
    float shortMatrix[12][6];
    // Windows of block types 0, 1 and 3, and of the short blocks.
    float longWindow[4][36];
    float shortWindow[12];

    ImdctTables()
    {
        constexpr double c[8] = { -0.6, -0.535, -0.33, -0.185, -0.095, -0.041, -0.0142, -0.0037 };
        for (int i = 0; i < 8; ++i) {
            double root = std::sqrt(1.0 + c[i] * c[i]);
            cs[i] = static_cast<float>(1.0 / root);
            ca[i] = static_cast<float>(c[i] / root);
        }
        for (int row = 0; row < 18; ++row) {
            int i = row < 9 ? row : row + 9; // outputs 0..8 and 18..26
            for (int k = 0; k < 18; ++k)
                longMatrix[row][k] = static_cast<float>(std::cos(kPi / 72.0 * (2 * i + 19) * (2 * k + 1)));
        }
        for (int i = 0; i < 12; ++i)
            for (int k = 0; k < 6; ++k)
                shortMatrix[i][k] = static_cast<float>(std::cos(kPi / 24.0 * (2 * i + 7) * (2 * k + 1)));
        for (int i = 0; i < 36; ++i)
            longWindow[0][i] = static_cast<float>(std::sin(kPi / 36.0 * (i + 0.5)));
        for (int i = 0; i < 36; ++i) {
            double start = i < 18 ? std::sin(kPi / 36.0 * (i + 0.5)) : i < 24 ? 1.0 : i < 30 ? std::sin(kPi / 12.0 * (i - 18 + 0.5)) : 0.0;
            double stop = i < 6 ? 0.0 : i < 12 ? std::sin(kPi / 12.0 * (i - 6 + 0.5)) : i < 18 ? 1.0 : std::sin(kPi / 36.0 * (i + 0.5));
            longWindow[1][i] = static_cast<float>(start);
            longWindow[3][i] = static_cast<float>(stop);
        }
        std::copy(longWindow[0], longWindow[0] + 36, longWindow[2]);
        for (int i = 0; i < 12; ++i)
            shortWindow[i] = static_cast<float>(std::sin(kPi / 12.0 * (i + 0.5)));
    }
};

ImdctTables const& tables()
{
    static ImdctTables const instance;
    return instance;
}

void reorderShort(float* xr, int count, GranuleInfo const& gi, BandEdges const& edges)
{
    int firstBand = 0;
    if (gi.mixedBlock)
        while (firstBand < 13 && edges.shortEdge[firstBand] * 3 < 36)
            ++firstBand;
    float tmp[576];
    int const start = edges.shortEdge[firstBand] * 3;
    if (start >= count)
        return;
    for (int sfb = firstBand; sfb < 13; ++sfb) {
        int const width = edges.shortEdge[sfb + 1] - edges.shortEdge[sfb];
        int const base = edges.shortEdge[sfb] * 3;
        for (int w = 0; w < 3; ++w)
            for (int j = 0; j < width; ++j)
                tmp[base + 3 * j + w] = xr[base + w * width + j];
    }
    std::memcpy(xr + start, tmp + start, sizeof(float) * static_cast<std::size_t>(576 - start));
}

void aliasReduce(float* xr, int boundaries, ImdctTables const& t)
{
    for (int sb = 1; sb <= boundaries; ++sb) {
        float* at = xr + 18 * sb;
        for (int i = 0; i < 8; ++i) {
            float up = at[-1 - i];
            float down = at[i];
            at[-1 - i] = up * t.cs[i] - down * t.ca[i];
            at[i] = down * t.cs[i] + up * t.ca[i];
        }
    }
}

void imdctLong(float const* in, float* out, ImdctTables const& t)
{
    float half[18];
    for (int row = 0; row < 18; ++row) {
        float const* m = t.longMatrix[row];
        float sum = 0.0f;
        for (int k = 0; k < 18; ++k)
            sum += m[k] * in[k];
        half[row] = sum;
    }
    // x[17 - i] = -x[i] and x[35 - i] = x[18 + i] for i = 0..8.
    for (int i = 0; i < 9; ++i) {
        out[i] = half[i];
        out[17 - i] = -half[i];
        out[18 + i] = half[9 + i];
        out[35 - i] = half[9 + i];
    }
}

void imdctShort(float const* in, float* out, ImdctTables const& t)
{
    // Three 12-point transforms of the interleaved windows, windowed and overlapped at 6, 12, 18.
    std::fill(out, out + 36, 0.0f);
    for (int w = 0; w < 3; ++w) {
        float x[6];
        for (int k = 0; k < 6; ++k)
            x[k] = in[3 * k + w];
        for (int i = 0; i < 12; ++i) {
            float sum = 0.0f;
            for (int k = 0; k < 6; ++k)
                sum += t.shortMatrix[i][k] * x[k];
            out[6 + 6 * w + i] += sum * t.shortWindow[i];
        }
    }
}

}

void hybridSynthesis(float* xr, int count, GranuleInfo const& gi, BandEdges const& edges, float (*overlap)[18], int subbands, SubbandRows rows)
{
    ImdctTables const& t = tables();
    bool const shortBlocks = gi.windowSwitching && gi.blockType == 2;
    count = std::min(count, 576);
    if (shortBlocks)
        reorderShort(xr, count, gi, edges);

    // Alias reduction between long-block subbands (for a mixed block only between subbands 0
    // and 1); it reaches 8 lines into the next subband, which counts as non-zero from then on.
    if (!shortBlocks || gi.mixedBlock) {
        int boundaries = shortBlocks ? 1 : std::min((count + 17) / 18, 31);
        aliasReduce(xr, boundaries, t);
        count = std::min(576, std::max(count, 18 * boundaries + 8));
    }
    int const active = std::min((count + 17) / 18, subbands);

    for (int sb = 0; sb < subbands; ++sb) {
        float* prev = overlap[sb];
        float raw[36];
        if (sb >= active) {
            // Nothing coded: only the overlap of the previous granule comes out.
            for (int i = 0; i < 18; ++i)
                rows[sb][i] = prev[i];
            std::fill(prev, prev + 18, 0.0f);
        } else {
            bool const shortHere = shortBlocks && !(gi.mixedBlock && sb < 2);
            if (shortHere) {
                imdctShort(xr + 18 * sb, raw, t);
            } else {
                // The two long subbands of a mixed block use the normal window, whatever the type.
                int type = !gi.windowSwitching || (gi.mixedBlock && sb < 2) ? 0 : gi.blockType;
                imdctLong(xr + 18 * sb, raw, t);
                float const* window = t.longWindow[type];
                for (int i = 0; i < 36; ++i)
                    raw[i] *= window[i];
            }
            for (int i = 0; i < 18; ++i) {
                rows[sb][i] = raw[i] + prev[i];
                prev[i] = raw[18 + i];
            }
        }
        // Frequency inversion of the polyphase filter bank: odd samples of odd subbands.
        if (sb & 1)
            for (int i = 1; i < 18; i += 2)
                rows[sb][i] = -rows[sb][i];
    }
}

}
