#pragma once

#include "audio/decoder/FrameHeader.h"
#include "audio/frames/FrameReader.h"
#include "core/base/Error.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace zd::audio {

// A frame found at the reader's cursor: its bytes stay valid until the reader moves.
struct FoundFrame {
    std::uint8_t const* bytes { nullptr };
    std::size_t available { 0 }; // valid bytes from `bytes` on
    FrameHeader header;
    int length { 0 };  // without the padding slot, as `headerBitRate` gives it
    int bitRate { 0 }; // bit/s
    std::int64_t offset { 0 }; // file offset of the header
};

// Walks the frames of an MPEG audio stream in a `FrameReader`: refills the reader, skips every
// byte that does not start a usable frame header, and gives up after more than `resyncLimit`
// skipped bytes in a row (the MP3DecoderWatchDog setting).
class FrameFinder {
public:
    FrameFinder(FrameReader& reader, int resyncLimit);

    // The next frame at or after the cursor, leaving the cursor on it; nothing at the end of the
    // stream (no bytes left, or a frame that the end of the file cuts short). An error on a read
    // failure or when more than the resync limit of bytes had to be skipped.
    Result<std::optional<FoundFrame>> next();

    // Moves past the frame under the cursor by `bytes` and starts a new run of skipped bytes.
    void consume(std::size_t bytes);
    // Skips one byte of the frame under the cursor (a frame the caller rejects).
    void skipByte();

    std::int64_t skippedInRow() const { return m_skipped; }

private:
    FrameReader& m_reader;
    std::int64_t m_resyncLimit;
    std::int64_t m_skipped { 0 };
};

}
