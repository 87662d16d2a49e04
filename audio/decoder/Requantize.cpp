#include "audio/decoder/Layer3.h"

#include <algorithm>
#include <cmath>

namespace zd::mp3 {

namespace {

// The largest magnitude Huffman decoding can give: 15 plus 13 linbits.
constexpr int kMaxMagnitude = 15 + 8191;
// Exponents in quarter steps: from -640 (far below any audible level) to +63.
constexpr int kMinQuarter = -640;
constexpr int kMaxQuarter = 63;

struct RequantizeTables {
    float power43[kMaxMagnitude + 1];
    float quarterPowers[kMaxQuarter - kMinQuarter + 1];

    RequantizeTables()
    {
        for (int i = 0; i <= kMaxMagnitude; ++i)
            power43[i] = static_cast<float>(std::pow(static_cast<double>(i), 4.0 / 3.0));
        for (int q = kMinQuarter; q <= kMaxQuarter; ++q)
            quarterPowers[q - kMinQuarter] = static_cast<float>(std::pow(2.0, q / 4.0));
    }
};

RequantizeTables const& tables()
{
    static RequantizeTables const instance;
    return instance;
}

inline float gainOf(RequantizeTables const& t, int quarter)
{
    quarter = std::clamp(quarter, kMinQuarter, kMaxQuarter);
    return t.quarterPowers[quarter - kMinQuarter];
}

inline void scaleLines(RequantizeTables const& t, int const* values, float* xr, int from, int to, float gain)
{
    for (int i = from; i < to; ++i) {
        int v = values[i];
        int magnitude = std::min(v < 0 ? -v : v, kMaxMagnitude);
        float x = t.power43[magnitude] * gain;
        xr[i] = v < 0 ? -x : x;
    }
}

}

// xr = sign(is) |is|^(4/3) 2^((global_gain - 210 - 8 subblock_gain) / 4)
//      2^-(scalefac_multiplier (scalefac + preflag pretab)), ISO/IEC 11172-3 2.4.3.4.7.1.
void requantize(int const* values, int count, GranuleInfo const& gi, Scalefactors const& sf, BandEdges const& edges, bool lsf, float* xr)
{
    RequantizeTables const& t = tables();
    int const base = gi.globalGain - 210;
    int const shift = gi.scalefacScale ? 4 : 2; // quarter steps per scale-factor step
    count = std::min(count, 576);
    std::fill(xr + count, xr + 576, 0.0f);

    bool const shortBlocks = gi.windowSwitching && gi.blockType == 2;
    if (shortBlocks && gi.mixedBlock)
        std::fill(xr, xr + count, 0.0f); // a gap between the long and the short part stays zero
    int line = 0;
    int firstShortBand = 0;
    if (!shortBlocks || gi.mixedBlock) {
        // Long bands: all of them, or those below line 36 of a mixed block.
        int const longEnd = shortBlocks ? 36 : 576;
        for (int sfb = 0; sfb < 22 && line < count; ++sfb) {
            int const start = edges.longEdge[sfb];
            if (start >= longEnd)
                break;
            int const end = std::min<int>(edges.longEdge[sfb + 1], longEnd);
            int const pre = gi.preflag ? kPretab[sfb] : 0;
            float const gain = gainOf(t, base - shift * (sf.longBand[sfb] + pre));
            scaleLines(t, values, xr, start, std::min(end, count), gain);
            line = end;
        }
        if (!shortBlocks)
            return;
        // The short part of a mixed block starts with the short band whose lines begin at 36.
        firstShortBand = 0;
        while (firstShortBand < 13 && edges.shortEdge[firstShortBand] * 3 < 36)
            ++firstShortBand;
    }
    (void)lsf;
    for (int sfb = firstShortBand; sfb < 13; ++sfb) {
        int const width = edges.shortEdge[sfb + 1] - edges.shortEdge[sfb];
        int start = edges.shortEdge[sfb] * 3;
        if (start >= count)
            break;
        for (int w = 0; w < 3; ++w) {
            float const gain = gainOf(t, base - 8 * gi.subblockGain[w] - shift * sf.shortBand[sfb][w]);
            scaleLines(t, values, xr, start, std::min(start + width, count), gain);
            start += width;
        }
    }
}

}
