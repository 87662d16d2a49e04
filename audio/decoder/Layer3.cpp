#include "audio/decoder/Layer3.h"

#include <algorithm>
#include <cstring>

namespace zd::audio::mp3 {

namespace {

// Keeps the end of the main data as the reservoir for the next frames.
void keepReservoir(Layer3State& l3, int totalBytes)
{
    int const keep = std::min(totalBytes, kReservoirBytes);
    std::memmove(l3.mainData, l3.mainData + totalBytes - keep, static_cast<std::size_t>(keep));
    l3.reservoirBytes = keep;
}

}

bool decodeLayer3(DecoderState& state, FrameHeader const& header, int frameLength, PcmSink& sink)
{
    Layer3State& l3 = state.layer3;
    int const channels = header.channels();
    bool const lsf = state.lsf;
    int const headerBytes = 4 + (header.hasCrc() ? 2 : 0);
    int const sideBytes = sideInfoBytes(lsf, channels);
    int const mainBytes = frameLength - headerBytes - sideBytes;
    if (mainBytes < 0)
        return false;
    BandEdges const& edges = bandEdges(header.versionCode(), header.sampleRateIndex);

    SideInfo side;
    BitReader sideReader(state.frame + headerBytes, static_cast<std::size_t>(sideBytes));
    if (!readSideInfo(sideReader, lsf, channels, edges, side))
        return false;

    // Append this frame's main data to the reservoir. When main_data_begin reaches back further
    // than the reservoir holds (the first frames after a cut or a seek), the frame's audio is
    // missing: its granules decode as silence, and its bytes still join the reservoir.
    int const reservoir = l3.reservoirBytes;
    std::memcpy(l3.mainData + reservoir, state.frame + headerBytes + sideBytes, static_cast<std::size_t>(mainBytes));
    int const totalBytes = reservoir + mainBytes;
    std::memset(l3.mainData + totalBytes, 0, kBufferPadding);
    bool const complete = side.mainDataBegin <= reservoir;
    std::size_t const totalBits = static_cast<std::size_t>(totalBytes) * 8;
    std::size_t bit = complete ? static_cast<std::size_t>(reservoir - side.mainDataBegin) * 8 : 0;

    int const granules = lsf ? 1 : 2;
    if (complete) {
        std::size_t needed = bit;
        for (int gr = 0; gr < granules; ++gr)
            for (int ch = 0; ch < channels; ++ch)
                needed += static_cast<std::size_t>(side.granule[gr][ch].part23Length);
        if (needed > totalBits) {
            keepReservoir(l3, totalBytes);
            return false;
        }
    }

    BitReader reader(l3.mainData, static_cast<std::size_t>(totalBytes));
    Scalefactors scalefactors[2][2];
    alignas(32) float xr[2][576];
    for (int gr = 0; gr < granules; ++gr) {
        int counts[2] = { 0, 0 };
        for (int ch = 0; ch < channels; ++ch) {
            GranuleInfo& gi = side.granule[gr][ch];
            Scalefactors& sf = scalefactors[gr][ch];
            if (!complete) {
                sf = Scalefactors {};
                std::fill(xr[ch], xr[ch] + 576, 0.0f);
                continue;
            }
            reader.seek(bit);
            std::size_t const end = bit + static_cast<std::size_t>(gi.part23Length);
            if (lsf)
                readScalefactorsLsf(reader, gi, ch == 1 && header.mode == kModeJointStereo && (header.modeExtension & 1), sf);
            else
                readScalefactorsMpeg1(reader, gi, side.scfsi[ch], gr, scalefactors[0][ch], sf);
            int count = 0;
            if (reader.position() <= end) {
                LineGains gains;
                lineGains(gi, sf, edges, gains);
                count = decodeSpectrum(l3.mainData, reader.position(), end, gi, gains, xr[ch]);
            } else {
                std::fill(xr[ch], xr[ch] + 576, 0.0f);
            }
            counts[ch] = count;
            bit = end;
        }
        if (channels == 2 && header.mode == kModeJointStereo && complete)
            processStereo(xr, counts, side.granule[gr][0], scalefactors[gr][1], edges, header, lsf);

        // Mixing or picking one channel happens on the subband samples (PcmOutput), so both
        // channels are transformed here.
        for (int ch = 0; ch < channels; ++ch)
            hybridSynthesis(xr[ch], counts[ch], side.granule[gr][ch], edges, l3.overlap[ch], state.subbands, state.subbandSamples[ch]);
        synthesizeSlots(state, 0, 18, sink);
    }
    keepReservoir(l3, totalBytes);
    return true;
}

}
