#include "audio/decoder/MpegDecoder.h"

#include "audio/decoder/BitReader.h"
#include "audio/decoder/DecoderState.h"
#include "audio/decoder/Huffman.h"
#include "audio/decoder/Layer12.h"
#include "audio/decoder/Layer3.h"
#include "audio/decoder/MpegTables.h"
#include "audio/decoder/PcmOutput.h"

#include <algorithm>
#include <cstring>

namespace zd::audio {

namespace {

// ISO/IEC 11172-3 2.4.2.3: MPEG-1 Layer II allows neither 224 to 384 kbit/s for a single channel
// nor 32, 48, 56 and 80 kbit/s for two channels.
bool forbiddenLayer2Combination(FrameHeader const& header)
{
    if (header.layerCode != kLayerII || header.id != 1 || header.bitRateIndex == 0)
        return false;
    int const kbps = bitRateKbps(header.id, header.layerCode, header.bitRateIndex);
    if (header.mode == kModeSingleChannel)
        return kbps >= 224;
    return kbps == 32 || kbps == 48 || kbps == 56 || kbps == 80;
}

bool sameStream(FrameHeader const& a, FrameHeader const& b)
{
    return a.layerCode == b.layerCode && a.versionCode() == b.versionCode() && a.sampleRateIndex == b.sampleRateIndex;
}

}

MpegDecoder::MpegDecoder()
    : m_state(std::make_unique<mp3::DecoderState>())
{
}

MpegDecoder::~MpegDecoder() = default;

int MpegDecoder::decoderInit(FrameHeader const& header, int frameLength, int reduction, int transform, int convert, int frequencyLimit)
{
    (void)transform;
    auto& s = *m_state;
    s.ready = false;
    int const rate = header.sampleRate();
    if (header.layerCode < kLayerIII || header.layerCode > kLayerI || rate <= 0 || header.versionCode() == kVersionReserved
        || header.bitRateIndex == 15 || frameLength <= 0 || forbiddenLayer2Combination(header))
        return 0;

    s.header = header;
    s.layer = 4 - header.layerCode;
    s.lsf = header.id == 0;
    s.sampleRate = rate;
    s.streamChannels = header.channels();
    s.frameChannels = s.streamChannels;
    s.reduction = std::clamp(reduction, 0, 2);
    s.channelMode = s.streamChannels == 2 ? (convert & 3) : 0;
    s.eightBit = (convert & kConvertEightBit) != 0;
    s.outChannels = s.streamChannels == 2 && s.channelMode == 0 ? 2 : 1;
    s.frameBytes = frameLength;
    s.samples = header.samples();
    s.outValues = (s.samples >> s.reduction) * s.outChannels;

    // Subbands synthesized: those below the frequency limit, at most 32 >> reduction. At full
    // rate all 32 are produced: the top subband carries audio (3.875-4 kHz of an 8 kHz stream,
    // 7.75-8 kHz at 16 kHz), and leaving it out puts some streams far outside the accuracy the
    // standard's conformance test asks for. The reduced banks keep one fewer above 8.
    int const limit = std::max(frequencyLimit, 1000);
    int subbands = static_cast<int>((static_cast<long long>(rate) / 2 + static_cast<long long>(limit) * 64) / rate);
    subbands = std::min(subbands, 32 >> s.reduction);
    if (s.reduction != 0 && subbands > 8)
        --subbands;
    s.subbands = subbands;

    for (auto& filter : s.synthesis)
        filter.reset();
    s.layer3 = mp3::Layer3State {};
    std::memset(s.subbandSamples, 0, sizeof s.subbandSamples);
    // Build the constant tables now rather than inside the first frame.
    mp3::huffmanDecoders();
    s.ready = true;
    return 1;
}

void MpegDecoder::decoderInfo(StreamInfo& info) const
{
    auto const& s = *m_state;
    info.channels = s.outChannels;
    info.outValues = s.outValues;
    info.sampleRate = s.sampleRate >> s.reduction;
    info.bits = s.eightBit ? 8 : 16;
    info.frameBytes = s.frameBytes;
    info.type = 0;
}

DecodeResult MpegDecoder::decodeFrame(std::uint8_t const* frame, std::size_t available, void* output)
{
    auto& s = *m_state;
    DecodeResult result;
    if (!s.ready || !frame || !output)
        return result;
    FrameHeader header;
    int bitRate = 0;
    // A free-format frame has the stream's length (its padding aside); others carry their own.
    int length = 0;
    if (available >= 4 && isSyncCandidate(frame, available) && (frame[2] >> 4) == 0) {
        parseHeader(frame, 4, header);
        if (header.layerCode != 0 && header.sampleRate() > 0 && header.versionCode() != kVersionReserved) {
            length = s.frameBytes;
            bitRate = static_cast<int>(static_cast<long long>(length) * header.sampleRate() / (header.layerCode == kLayerI ? 48 : (header.layerCode == kLayerIII && header.id == 0 ? 72 : 144)));
        }
    } else {
        length = headerBitRate(frame, std::min<std::size_t>(available, 4), header, bitRate);
    }
    if (length <= 0)
        return result;
    int const fullLength = fullFrameLength(header, length);
    if (fullLength > mp3::kMaxFrameBytes || static_cast<std::size_t>(fullLength) > available)
        return result;

    mp3::PcmSink sink { output, 0 };
    int const bytesPerValue = s.eightBit ? 1 : 2;
    if (!sameStream(header, s.header)) {
        // Not a frame of this stream (a false sync in damaged data, or a stream that changes
        // layer or rate): one frame of silence keeps the timing. A change of channel mode is
        // decoded and fitted to the stream's output channels.
        mp3::writeSilence(s, s.outValues, sink);
        return { fullLength, s.outValues * bytesPerValue };
    }
    if (forbiddenLayer2Combination(header))
        return result;

    s.frameChannels = header.channels();
    std::memcpy(s.frame, frame, static_cast<std::size_t>(fullLength));
    std::memset(s.frame + fullLength, 0, mp3::kBufferPadding);
    int const headerBytes = 4 + (header.hasCrc() ? 2 : 0);
    mp3::BitReader reader(s.frame + headerBytes, static_cast<std::size_t>(std::max(fullLength - headerBytes, 0)));

    bool ok = false;
    switch (s.layer) {
    case 1:
        ok = mp3::decodeLayer1(s, reader, header);
        if (ok)
            mp3::synthesizeSlots(s, 0, 12, sink);
        break;
    case 2:
        ok = mp3::decodeLayer2(s, reader, header, bitRate / 1000);
        if (ok)
            mp3::synthesizeSlots(s, 0, 36, sink);
        break;
    default:
        ok = mp3::decodeLayer3(s, header, fullLength, sink);
        break;
    }
    if (!ok)
        return {};
    return { fullLength, sink.written * bytesPerValue };
}

}
