#pragma once

#include "audio/decoder/MpegDecoder.h"
#include "core/base/Error.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>

namespace zd::audio {

// Options of a whole-file decode: the decoder codes and the resync limit of the frame finder.
struct FileDecodeOptions {
    int reduction { kReductionFull };
    int convert { kConvertAsCoded };
    int frequencyLimit { 24000 };
    int resyncLimit { 409600 };
};

// What a whole-file decode found.
struct FileDecodeSummary {
    FrameHeader firstHeader;
    StreamInfo info;
    std::int64_t frames { 0 };
    std::int64_t bytesProduced { 0 };
};

// Decodes an MPEG audio file frame by frame the way the decoding jobs find frames (past an ID3v2
// tag and a Xing/Info frame, skipping junk up to the resync limit) and hands each frame's PCM to
// `consume`. The stream ends at the end of the file or at a frame the decoder rejects. Fails when
// the file cannot be read, holds no frame, or the decoder refuses the first frame.
Result<FileDecodeSummary> decodeMpegFile(std::filesystem::path const& path, FileDecodeOptions const& options,
    std::function<Status(std::span<std::uint8_t const> pcm)> const& consume);

}
