#include "audio/decoder/Layer3.h"

#include "audio/decoder/Simd.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zd::audio::mp3 {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The IMDCT of ISO/IEC 11172-3 2.4.3.4.10, x[i] = sum X[k] cos(pi / 2n (2i + 1 + n/2)(2k + 1)),
// is a DCT-IV of n/2 points, y[m] = sum X[k] cos(pi / 2n (2m + 1)(2k + 1)), read forwards and
// backwards with signs: for the 36-point transform x[i] = y[i + 9] (i < 9), -y[26 - i] (i < 27),
// -y[i - 27]; for the 12-point one x[i] = y[i + 3] (i < 3), -y[8 - i] (i < 9), -y[i - 9].
//
// The 18-point DCT-IV is computed with two 9-point DCT-IIIs: from
// 2 cos(a) cos(a (2k + 1)) = cos(2ak) + cos(2a (k + 1)), a DCT-IV of N points equals a DCT-III of
// the sums X[k] + X[k - 1], divided by 2 cos(pi (2m + 1) / 4N); that DCT-III splits into a
// 9-point DCT-III of its even inputs and a 9-point DCT-IV of its odd inputs, and the latter turns
// into a DCT-III the same way. The output order, signs, final divisors and the window are folded
// into one table per block type.
//
// Four subbands go through the transforms at once, one per lane.
int longSource(int i)
{
    return i < 9 ? i + 9 : i < 27 ? 26 - i : i - 27;
}

int shortSource(int i)
{
    return i < 3 ? i + 3 : i < 9 ? 8 - i : i - 9;
}

struct ImdctTables {
    // Alias-reduction butterflies (ISO/IEC 11172-3 Table B.9).
    float cs[8];
    float ca[8];
    // 9-point DCT-III, C[m] = sum u[j] cos(pi (2m + 1) j / 18): for m = 0..3 the factors of the
    // even inputs j = 2, 4, 6, 8 and of the odd inputs j = 1, 3, 5, 7.
    Float4 evenFactor[4][4];
    Float4 oddFactor[4][4];
    // 1 / (2 cos(pi (2m + 1) / 36)): the divisors of the inner 9-point DCT-IV.
    Float4 innerScale[9];
    // Per block type: window x sign x 1 / (2 cos(pi (2m + 1) / 72)) for each of the 36 outputs.
    Float4 longFactor[4][36];
    // 6-point DCT-IV, cos(pi / 24 (2m + 1)(2k + 1)), and window x sign of the 12 outputs.
    Float4 shortMatrix[6][6];
    Float4 shortFactor[12];

    ImdctTables()
    {
        constexpr double c[8] = { -0.6, -0.535, -0.33, -0.185, -0.095, -0.041, -0.0142, -0.0037 };
        for (int i = 0; i < 8; ++i) {
            double root = std::sqrt(1.0 + c[i] * c[i]);
            cs[i] = static_cast<float>(1.0 / root);
            ca[i] = static_cast<float>(c[i] / root);
        }
        auto splat = [](double value) { return splat4(static_cast<float>(value)); };
        for (int m = 0; m < 4; ++m) {
            for (int j = 0; j < 4; ++j) {
                evenFactor[m][j] = splat(std::cos(kPi * (2 * m + 1) * (2 * j + 2) / 18.0));
                oddFactor[m][j] = splat(std::cos(kPi * (2 * m + 1) * (2 * j + 1) / 18.0));
            }
        }
        for (int m = 0; m < 9; ++m)
            innerScale[m] = splat(1.0 / (2.0 * std::cos(kPi * (2 * m + 1) / 36.0)));

        double window[4][36];
        for (int i = 0; i < 36; ++i) {
            window[0][i] = std::sin(kPi / 36.0 * (i + 0.5));
            window[1][i] = i < 18 ? std::sin(kPi / 36.0 * (i + 0.5)) : i < 24 ? 1.0 : i < 30 ? std::sin(kPi / 12.0 * (i - 18 + 0.5)) : 0.0;
            window[3][i] = i < 6 ? 0.0 : i < 12 ? std::sin(kPi / 12.0 * (i - 6 + 0.5)) : i < 18 ? 1.0 : std::sin(kPi / 36.0 * (i + 0.5));
            window[2][i] = window[0][i];
        }
        for (int type = 0; type < 4; ++type) {
            for (int i = 0; i < 36; ++i) {
                int const m = longSource(i);
                double const sign = i < 9 ? 1.0 : -1.0;
                longFactor[type][i] = splat(window[type][i] * sign / (2.0 * std::cos(kPi * (2 * m + 1) / 72.0)));
            }
        }
        for (int m = 0; m < 6; ++m)
            for (int k = 0; k < 6; ++k)
                shortMatrix[m][k] = splat(std::cos(kPi / 24.0 * (2 * m + 1) * (2 * k + 1)));
        for (int i = 0; i < 12; ++i)
            shortFactor[i] = splat(std::sin(kPi / 12.0 * (i + 0.5)) * (i < 3 ? 1.0 : -1.0));
    }
};

