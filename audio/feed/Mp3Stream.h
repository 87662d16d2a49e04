#pragma once

#include "audio/decoder/MpegFrameStream.h"
#include "core/base/Error.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace zd::audio {

// Who decodes: the messages of a few failures differ between the burn side and the player.
enum class DecodeJob { Burn, Scan, Player };

// An MPEG audio file being decoded frame by frame into a PCM buffer that holds more than one
// second of output at the stream's own rate and channel count.
class Mp3Stream {
public:
    // Opens the file at its first audio frame and prepares the decoder from that frame.
    // Failures carry the message of the job: 104 (cannot open), 105 (memory), 106 (no frame, a
    // read error; 108 for the player when no frame header is found), 108 (decoder).
    Status open(std::filesystem::path const& path, int resyncLimit, DecodeJob job);

    StreamInfo const& info() const { return m_info; }
    // Bytes of one second of decoded output: rate × channels × 2.
    std::size_t secondBytes() const { return static_cast<std::size_t>(m_info.sampleRate) * static_cast<std::size_t>(m_info.channels) * 2; }

    enum class Step { Decoded, Ended };
    // Decodes the next frame onto the end of the buffer. Ended when the file has no further
    // frame or a frame cannot be decoded (the audio so far stands).
    Result<Step> decodeNext();
    // Moves past the next frame without decoding it; false at the end of the stream.
    Result<bool> skipNext();

    // The decoded bytes waiting in the buffer.
    std::int16_t const* samples() const { return m_pcm.data(); }
    std::size_t fill() const { return m_fill; }
    // Drops the first `bytes` bytes of the buffer, keeping the rest at its start.
    void consume(std::size_t bytes);

private:
    Result<std::optional<FoundFrame>> nextFrame();

    DecodeJob m_job { DecodeJob::Burn };
    std::filesystem::path m_path;
    MpegFrameStream m_stream;
    StreamInfo m_info;
    std::vector<std::int16_t> m_pcm;
    std::size_t m_fill { 0 }; // bytes
};

}
