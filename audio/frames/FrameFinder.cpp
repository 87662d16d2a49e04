#include "audio/frames/FrameFinder.h"

#include <string>

namespace zd::audio {

FrameFinder::FrameFinder(FrameReader& reader, int resyncLimit)
    : m_reader(reader)
    , m_resyncLimit(resyncLimit)
{
}

Result<std::optional<FoundFrame>> FrameFinder::next()
{
    for (;;) {
        if (m_skipped > m_resyncLimit)
            return Error::format("no MPEG audio frame header within " + std::to_string(m_resyncLimit) + " bytes", m_reader.cursorOffset());
        if (auto status = m_reader.refill(); !status)
            return status.error();
        std::size_t const available = m_reader.available();
        if (available == 0)
            return std::optional<FoundFrame> {};
        FoundFrame frame;
        frame.bytes = m_reader.cursor();
        frame.available = available;
        if (isSyncCandidate(frame.bytes, available))
            frame.length = headerBitRate(frame.bytes, available, frame.header, frame.bitRate);
        if (frame.length > 0 && static_cast<std::size_t>(fullFrameLength(frame.header, frame.length)) > available && !m_reader.reachedEndOfFile()) {
            if (auto status = m_reader.refillBelow(FrameReader::kBufferBytes); !status)
                return status.error();
            continue;
        }
        // The stream ends with the file's last whole frame: a frame cut short by the end of the
        // file is no frame. (Comparing with the previous frame's length instead would lose the
        // last frame of a variable bit rate file whenever it is the shorter one.)
        if (frame.length > 0 && m_reader.reachedEndOfFile() && static_cast<std::size_t>(fullFrameLength(frame.header, frame.length)) > available)
            return std::optional<FoundFrame> {};
        if (frame.length <= 0) {
            m_reader.advance(1);
            ++m_skipped;
            continue;
        }
        frame.offset = m_reader.cursorOffset();
        return std::optional<FoundFrame> { frame };
    }
}

void FrameFinder::consume(std::size_t bytes)
{
    m_reader.advance(bytes);
    m_skipped = 0;
}

void FrameFinder::skipByte()
{
    m_reader.advance(1);
    ++m_skipped;
}

}
