#pragma once

#include "audio/pcm/CdPcm.h"
#include "core/base/Error.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace zd::audio {

// Writes a 16-bit PCM WAV file: the 44-byte header first, with sizes of 0, then the audio, then
// the header again with the real sizes. A file left behind by a failure before `finish` says it
// holds no audio.
class WavWriter {
public:
    Status open(std::filesystem::path const& path, int rate = kCdRate, int channels = kCdChannels);
    Status write(void const* bytes, std::size_t count);
    // Rewrites the header with the sizes written and closes the file.
    Status finish();

    std::uint64_t dataBytes() const { return m_dataBytes; }

private:
    Status writeHeader(std::uint32_t dataBytes);

    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, Closer> m_file;
    std::filesystem::path m_path;
    int m_rate { kCdRate };
    int m_channels { kCdChannels };
    std::uint64_t m_dataBytes { 0 };
};

// The 44-byte header of a 16-bit PCM WAV file with `dataBytes` bytes of audio.
std::array<std::uint8_t, 44> wavHeader(int rate, int channels, std::uint32_t dataBytes);

}
