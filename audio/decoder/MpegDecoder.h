#pragma once

#include "audio/decoder/FrameHeader.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace zd::audio {

namespace mp3 {
struct DecoderState;
}

// What a decoder produces per frame, filled by `MpegDecoder::decoderInfo`.
struct StreamInfo {
    std::int32_t channels { 0 };   // output channels: 1 or 2
    std::int32_t outValues { 0 };  // output values per frame: samples per frame (after reduction) x channels
    std::int32_t sampleRate { 0 }; // output rate in Hz: the stream's rate shifted right by the reduction code
    std::int32_t bits { 0 };       // 16, or 8 for 8-bit output
    std::int32_t frameBytes { 0 }; // the frame length given to decoderInit
    std::int32_t type { 0 };       // always 0
};

// The outcome of one decodeFrame call. A consumed count below 1 means that the frame cannot be
// decoded; the caller then treats the stream as ended.
struct DecodeResult {
    std::int32_t consumed { 0 }; // input bytes, the padding slot included
    std::int32_t produced { 0 }; // output bytes
};

// Decoder codes, as the decoding jobs pass them.
inline constexpr int kReductionFull = 0;
inline constexpr int kReductionHalf = 1;
inline constexpr int kReductionQuarter = 2;
inline constexpr int kConvertAsCoded = 0;
inline constexpr int kConvertMix = 1;
inline constexpr int kConvertLeft = 2;
inline constexpr int kConvertRight = 3;
inline constexpr int kConvertEightBit = 8; // flag (bit 3)

// An MPEG audio decoder for MPEG-1, MPEG-2 and MPEG-2.5, Layers I, II and III (ISO/IEC 11172-3,
// ISO/IEC 13818-3): one frame per call into 16-bit (or 8-bit) PCM. One instance decodes one stream
// at a time and keeps its state between frames (bit reservoir, overlap and filter history);
// instances share nothing but constant tables, so two may run on two threads at once.
class MpegDecoder {
public:
    MpegDecoder();
    ~MpegDecoder();
    MpegDecoder(MpegDecoder const&) = delete;
    MpegDecoder& operator=(MpegDecoder const&) = delete;

    // Prepares for the stream whose first frame has `header` and the length `frameLength` (as
    // parseHeader gives it) and resets all state. Returns 1 on success, 0 when the header cannot be
    // decoded (unknown layer, sample-rate index 3, reserved version, an MPEG-1 Layer II bit rate
    // and mode combination the standard forbids). The reduction code is clamped to 0..2, a
    // frequency limit below 1000 Hz counts as 1000; the transform code is accepted and ignored.
    int decoderInit(FrameHeader const& header, int frameLength, int reduction, int transform, int convert, int frequencyLimit);

    // The output format after a successful decoderInit.
    void decoderInfo(StreamInfo& info) const;

    // Decodes the frame at `frame` (`available` bytes readable from there) and writes outValues
    // values to `output` (int16 for 16-bit output, uint8 for 8-bit). The consumed count is the
    // frame's whole length with its padding slot; it is 0 when the frame cannot be decoded: no
    // usable header, fewer bytes than the frame, or side information that breaks the standard's
    // rules. A frame of another layer, version, rate or channel count than the stream's is
    // replaced by silence of one frame's length.
    DecodeResult decodeFrame(std::uint8_t const* frame, std::size_t available, void* output);

private:
    std::unique_ptr<mp3::DecoderState> m_state;
};

}
