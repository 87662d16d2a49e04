#pragma once

#include "audio/decoder/BitReader.h"
#include "audio/decoder/DecoderState.h"
#include "audio/decoder/PcmOutput.h"

#include <cstdint>

namespace zd::audio::mp3 {

// Side information of one granule of one channel (ISO/IEC 11172-3 2.4.1.7, 13818-3 2.4.1.7).
struct GranuleInfo {
    int part23Length { 0 };
    int bigValues { 0 };
    int globalGain { 0 };
    int scalefacCompress { 0 };
    bool windowSwitching { false };
    int blockType { 0 };
    bool mixedBlock { false };
    int tableSelect[3] {};
    int subblockGain[3] {};
    int region0Count { 0 };
    int region1Count { 0 };
    bool preflag { false };
    int scalefacScale { 0 };
    int count1Table { 0 };
    // Derived: the first spectral line of regions 1 and 2 of the big values.
    int region1Start { 0 };
    int region2Start { 0 };
};

struct SideInfo {
    int mainDataBegin { 0 };
    int scfsi[2][4] {};
    GranuleInfo granule[2][2]; // [granule][channel]
};

// Scale factors of one granule and channel; for MPEG-2 intensity stereo also the largest value
// each band's field can hold (its illegal intensity position).
struct Scalefactors {
    std::uint8_t longBand[22] {};
    std::uint8_t shortBand[13][3] {};
    std::uint8_t longMax[22] {};
    std::uint8_t shortMax[13] {};
    int intensityScale { 0 };
};

// Scale-factor band edges (in spectral lines) of one sample rate.
struct BandEdges {
    std::int16_t longEdge[23];
    std::int16_t shortEdge[14];
};
BandEdges const& bandEdges(int versionCode, int sampleRateIndex);
extern std::uint8_t const kPretab[22];

// Bytes of side information: 17 or 32 for MPEG-1, 9 or 17 for MPEG-2 and 2.5.
int sideInfoBytes(bool lsf, int channels);

// Reads the side information; false when it breaks the standard's rules (block type 0 with window
// switching, more than 288 big values).
bool readSideInfo(BitReader& reader, bool lsf, int channels, BandEdges const& edges, SideInfo& info);

// Reads the scale factors of granule `gr` and channel `ch` (MPEG-1, with scfsi reuse of
// granule 0's values in `previous`) or of MPEG-2 / 2.5 (13818-3 2.4.3.2).
void readScalefactorsMpeg1(BitReader& reader, GranuleInfo const& gi, int const* scfsi, int gr, Scalefactors const& previous, Scalefactors& out);
void readScalefactorsLsf(BitReader& reader, GranuleInfo& gi, bool intensityRightChannel, Scalefactors& out);

// The largest magnitude Huffman decoding can give: 15 plus 13 linbits.
inline constexpr int kMaxHuffmanMagnitude = 15 + 8191;

// |i|^(4/3) for i = 0..kMaxHuffmanMagnitude.
float const* power43Table();

// The requantization gains of one granule's lines in the order the Huffman code sends them:
// segment i covers the lines from end[i - 1] (0 for the first) to end[i].
struct LineGains {
    std::int16_t end[40];
    float gain[40];
    int count { 0 };
};

// The gain of each scale-factor band (ISO/IEC 11172-3 2.4.3.4.7.1) from the global gain, the
// subblock gains and the scale factors; for short blocks band by band and window by window.
void lineGains(GranuleInfo const& gi, Scalefactors const& sf, BandEdges const& edges, LineGains& out);

// Decodes the Huffman-coded spectral values of `data` from bit `bit` up to bit `endBit` and
// requantizes them into `xr` (576 lines; the lines after the last decoded one are zero). Returns
// how many lines may be non-zero. An overrun of the granule's bits stops the decoding and drops
// the value that overran, as the standard's count1 rule does. `data` must be followed by
// kBufferPadding readable bytes past the granule's end.
int decodeSpectrum(std::uint8_t const* data, std::size_t bit, std::size_t endBit, GranuleInfo const& gi, LineGains const& gains, float* xr);

// Joint stereo (2.4.3.4.9, 13818-3 for intensity): turns the two channels' lines in place into
// left and right. `counts` are updated to the lines that may be non-zero.
void processStereo(float (*xr)[576], int* counts, GranuleInfo const& gi, Scalefactors const& rightSf, BandEdges const& edges, FrameHeader const& header, bool lsf);

// Reorders short-block lines, reduces aliasing, runs the IMDCT with overlap-add (`overlap` as
// Layer3State keeps it for one channel) and frequency inversion into slots 0..17 of the rows of
// subbands 0..subbands-1.
void hybridSynthesis(float* xr, int count, GranuleInfo const& gi, BandEdges const& edges, float (*overlap)[18][4], int subbands, SubbandRows rows);

// Decodes one Layer III frame (already copied into state.frame, `frameLength` bytes with its
// padding slot) and writes its PCM. False when the frame cannot be decoded.
bool decodeLayer3(DecoderState& state, FrameHeader const& header, int frameLength, PcmSink& sink);

}
