#pragma once

#include "audio/frames/InputFile.h"
#include "core/base/Error.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace zd::audio {

// A read buffer of 60000 bytes over an open file, with a cursor and the count of valid bytes from
// the cursor on. Frames are found and decoded in place at the cursor. One reader belongs to one
// job and is never shared between threads.
class FrameReader {
public:
    static constexpr std::size_t kBufferBytes = 60000;
    // A refill happens only when fewer than this many bytes remain after the cursor, so a whole
    // frame (at most 2881 bytes with its padding) is always in the buffer while bytes last.
    static constexpr std::size_t kRefillBelow = 2500;

    // Allocates the buffer for reading `file` from its current position; an error when memory
    // is short. The file must outlive the reader.
    static Result<FrameReader> create(InputFile& file);

    // When fewer than `kRefillBelow` bytes remain: moves them to the buffer start and reads the
    // file to fill the buffer. The end of the file simply adds nothing; a read error fails.
    Status refill() { return refillBelow(kRefillBelow); }
    // The same with another threshold, for a frame longer than 2500 bytes (MPEG-2 and 2.5
    // Layer II at 8 kHz take up to 2881).
    Status refillBelow(std::size_t threshold);

    std::uint8_t const* cursor() const { return m_buffer.get() + m_cursor; }
    std::size_t available() const { return m_valid - m_cursor; }
    // Moves the cursor forward by `count` bytes, at most to the end of the valid bytes.
    void advance(std::size_t count);
    // The file offset of the byte under the cursor.
    std::int64_t cursorOffset() const { return m_bufferOffset + static_cast<std::int64_t>(m_cursor); }
    bool reachedEndOfFile() const { return m_endOfFile; }

private:
    FrameReader(InputFile& file, std::unique_ptr<std::uint8_t[]> buffer);

    InputFile* m_file;
    std::unique_ptr<std::uint8_t[]> m_buffer;
    std::size_t m_cursor { 0 };
    std::size_t m_valid { 0 };
    std::int64_t m_bufferOffset { 0 }; // file offset of the buffer's first byte
    bool m_endOfFile { false };
};

}
