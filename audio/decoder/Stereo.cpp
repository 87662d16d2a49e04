#include "audio/decoder/Layer3.h"

#include <algorithm>
#include <cmath>

namespace zd::audio::mp3 {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct StereoTables {
    // MPEG-1: is_ratio = tan(is_pos pi / 12); left = x ratio / (1 + ratio), right = x / (1 + ratio).
    float mpeg1Left[7];
    float mpeg1Right[7];
    // MPEG-2: the weaker channel gets io^((is_pos + 1) / 2) or io^(is_pos / 2), io = 2^-(1/4) or
    // 2^-(1/2) by intensity_scale (13818-3 2.4.3.2).
    float lsfLeft[2][64];
    float lsfRight[2][64];

    StereoTables()
    {
        for (int i = 0; i < 7; ++i) {
            double ratio = std::tan(i * kPi / 12.0);
            if (i == 6) {
                mpeg1Left[i] = 1.0f;
                mpeg1Right[i] = 0.0f;
            } else {
                mpeg1Left[i] = static_cast<float>(ratio / (1.0 + ratio));
                mpeg1Right[i] = static_cast<float>(1.0 / (1.0 + ratio));
            }
        }
        for (int scale = 0; scale < 2; ++scale) {
            double io = scale == 0 ? std::pow(2.0, -0.25) : std::pow(2.0, -0.5);
            for (int pos = 0; pos < 64; ++pos) {
                double left = 1.0;
                double right = 1.0;
                if (pos & 1)
                    left = std::pow(io, (pos + 1) / 2);
                else if (pos > 0)
                    right = std::pow(io, pos / 2);
                lsfLeft[scale][pos] = static_cast<float>(left);
                lsfRight[scale][pos] = static_cast<float>(right);
            }
        }
    }
};

StereoTables const& tables()
{
    static StereoTables const instance;
    return instance;
}

void midSide(float* left, float* right, int from, int to)
{
    constexpr float kInvSqrt2 = 0.70710678118654752f;
    for (int i = from; i < to; ++i) {
        float m = left[i];
        float s = right[i];
        left[i] = (m + s) * kInvSqrt2;
        right[i] = (m - s) * kInvSqrt2;
    }
}

// Applies intensity position `pos` to lines [from, to): the right channel is rebuilt from the
// left. Returns false when the position is the illegal one, so the caller falls back to
// mid/side or plain stereo for the band.
bool intensity(float* left, float* right, int from, int to, int pos, int maxPos, Scalefactors const& sf, bool lsf)
{
    StereoTables const& t = tables();
    float kl;
    float kr;
    if (lsf) {
        if (pos >= maxPos)
            return false;
        kl = t.lsfLeft[sf.intensityScale][pos & 63];
        kr = t.lsfRight[sf.intensityScale][pos & 63];
    } else {
        if (pos >= 7)
            return false;
        kl = t.mpeg1Left[pos];
        kr = t.mpeg1Right[pos];
    }
    for (int i = from; i < to; ++i) {
        float x = left[i];
        left[i] = x * kl;
        right[i] = x * kr;
    }
    return true;
}

int lastNonZero(float const* x, int from, int to)
{
    for (int i = to - 1; i >= from; --i)
        if (x[i] != 0.0f)
            return i;
    return -1;
}

}

void processStereo(float (*xr)[576], int* counts, GranuleInfo const& gi, Scalefactors const& rightSf, BandEdges const& edges, FrameHeader const& header, bool lsf)
{
    float* left = xr[0];
    float* right = xr[1];
    bool const ms = header.mode == kModeJointStereo && (header.modeExtension & 2);
    bool const is = header.mode == kModeJointStereo && (header.modeExtension & 1);
    int const count = std::max(counts[0], counts[1]);
    counts[0] = counts[1] = count;
    if (!is) {
        if (ms)
            midSide(left, right, 0, count);
        return;
    }
    // Lines that the intensity bands rebuild count as possibly non-zero up to the end.
    counts[0] = counts[1] = 576;
    auto plain = [&](int from, int to) {
        if (ms)
            midSide(left, right, from, std::min(to, count));
    };

    bool const shortBlocks = gi.windowSwitching && gi.blockType == 2;
    int const rightLast = lastNonZero(right, 0, 576);

    if (!shortBlocks || gi.mixedBlock) {
        // Long bands: intensity from the band above the right channel's last non-zero line. In a
        // mixed block the long part takes intensity only when no short window has values.
        int const longEnd = shortBlocks ? 36 : 576;
        int firstIs = 0;
        while (firstIs < 22 && edges.longEdge[firstIs] <= rightLast)
            ++firstIs;
        if (shortBlocks && rightLast >= 36)
            firstIs = 22;
        for (int sfb = 0; sfb < 22 && edges.longEdge[sfb] < longEnd; ++sfb) {
            int const from = edges.longEdge[sfb];
            int const to = std::min<int>(edges.longEdge[sfb + 1], longEnd);
            // Band 21 has no scale factor of its own and takes band 20's position.
            int const band = std::min(sfb, 20);
            if (sfb < firstIs || !intensity(left, right, from, to, rightSf.longBand[band], rightSf.longMax[band], rightSf, lsf))
                plain(from, to);
        }
        if (!shortBlocks)
            return;
    }

    int firstShortBand = 0;
    if (gi.mixedBlock)
        while (firstShortBand < 13 && edges.shortEdge[firstShortBand] * 3 < 36)
            ++firstShortBand;
    for (int w = 0; w < 3; ++w) {
        // The right channel's last non-zero band in this window.
        int lastBand = -1;
        for (int sfb = firstShortBand; sfb < 13; ++sfb) {
            int width = edges.shortEdge[sfb + 1] - edges.shortEdge[sfb];
            int from = edges.shortEdge[sfb] * 3 + w * width;
            if (lastNonZero(right, from, from + width) >= 0)
                lastBand = sfb;
        }
        for (int sfb = firstShortBand; sfb < 13; ++sfb) {
            int width = edges.shortEdge[sfb + 1] - edges.shortEdge[sfb];
            int from = edges.shortEdge[sfb] * 3 + w * width;
            int const band = std::min(sfb, 11);
            if (sfb <= lastBand || !intensity(left, right, from, from + width, rightSf.shortBand[band][w], rightSf.shortMax[band], rightSf, lsf))
                plain(from, from + width);
        }
    }
}

}
