#pragma once

#include "audio/decoder/MpegTables.h"

#include <cstddef>
#include <cstdint>

namespace zd::audio {

// The fields of a 4-byte MPEG audio frame header (ISO/IEC 11172-3 2.4.1.3), each as a plain
// integer, as `parseHeader` fills them.
struct FrameHeader {
    int syncKind { 0 };        // 1: twelve one-bits (MPEG-1 or 2); 2: eleven one-bits and a zero (MPEG-2.5)
    int id { 0 };              // 1 = MPEG-1, 0 = MPEG-2 or MPEG-2.5
    int layerCode { 0 };       // 3 = Layer I, 2 = Layer II, 1 = Layer III, 0 = invalid
    int protection { 0 };      // the protection bit as coded: 0 means a CRC follows the header
    int bitRateIndex { 0 };
    int sampleRateIndex { 0 };
    int padding { 0 };
    int privateBit { 0 };
    int mode { 0 };            // 0 stereo, 1 joint stereo, 2 dual channel, 3 single channel
    int modeExtension { 0 };
    int copyright { 0 };
    int original { 0 };
    int emphasis { 0 };

    // Byte 1 bits 4..3: 3 = MPEG-1, 2 = MPEG-2, 0 = MPEG-2.5, 1 = reserved.
    int versionCode() const { return (syncKind == 1 ? 2 : 0) + id; }
    int channels() const { return mode == 3 ? 1 : 2; }
    bool hasCrc() const { return protection == 0; }
    bool isFreeFormat() const { return bitRateIndex == 0; }
    // Sample rate in Hz of the header's version and index (0 when invalid).
    int sampleRate() const;
    // Samples per channel in one frame of this layer and version.
    int samples() const;
};

// True when the two bytes at `bytes` can start a frame: 0xFF and a byte whose upper four bits
// are 0xF or 0xE.
inline bool isSyncCandidate(std::uint8_t const* bytes, std::size_t available)
{
    return available >= 2 && bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0;
}

// Parses the header at `bytes` (with `available` bytes from there on) into `header` and returns
// the frame length in bytes WITHOUT the padding slot, or 0 when the bytes are no usable header
// (no sync, layer code 0, reserved version, sample-rate index 3, bit-rate index 15). For free
// format (bit-rate index 0) the length is found by searching the following bytes for the next
// header of the same stream; 0 when none follows.
int parseHeader(std::uint8_t const* bytes, std::size_t available, FrameHeader& header);

// `parseHeader`, and the frame's bit rate in bit/s into `bitRate` (for free format the rate the
// found length implies); `bitRate` is 0 when the header is unusable.
int headerBitRate(std::uint8_t const* bytes, std::size_t available, FrameHeader& header, int& bitRate);

// The length of a frame of this header with its padding slot, from the length `parseHeader`
// returned.
inline int fullFrameLength(FrameHeader const& header, int lengthWithoutPadding)
{
    return lengthWithoutPadding + header.padding * paddingSlotBytes(header.layerCode);
}

}
