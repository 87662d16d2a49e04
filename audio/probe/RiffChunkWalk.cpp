/*
 * Walks the chunks of a RIFF/WAVE file with stdio seeks and reads. start records the file size and
 * the chunk limit from the RIFF header, and it must run before next. Each next reads one chunk
 * header at m_position, reports how much of the chunk the file really holds, and moves past it.
 * For an odd-sized chunk, chooseNextPosition compares both candidate ids to decide whether the
 * writer added the padding byte.
 */
#include "audio/probe/RiffChunkWalk.h"

#include "audio/probe/ByteOrder.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace zd::audio {

namespace {

constexpr std::uint64_t kRiffHeaderBytes = 12;
constexpr std::uint64_t kChunkHeaderBytes = 8;

// A chunk id is four printable ASCII characters that do not start with a blank.
bool plausibleId(unsigned char const* id)
{
    if (id[0] == ' ')
        return false;
    return std::all_of(id, id + 4, [](unsigned char c) { return c >= 0x20 && c <= 0x7E; });
}

// Ids that WAV writers commonly put into a file; used only to settle a position where both the
// padded and the unpadded bytes look like an id.
bool knownId(unsigned char const* id)
{
    static constexpr std::string_view known[] = {
        "fmt ", "data", "LIST", "fact", "JUNK", "PAD ", "bext", "id3 ", "ID3 ", "cue ", "smpl", "inst",
        "iXML", "_PMX", "acid", "PEAK", "cart", "DISP", "ds64", "plst", "labl", "note", "ltxt",
    };
    std::string_view text(reinterpret_cast<char const*>(id), 4);
    return std::find(std::begin(known), std::end(known), text) != std::end(known);
}

}

bool readAt(std::FILE* file, std::uint64_t offset, void* buffer, std::size_t size)
{
    // Offsets beyond INT64_MAX are refused before the cast to off_t; a short read counts as
    // failure.
    if (offset > std::uint64_t(INT64_MAX) || fseeko(file, off_t(offset), SEEK_SET) != 0)
        return false;
    return std::fread(buffer, 1, size, file) == size;
}

RiffChunkWalk::RiffChunkWalk(std::FILE* file)
    : m_file(file)
{
}

RiffChunkWalk::Step RiffChunkWalk::start()
{
    if (fseeko(m_file, 0, SEEK_END) != 0)
        return Step::ShortRead;
    off_t end = ftello(m_file);
    if (end < 0)
        return Step::ShortRead;
    m_fileSize = std::uint64_t(end);

    unsigned char header[kRiffHeaderBytes];
    if (!readAt(m_file, 0, header, sizeof header))
        return Step::ShortRead;
    if (std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0)
        return Step::NotWave;
    std::uint32_t riffSize = littleEndian32(header + 4);
    // The RIFF size counts "WAVE" and the chunks after it.
    m_limit = riffSize >= 4 ? riffSize - 4u : 0;
    m_position = kRiffHeaderBytes;
    return Step::Ready;
}

std::uint64_t RiffChunkWalk::chooseNextPosition(std::uint64_t unpadded)
{
    // Nine bytes from the unpadded position hold both candidate ids: bytes 0-3 and bytes 1-4.
    unsigned char peek[9] {};
    if (fseeko(m_file, off_t(unpadded), SEEK_SET) != 0)
        return unpadded + 1;
    std::size_t got = std::fread(peek, 1, sizeof peek, m_file);
    bool paddedLooksRight = got >= 5 && plausibleId(peek + 1);
    bool unpaddedLooksRight = got >= 4 && plausibleId(peek);
    // Takes the unpadded position only when its bytes look like an id and the padded ones do not,
    // or both look like ids but only the unpadded one is known; every other case, a short read
    // included, keeps the padding byte.
    if (unpaddedLooksRight && (!paddedLooksRight || (knownId(peek) && !knownId(peek + 1))))
        return unpadded;
    return unpadded + 1;
}

RiffChunkWalk::Step RiffChunkWalk::next(RiffChunk& chunk)
{
    // The walk ends when the chunks read cover the RIFF size or the position reaches the end of
    // the file, whichever comes first.
    std::uint64_t consumed = m_position - kRiffHeaderBytes;
    if (consumed >= m_limit)
        return Step::End;
    if (m_position >= m_fileSize)
        return Step::End;

    unsigned char header[kChunkHeaderBytes];
    if (!readAt(m_file, m_position, header, sizeof header))
        return Step::ShortRead;
    std::memcpy(chunk.id.data(), header, 4);
    chunk.size = littleEndian32(header + 4);
    chunk.offset = m_position + kChunkHeaderBytes;
    // A chunk declaring 1000 bytes with 600 left in the file has 600 available, and 0 when its
    // data starts at or after the end.
    chunk.available = chunk.offset >= m_fileSize ? 0 : std::min<std::uint64_t>(chunk.size, m_fileSize - chunk.offset);

    std::uint64_t following = chunk.offset + chunk.size;
    if (chunk.size % 2 == 1) {
        // Only looks ahead when another chunk could follow; otherwise the padding byte is assumed,
        // and the next call ends the walk either way.
        bool walkGoesOn = following + 1 - kRiffHeaderBytes < m_limit && following < m_fileSize;
        following = walkGoesOn ? chooseNextPosition(following) : following + 1;
    }
    m_position = following;
    return Step::Chunk;
}

}
