#include "audio/frames/FrameReader.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace zd::audio {

FrameReader::FrameReader(InputFile& file, std::unique_ptr<std::uint8_t[]> buffer)
    : m_file(&file)
    , m_buffer(std::move(buffer))
    , m_bufferOffset(file.position())
{
}

Result<FrameReader> FrameReader::create(InputFile& file)
{
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[kBufferBytes]);
    if (!buffer)
        return Error::io("cannot allocate the frame buffer");
    return FrameReader(file, std::move(buffer));
}

Status FrameReader::refillBelow(std::size_t threshold)
{
    std::size_t remaining = available();
    if (remaining >= threshold || m_endOfFile)
        return {};
    if (m_cursor > 0) {
        std::memmove(m_buffer.get(), m_buffer.get() + m_cursor, remaining);
        m_bufferOffset += static_cast<std::int64_t>(m_cursor);
        m_cursor = 0;
        m_valid = remaining;
    }
    while (m_valid < kBufferBytes) {
        auto got = m_file->read(m_buffer.get() + m_valid, kBufferBytes - m_valid);
        if (!got)
            return got.error();
        if (*got == 0) {
            m_endOfFile = true;
            break;
        }
        m_valid += *got;
    }
    return {};
}

void FrameReader::advance(std::size_t count)
{
    m_cursor += std::min(count, available());
}

}
