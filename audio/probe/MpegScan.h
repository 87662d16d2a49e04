#pragma once

#include "audio/decoder/FrameHeader.h"
#include "core/base/Error.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace zd::audio {

// What one pass over the frame headers of an MPEG audio file finds. No audio is decoded.
struct MpegScan {
    FrameHeader first;       // the header of the first audio frame
    int sampleRate { 0 };    // Hz, of the first frame's version
    int samplesPerFrame { 0 };
    std::int64_t frames { 0 };
    std::int64_t kbitSum { 0 }; // the bit rates of all frames, in whole kbit/s
    bool variableBitRate { false };

    // PCM bytes at the source rate, counted as two channels of 16 bits (a single-channel
    // stream is doubled before it becomes CD audio).
    std::uint64_t pcmBytes() const { return std::uint64_t(frames) * std::uint64_t(samplesPerFrame) * 4; }
    // The average bit rate in kbit/s.
    int averageKbps() const { return int(kbitSum / (frames == 0 ? 1 : frames)); }
    // The same bytes at 44100 Hz, rounded to the nearest byte.
    std::uint64_t cdPcmBytes() const;
};

// Scans the file from `audioStart` (the end of its ID3v2 tag): skips a Xing/Info frame, finds
// the first frame within `resyncLimit` bytes, then counts every frame to the end of the file.
// At least one frame must follow another directly: scattered headers are chance, not audio.
// Errors carry the message texts: CannotOpenFile when the file cannot be opened,
// CannotAllocMemory + FileNameSuffix without memory for the frame buffer,
// FileReadErrorWhileDecoding + FileNameSuffix on a read error, when no frame is found, or when
// more than `resyncLimit` bytes in a row are no frame.
Result<MpegScan> scanMpeg(std::filesystem::path const& path, std::int64_t audioStart, int resyncLimit);

// The format description: version and layer, bit rate (with "VBR" and the average when it
// changes) and frame count, sample rate and channel mode; at most 255 bytes.
std::string mpegFormatInfo(MpegScan const& scan);

}
