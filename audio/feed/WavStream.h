#pragma once

#include "audio/probe/RiffChunkWalk.h"
#include "audio/probe/WavFormat.h"

#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>

namespace zd::audio {

// The audio of a WAV file as one stream: the bodies of its "data" chunks one after the other,
// as the chunk walk finds them. The "fmt " chunk may stand before or after them, as probing
// accepts it: data chunks met before the format are kept and played first.
class WavStream {
public:
    enum class Problem {
        None,
        Open,      // the file cannot be opened
        ShortRead, // the file ends inside a header, or a read fails
        Format,    // not RIFF/WAVE, no usable "fmt ", not 16-bit mono or stereo
    };

    Problem open(std::filesystem::path const& path);

    WavFormat const& format() const { return m_format; }
    int rate() const { return static_cast<int>(m_format.effectiveRate()); }
    int channels() const { return m_format.channels; }

    // Reads up to `bytes` bytes of audio, going on into the next "data" chunk when one ends.
    // Returns the bytes read: fewer than asked only at the end of the audio. -1 on a read error.
    std::int64_t read(void* buffer, std::size_t bytes);
    // Skips up to `bytes` bytes of audio the same way; returns the bytes skipped.
    std::uint64_t skip(std::uint64_t bytes);

private:
    // Moves to the next "data" chunk; false at the end of the chunks.
    bool nextDataChunk();

    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, Closer> m_file;
    std::unique_ptr<RiffChunkWalk> m_walk;
    WavFormat m_format;
    std::uint64_t m_chunkPosition { 0 }; // file offset of the next audio byte
    std::uint64_t m_chunkLeft { 0 };     // audio bytes left in the current data chunk
    std::deque<RiffChunk> m_dataBeforeFormat; // data chunks found before "fmt ", not yet played
    bool m_ended { false };
    bool m_failed { false };
};

}