ImdctTables const& tables()
{
    static ImdctTables const instance;
    return instance;
}

// Puts the lines of short bands in window order (2.4.3.4.8) and returns how many lines may be
// non-zero afterwards: a band the coded lines reached into is spread over its whole width.
int reorderShort(float* xr, int count, GranuleInfo const& gi, BandEdges const& edges)
{
    int firstBand = 0;
    if (gi.mixedBlock)
        while (firstBand < 13 && edges.shortEdge[firstBand] * 3 < 36)
            ++firstBand;
    float tmp[576];
    int const start = edges.shortEdge[firstBand] * 3;
    if (start >= count)
        return count;
    int end = count;
    for (int sfb = firstBand; sfb < 13; ++sfb) {
        int const width = edges.shortEdge[sfb + 1] - edges.shortEdge[sfb];
        int const base = edges.shortEdge[sfb] * 3;
        if (base < count)
            end = std::max(end, base + 3 * width);
        for (int w = 0; w < 3; ++w)
            for (int j = 0; j < width; ++j)
                tmp[base + 3 * j + w] = xr[base + w * width + j];
    }
    std::memcpy(xr + start, tmp + start, sizeof(float) * static_cast<std::size_t>(576 - start));
    return end;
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

// The 9-point DCT-III: outputs m and 8 - m share the products, with the odd inputs' sign flipped.
inline void dct3of9(Float4 const* u, Float4* out, ImdctTables const& t)
{
    for (int m = 0; m < 4; ++m) {
        Float4 const* e = t.evenFactor[m];
        Float4 const* o = t.oddFactor[m];
        Float4 const even = u[0] + u[2] * e[0] + u[4] * e[1] + u[6] * e[2] + u[8] * e[3];
        Float4 const odd = u[1] * o[0] + u[3] * o[1] + u[5] * o[2] + u[7] * o[3];
        out[m] = even + odd;
        out[8 - m] = even - odd;
    }
    out[4] = u[0] - u[2] + u[4] - u[6] + u[8];
}

// 36 windowed outputs of the long-block IMDCT of the 18 lines in `x`.
void imdctLong(Float4 const* x, Float4 const* factor, Float4* out, ImdctTables const& t)
{
    // DCT-IV of 18 points as the DCT-III of s[k] = x[k] + x[k - 1], split into even and odd s.
    Float4 even[9];
    Float4 oddSums[9];
    Float4 previousOdd {};
    for (int j = 0; j < 9; ++j) {
        even[j] = j == 0 ? x[0] : x[2 * j] + x[2 * j - 1];
        Float4 const odd = x[2 * j + 1] + x[2 * j];
        oddSums[j] = odd + previousOdd;
        previousOdd = odd;
    }
    Float4 evenPart[9];
    Float4 oddPart[9];
    dct3of9(even, evenPart, t);
    dct3of9(oddSums, oddPart, t);
    Float4 y[18];
    for (int m = 0; m < 9; ++m) {
        Float4 const odd = oddPart[m] * t.innerScale[m];
        y[m] = evenPart[m] + odd;
        y[17 - m] = evenPart[m] - odd;
    }
    for (int i = 0; i < 36; ++i)
        out[i] = y[longSource(i)] * factor[i];
}

// 36 outputs of the three short-block IMDCTs of the interleaved lines in `x`, windowed and
// overlapped at 6, 12 and 18.
void imdctShort(Float4 const* x, Float4* out, ImdctTables const& t)
{
    for (int i = 0; i < 36; ++i)
        out[i] = Float4 {};
    for (int w = 0; w < 3; ++w) {
        Float4 y[6];
        for (int m = 0; m < 6; ++m) {
            Float4 sum = x[w] * t.shortMatrix[m][0];
            for (int k = 1; k < 6; ++k)
                sum += x[3 * k + w] * t.shortMatrix[m][k];
            y[m] = sum;
        }
        for (int i = 0; i < 12; ++i)
            out[6 + 6 * w + i] += y[shortSource(i)] * t.shortFactor[i];
    }
}

// The 18 lines of four subbands from `xr` (subband after subband), lane by lane.
void gatherLines(float const* xr, Float4* x)
{
    for (int k = 0; k < 16; k += 4) {
        Float4 a = load4(xr + k);
        Float4 b = load4(xr + 18 + k);
        Float4 c = load4(xr + 36 + k);
        Float4 d = load4(xr + 54 + k);
        transpose4(a, b, c, d);
        x[k] = a;
        x[k + 1] = b;
        x[k + 2] = c;
        x[k + 3] = d;
    }
    for (int k = 16; k < 18; ++k)
        x[k] = Float4 { xr[k], xr[18 + k], xr[36 + k], xr[54 + k] };
}

// Slots 0..19 of the rows of four subbands from the lanes of `slot` (18 values; 18 and 19 zero).
void scatterSlots(Float4 const* slot, SubbandRows rows)
{
    for (int i = 0; i < 20; i += 4) {
        Float4 a = i < 18 ? slot[i] : Float4 {};
        Float4 b = i + 1 < 18 ? slot[i + 1] : Float4 {};
        Float4 c = i + 2 < 18 ? slot[i + 2] : Float4 {};
        Float4 d = i + 3 < 18 ? slot[i + 3] : Float4 {};
        transpose4(a, b, c, d);
        store4(rows[0] + i, a);
        store4(rows[1] + i, b);
        store4(rows[2] + i, c);
        store4(rows[3] + i, d);
    }
}

}

