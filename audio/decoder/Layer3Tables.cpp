/*
 * Holds the Layer III constants that depend on version and sample rate: the scale-factor band
 * edges, the pretab and the side-information size. bandEdges picks one of seven edge sets from a
 * version code and sample-rate index. lineGains and processStereo walk the long and short edges of
 * that set.
 */
#include "audio/decoder/Layer3.h"

namespace zd::audio::mp3 {

namespace {

// Scale-factor bands of ISO/IEC 11172-3 Table B.8 (MPEG-1) and ISO/IEC 13818-3 Table B.2
// (MPEG-2); MPEG-2.5 uses the 16 kHz bands at 11.025 and 12 kHz and its own at 8 kHz.
constexpr BandEdges kEdges[] = {
    { { 0, 4, 8, 12, 16, 20, 24, 30, 36, 44, 52, 62, 74, 90, 110, 134, 162, 196, 238, 288, 342, 418, 576 },
        { 0, 4, 8, 12, 16, 22, 30, 40, 52, 66, 84, 106, 136, 192 } }, // 44.1 kHz
    { { 0, 4, 8, 12, 16, 20, 24, 30, 36, 42, 50, 60, 72, 88, 106, 128, 156, 190, 230, 276, 330, 384, 576 },
        { 0, 4, 8, 12, 16, 22, 28, 38, 50, 64, 80, 100, 126, 192 } }, // 48 kHz
    { { 0, 4, 8, 12, 16, 20, 24, 30, 36, 44, 54, 66, 82, 102, 126, 156, 194, 240, 296, 364, 448, 550, 576 },
        { 0, 4, 8, 12, 16, 22, 30, 42, 58, 78, 104, 138, 180, 192 } }, // 32 kHz
    { { 0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576 },
        { 0, 4, 8, 12, 18, 24, 32, 42, 56, 74, 100, 132, 174, 192 } }, // 22.05 kHz
    { { 0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 114, 136, 162, 194, 232, 278, 332, 394, 464, 540, 576 },
        { 0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 136, 180, 192 } }, // 24 kHz
    { { 0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576 },
        { 0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 134, 174, 192 } }, // 16 kHz
    { { 0, 12, 24, 36, 48, 60, 72, 88, 108, 132, 160, 192, 232, 280, 336, 400, 476, 566, 568, 570, 572, 574, 576 },
        { 0, 8, 16, 24, 36, 52, 72, 96, 124, 160, 162, 164, 166, 192 } }, // 8 kHz (MPEG-2.5)
};

}

// One entry per long band 0..21, added to that band's scale factor when preflag is set.
std::uint8_t const kPretab[22] = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 3, 3, 3, 2, 0 };

BandEdges const& bandEdges(int versionCode, int sampleRateIndex)
{
    // An index outside 0..2, such as the reserved 3, falls back to 0 so the lookup stays inside
    // the table.
    int index = sampleRateIndex < 0 || sampleRateIndex > 2 ? 0 : sampleRateIndex;
    if (versionCode == kVersionMpeg1)
        return kEdges[index];
    // MPEG-2 uses rows 3 to 5, for 22.05, 24 and 16 kHz.
    if (versionCode == kVersionMpeg2)
        return kEdges[3 + index];
    // Any other version code uses row 5 (16 kHz) for indexes 0 and 1, and row 6 for index 2 (8
    // kHz).
    return index == 2 ? kEdges[6] : kEdges[5];
}

int sideInfoBytes(bool lsf, int channels)
{
    // Low-sampling-frequency frames carry one granule, so their side information is about half the
    // MPEG-1 size.
    if (lsf)
        return channels == 1 ? 9 : 17;
    return channels == 1 ? 17 : 32;
}

}
