#pragma once

#include <array>
#include <cstdint>
#include <cstdio>

namespace zd::audio {

// One chunk of a RIFF file as the walk finds it.
struct RiffChunk {
    std::array<char, 4> id {};
    std::uint32_t size { 0 };    // the body size as stored
    std::uint64_t offset { 0 };  // file offset of the body
    std::uint64_t available { 0 }; // body bytes the file really holds (less than size when cut)

    bool is(char const (&name)[5]) const
    {
        return id[0] == name[0] && id[1] == name[1] && id[2] == name[2] && id[3] == name[3];
    }
};

// Walks the chunks of a RIFF/WAVE file: the 12-byte header, then one chunk after the other until
// the bytes the RIFF header declares are used up.
//
// RIFF puts a pad byte after every chunk of odd size. Some writers leave it out; the walk takes
// the padded position unless only the unpadded one holds something that looks like a chunk id.
// A RIFF size larger than the file (a file cut short, or written by a streaming writer that never
// filled the size in) ends the walk cleanly at the end of the file when that falls between two
// chunks. All positions are 64-bit, so sizes near 4 GiB cannot wrap, and each step moves forward
// by at least eight bytes, so the walk ends on any input.
//
// The walk does not own the file. A caller may read a chunk's body between two `next()` calls;
// the walk seeks to the following chunk itself.
class RiffChunkWalk {
public:
    enum class Step {
        Ready,     // `start` found a good header; chunks follow
        Chunk,     // `next` filled in a chunk
        End,       // the declared RIFF size is used up, or the file ends between two chunks
        ShortRead, // the file ends inside the RIFF header or inside a chunk header, or a read failed
        NotWave,   // the file does not start with "RIFF", a size, "WAVE"
    };

    explicit RiffChunkWalk(std::FILE* file);

    // Reads and checks the 12-byte RIFF header from the start of the file.
    Step start();
    // Moves to the following chunk and reads its header.
    Step next(RiffChunk& chunk);

    std::uint64_t fileSize() const { return m_fileSize; }

private:
    std::uint64_t chooseNextPosition(std::uint64_t unpadded);

    std::FILE* m_file;
    std::uint64_t m_fileSize { 0 };
    std::uint64_t m_limit { 0 };    // bytes of chunks the RIFF header declares (its size minus 4)
    std::uint64_t m_position { 0 }; // file offset of the next chunk header
};

// Reads `size` bytes at `offset`; false on a short read or a read error.
bool readAt(std::FILE* file, std::uint64_t offset, void* buffer, std::size_t size);

}
