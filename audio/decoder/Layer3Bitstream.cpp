#include "audio/decoder/Layer3.h"

#include <algorithm>

namespace zd::audio::mp3 {

namespace {

// MPEG-1 scalefac_compress: the widths of the scale factors of bands 0-10 and 11-20.
constexpr int kSlen[16][2] = {
    { 0, 0 }, { 0, 1 }, { 0, 2 }, { 0, 3 }, { 3, 0 }, { 1, 1 }, { 1, 2 }, { 1, 3 },
    { 2, 1 }, { 2, 2 }, { 2, 3 }, { 3, 1 }, { 3, 2 }, { 3, 3 }, { 4, 2 }, { 4, 3 },
};

// ISO/IEC 13818-3 Table B.1 (nr_of_sfb): scale factors in each of the four groups, by the
// partition chosen from scalefac_compress, for long, short and mixed blocks.
constexpr int kLsfBandCounts[6][3][4] = {
    { { 6, 5, 5, 5 }, { 9, 9, 9, 9 }, { 6, 9, 9, 9 } },
    { { 6, 5, 7, 3 }, { 9, 9, 12, 6 }, { 6, 9, 12, 6 } },
    { { 11, 10, 0, 0 }, { 18, 18, 0, 0 }, { 15, 18, 0, 0 } },
    { { 7, 7, 7, 0 }, { 12, 12, 12, 0 }, { 6, 15, 12, 0 } },
    { { 6, 6, 6, 3 }, { 12, 9, 9, 6 }, { 6, 12, 9, 6 } },
    { { 8, 8, 5, 0 }, { 15, 12, 9, 0 }, { 6, 18, 9, 0 } },
};

void deriveRegions(GranuleInfo& gi, BandEdges const& edges)
{
    if (gi.windowSwitching) {
        // Region 0 ends at line 36 for short blocks (three windows of short bands 0-2), at the
        // ninth long band otherwise; region 1 takes the rest of the big values.
        gi.region1Start = gi.blockType == 2 && !gi.mixedBlock ? edges.shortEdge[3] * 3 : edges.longEdge[8];
        gi.region2Start = 576;
    } else {
        int r1 = std::min(gi.region0Count + 1, 22);
        int r2 = std::min(gi.region0Count + gi.region1Count + 2, 22);
        gi.region1Start = edges.longEdge[r1];
        gi.region2Start = edges.longEdge[r2];
    }
}

}

bool readSideInfo(BitReader& reader, bool lsf, int channels, BandEdges const& edges, SideInfo& info)
{
    info.mainDataBegin = static_cast<int>(reader.read(lsf ? 8 : 9));
    reader.skip(static_cast<std::size_t>(lsf ? (channels == 1 ? 1 : 2) : (channels == 1 ? 5 : 3)));
    if (!lsf)
        for (int ch = 0; ch < channels; ++ch)
            for (int band = 0; band < 4; ++band)
                info.scfsi[ch][band] = static_cast<int>(reader.read(1));
    int const granules = lsf ? 1 : 2;
    for (int gr = 0; gr < granules; ++gr) {
        for (int ch = 0; ch < channels; ++ch) {
            GranuleInfo& gi = info.granule[gr][ch];
            gi = GranuleInfo {};
            gi.part23Length = static_cast<int>(reader.read(12));
            gi.bigValues = static_cast<int>(reader.read(9));
            gi.globalGain = static_cast<int>(reader.read(8));
            gi.scalefacCompress = static_cast<int>(reader.read(lsf ? 9 : 4));
            gi.windowSwitching = reader.readBit();
            if (gi.windowSwitching) {
                gi.blockType = static_cast<int>(reader.read(2));
                gi.mixedBlock = reader.readBit();
                for (int i = 0; i < 2; ++i)
                    gi.tableSelect[i] = static_cast<int>(reader.read(5));
                for (int i = 0; i < 3; ++i)
                    gi.subblockGain[i] = static_cast<int>(reader.read(3));
                if (gi.blockType == 0)
                    return false;
                gi.region0Count = gi.blockType == 2 && !gi.mixedBlock ? 8 : 7;
                gi.region1Count = 20 - gi.region0Count;
            } else {
                for (int i = 0; i < 3; ++i)
                    gi.tableSelect[i] = static_cast<int>(reader.read(5));
                gi.region0Count = static_cast<int>(reader.read(4));
                gi.region1Count = static_cast<int>(reader.read(3));
            }
            if (!lsf)
                gi.preflag = reader.readBit();
            gi.scalefacScale = static_cast<int>(reader.read(1));
            gi.count1Table = static_cast<int>(reader.read(1));
            if (gi.bigValues > 288)
                return false;
            deriveRegions(gi, edges);
        }
    }
    return true;
}

void readScalefactorsMpeg1(BitReader& reader, GranuleInfo const& gi, int const* scfsi, int gr, Scalefactors const& previous, Scalefactors& out)
{
    int const slen1 = kSlen[gi.scalefacCompress][0];
    int const slen2 = kSlen[gi.scalefacCompress][1];
    out = Scalefactors {};
    if (gi.windowSwitching && gi.blockType == 2) {
        int firstShort = 0;
        if (gi.mixedBlock) {
            for (int sfb = 0; sfb < 8; ++sfb)
                out.longBand[sfb] = static_cast<std::uint8_t>(reader.read(slen1));
            firstShort = 3;
        }
        for (int sfb = firstShort; sfb < 12; ++sfb)
            for (int w = 0; w < 3; ++w)
                out.shortBand[sfb][w] = static_cast<std::uint8_t>(reader.read(sfb < 6 ? slen1 : slen2));
        return;
    }
    // Long blocks in four groups of bands; in granule 1 a group flagged by scfsi repeats
    // granule 0's values.
    constexpr int kGroupStart[5] = { 0, 6, 11, 16, 21 };
    for (int group = 0; group < 4; ++group) {
        bool reuse = gr == 1 && scfsi[group];
        for (int sfb = kGroupStart[group]; sfb < kGroupStart[group + 1]; ++sfb)
            out.longBand[sfb] = reuse ? previous.longBand[sfb] : static_cast<std::uint8_t>(reader.read(group < 2 ? slen1 : slen2));
    }
}

void readScalefactorsLsf(BitReader& reader, GranuleInfo& gi, bool intensityRightChannel, Scalefactors& out)
{
    out = Scalefactors {};
    int slen[4] = {};
    int partition = 0;
    int const sfc = gi.scalefacCompress;
    bool preflag = false;
    if (intensityRightChannel) {
        int const isfc = sfc >> 1;
        out.intensityScale = sfc & 1;
        if (isfc < 180) {
            slen[0] = isfc / 36;
            slen[1] = (isfc % 36) / 6;
            slen[2] = (isfc % 36) % 6;
            partition = 3;
        } else if (isfc < 244) {
            int v = isfc - 180;
            slen[0] = (v % 64) >> 4;
            slen[1] = (v % 16) >> 2;
            slen[2] = v % 4;
            partition = 4;
        } else {
            int v = isfc - 244;
            slen[0] = v / 3;
            slen[1] = v % 3;
            partition = 5;
        }
    } else if (sfc < 400) {
        slen[0] = (sfc >> 4) / 5;
        slen[1] = (sfc >> 4) % 5;
        slen[2] = (sfc % 16) >> 2;
        slen[3] = sfc % 4;
        partition = 0;
    } else if (sfc < 500) {
        int v = sfc - 400;
        slen[0] = (v >> 2) / 5;
        slen[1] = (v >> 2) % 5;
        slen[2] = v % 4;
        partition = 1;
    } else {
        int v = sfc - 500;
        slen[0] = v / 3;
        slen[1] = v % 3;
        partition = 2;
        preflag = true;
    }
    // The preflag of MPEG-2 comes from scalefac_compress, not from the side information.
    gi.preflag = preflag;

    int const blockIndex = gi.windowSwitching && gi.blockType == 2 ? (gi.mixedBlock ? 2 : 1) : 0;
    // Values in transmission order, with the width each was sent with.
    std::uint8_t values[39] = {};
    std::uint8_t widths[39] = {};
    int n = 0;
    for (int group = 0; group < 4; ++group) {
        for (int i = 0; i < kLsfBandCounts[partition][blockIndex][group] && n < 39; ++i, ++n) {
            values[n] = static_cast<std::uint8_t>(reader.read(slen[group]));
            widths[n] = static_cast<std::uint8_t>(slen[group]);
        }
    }
    auto maxOf = [](int width) { return static_cast<std::uint8_t>((1 << width) - 1); };
    if (blockIndex == 0) {
        for (int sfb = 0; sfb < 21 && sfb < n; ++sfb) {
            out.longBand[sfb] = values[sfb];
            out.longMax[sfb] = maxOf(widths[sfb]);
        }
        return;
    }
    int index = 0;
    int firstShort = 0;
    if (blockIndex == 2) {
        for (int sfb = 0; sfb < 6; ++sfb, ++index) {
            out.longBand[sfb] = values[index];
            out.longMax[sfb] = maxOf(widths[index]);
        }
        firstShort = 3;
    }
    for (int sfb = firstShort; sfb < 12 && index + 2 < 39; ++sfb) {
        for (int w = 0; w < 3; ++w, ++index)
            out.shortBand[sfb][w] = values[index];
        out.shortMax[sfb] = maxOf(widths[index - 1]);
    }
}

}