void hybridSynthesis(float* xr, int count, GranuleInfo const& gi, BandEdges const& edges, float (*overlap)[18][4], int subbands, SubbandRows rows)
{
    ImdctTables const& t = tables();
    bool const shortBlocks = gi.windowSwitching && gi.blockType == 2;
    count = std::min(count, 576);
    if (shortBlocks)
        count = reorderShort(xr, count, gi, edges);

    // Alias reduction between long-block subbands (for a mixed block only between subbands 0
    // and 1); it reaches 8 lines into the next subband, which counts as non-zero from then on.
    if (!shortBlocks || gi.mixedBlock) {
        int boundaries = shortBlocks ? 1 : std::min((count + 17) / 18, 31);
        aliasReduce(xr, boundaries, t);
        count = std::min(576, std::max(count, 18 * boundaries + 8));
    }
    int const active = std::min((count + 17) / 18, subbands);
    // The long subbands of a mixed block use the normal window, whatever the block type.
    int const longType = gi.windowSwitching ? gi.blockType : 0;

    // Subbands in groups of four; the lanes of a group above the last subband synthesized are
    // computed along and never read.
    Float4 const oddSlotSigns { 1.0f, -1.0f, 1.0f, -1.0f };
    for (int group = 0; group * 4 < subbands; ++group) {
        int const sb = 4 * group;
        float* prev = overlap[group][0];
        Float4 slot[18];
        if (sb >= active) {
            // Nothing coded: only the overlap of the previous granule comes out.
            for (int i = 0; i < 18; ++i) {
                slot[i] = load4(prev + 4 * i);
                store4(prev + 4 * i, Float4 {});
            }
        } else {
            Float4 x[18];
            gatherLines(xr + 18 * sb, x);
            Float4 raw[36];
            if (shortBlocks)
                imdctShort(x, raw, t);
            else
                imdctLong(x, t.longFactor[longType], raw, t);
            if (gi.mixedBlock && group == 0) {
                // Subbands 0 and 1 of a mixed block are long blocks with the normal window.
                Float4 normal[36];
                imdctLong(x, t.longFactor[0], normal, t);
                for (int i = 0; i < 36; ++i)
                    raw[i] = __builtin_shufflevector(normal[i], raw[i], 0, 1, 6, 7);
            }
            for (int i = 0; i < 18; ++i) {
                slot[i] = raw[i] + load4(prev + 4 * i);
                store4(prev + 4 * i, raw[18 + i]);
            }
        }
        // Frequency inversion of the polyphase filter bank: odd samples of odd subbands.
        for (int i = 1; i < 18; i += 2)
            slot[i] *= oddSlotSigns;
        scatterSlots(slot, rows + sb);
    }
}

}
