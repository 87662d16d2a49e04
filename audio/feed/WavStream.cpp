#include "audio/feed/WavStream.h"

#include <algorithm>

namespace zd::audio {

WavStream::Problem WavStream::open(std::filesystem::path const& path)
{
    m_file.reset(std::fopen(path.c_str(), "rb"));
    if (!m_file)
        return Problem::Open;
    m_walk = std::make_unique<RiffChunkWalk>(m_file.get());
    switch (m_walk->start()) {
    case RiffChunkWalk::Step::Ready:
        break;
    case RiffChunkWalk::Step::NotWave:
        return Problem::Format;
    default:
        return Problem::ShortRead;
    }

    bool haveFormat = false;
    RiffChunk chunk;
    while (true) {
        switch (m_walk->next(chunk)) {
        case RiffChunkWalk::Step::Chunk:
            break;
        case RiffChunkWalk::Step::End:
            // No data chunk at all: an empty stream, as long as the format was usable.
            m_ended = true;
            return haveFormat && m_dataBeforeFormat.empty() ? Problem::None : Problem::Format;
        default:
            return Problem::ShortRead;
        }
        if (chunk.is("fmt ") && !haveFormat) {
            switch (readWavFormat(m_file.get(), chunk, m_format)) {
            case WavFormatCheck::Ok:
                break;
            case WavFormatCheck::ShortRead:
                return Problem::ShortRead;
            case WavFormatCheck::Unsupported:
                return Problem::Format;
            }
            if (m_format.channels != 1 && m_format.channels != 2)
                return Problem::Format;
            haveFormat = true;
            if (!m_dataBeforeFormat.empty()) {
                nextDataChunk();
                return Problem::None;
            }
        } else if (chunk.is("data")) {
            if (!haveFormat) {
                m_dataBeforeFormat.push_back(chunk);
                continue;
            }
            m_chunkPosition = chunk.offset;
            m_chunkLeft = chunk.available;
            return Problem::None;
        }
    }
}

bool WavStream::nextDataChunk()
{
    if (!m_dataBeforeFormat.empty()) {
        m_chunkPosition = m_dataBeforeFormat.front().offset;
        m_chunkLeft = m_dataBeforeFormat.front().available;
        m_dataBeforeFormat.pop_front();
        return true;
    }
    RiffChunk chunk;
    while (!m_ended) {
        switch (m_walk->next(chunk)) {
        case RiffChunkWalk::Step::Chunk:
            if (chunk.is("data")) {
                m_chunkPosition = chunk.offset;
                m_chunkLeft = chunk.available;
                return true;
            }
            break;
        case RiffChunkWalk::Step::End:
            m_ended = true;
            break;
        default:
            // A cut or unreadable header after the audio ends the audio there.
            m_ended = true;
            break;
        }
    }
    return false;
}

std::int64_t WavStream::read(void* buffer, std::size_t bytes)
{
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < bytes && !m_failed) {
        if (m_chunkLeft == 0 && !nextDataChunk())
            break;
        std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(m_chunkLeft, bytes - done));
        if (!readAt(m_file.get(), m_chunkPosition, out + done, piece)) {
            m_failed = true;
            return -1;
        }
        m_chunkPosition += piece;
        m_chunkLeft -= piece;
        done += piece;
    }
    return static_cast<std::int64_t>(done);
}

std::uint64_t WavStream::skip(std::uint64_t bytes)
{
    std::uint64_t done = 0;
    while (done < bytes) {
        if (m_chunkLeft == 0 && !nextDataChunk())
            break;
        std::uint64_t piece = std::min(m_chunkLeft, bytes - done);
        m_chunkPosition += piece;
        m_chunkLeft -= piece;
        done += piece;
    }
    return done;
}

}
