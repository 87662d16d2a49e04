#include "audio/decoder/Layer3.h"

#include <algorithm>
#include <cmath>

namespace zd::audio::mp3 {

namespace {

// Exponents in quarter steps: from -640 (far below any audible level) to +63.
constexpr int kMinQuarter = -640;
constexpr int kMaxQuarter = 63;

struct RequantizeTables {
    float power43[kMaxHuffmanMagnitude + 1];
    float quarterPowers[kMaxQuarter - kMinQuarter + 1];

    RequantizeTables()
    {
        for (int i = 0; i <= kMaxHuffmanMagnitude; ++i)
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

}

float const* power43Table()
{
    return tables().power43;
}

// xr = sign(is) |is|^(4/3) 2^((global_gain - 210 - 8 subblock_gain) / 4)
//      2^-(scalefac_multiplier (scalefac + preflag pretab)), ISO/IEC 11172-3 2.4.3.4.7.1.
void lineGains(GranuleInfo const& gi, Scalefactors const& sf, BandEdges const& edges, LineGains& out)
{
    RequantizeTables const& t = tables();
    int const base = gi.globalGain - 210;
    int const shift = gi.scalefacScale ? 4 : 2; // quarter steps per scale-factor step
    out.count = 0;
    auto add = [&](int end, float gain) {
        out.end[out.count] = static_cast<std::int16_t>(end);
        out.gain[out.count] = gain;
        ++out.count;
    };

    bool const shortBlocks = gi.windowSwitching && gi.blockType == 2;
    int firstShortBand = 0;
    if (!shortBlocks || gi.mixedBlock) {
        // Long bands: all of them, or those below line 36 of a mixed block.
        int const longEnd = shortBlocks ? 36 : 576;
        for (int sfb = 0; sfb < 22 && edges.longEdge[sfb] < longEnd; ++sfb) {
            int const pre = gi.preflag ? kPretab[sfb] : 0;
            add(std::min<int>(edges.longEdge[sfb + 1], longEnd), gainOf(t, base - shift * (sf.longBand[sfb] + pre)));
        }
        if (!shortBlocks)
            return;
        // The short part of a mixed block starts with the short band whose lines begin at 36;
        // lines between the two parts (MPEG-2.5 at 8 kHz) stay zero.
        while (firstShortBand < 13 && edges.shortEdge[firstShortBand] * 3 < 36)
            ++firstShortBand;
        if (edges.shortEdge[firstShortBand] * 3 > 36)
            add(edges.shortEdge[firstShortBand] * 3, 0.0f);
    }
    // Short bands in the order they are coded: band by band, the three windows of each in turn.
    for (int sfb = firstShortBand; sfb < 13; ++sfb) {
        int const width = edges.shortEdge[sfb + 1] - edges.shortEdge[sfb];
        int const start = edges.shortEdge[sfb] * 3;
        for (int w = 0; w < 3; ++w)
            add(start + (w + 1) * width, gainOf(t, base - 8 * gi.subblockGain[w] - shift * sf.shortBand[sfb][w]));
    }
}

}
