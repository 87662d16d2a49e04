#pragma once

#include "audio/pcm/CdPcm.h"
#include "audio/probe/RiffChunkWalk.h"

#include <cstdint>
#include <cstdio>

namespace zd::audio {

// The first 18 bytes of a "fmt " chunk (WAVEFORMATEX); fields a short chunk lacks stay zero.
struct WavFormat {
    std::uint16_t formatTag { 0 };
    std::uint16_t channels { 0 };
    std::uint32_t samplesPerSecond { 0 };
    std::uint32_t averageBytesPerSecond { 0 };
    std::uint16_t blockAlign { 0 };
    std::uint16_t bitsPerSample { 0 };
    std::uint16_t extraSize { 0 };

    // The rate used for lengths and conversion: a stored 0 counts as 44100.
    std::uint32_t effectiveRate() const { return samplesPerSecond == 0 ? static_cast<std::uint32_t>(kCdRate) : samplesPerSecond; }
};

enum class WavFormatCheck {
    Ok,
    ShortRead,   // the chunk is cut by the end of the file, or the read failed
    Unsupported, // shorter than 14 bytes, or not 16 bits per sample
};

// Reads the "fmt " chunk that the walk found. The whole chunk is read, as a 40-byte
// WAVE_FORMAT_EXTENSIBLE record must be complete too; 16 bits per sample are required.
WavFormatCheck readWavFormat(std::FILE* file, RiffChunk const& chunk, WavFormat& format);

}
