#pragma once

#include "audio/probe/WavFormat.h"
#include "core/base/Error.h"
#include "core/layout/AddQueue.h"
#include "core/layout/LayoutEntry.h"

#include <cstdint>
#include <cstdio>

namespace zd::audio {

// What the chunk headers of a WAV file say about its audio.
struct WavMeasurement {
    WavFormat format;
    std::uint64_t dataBytes { 0 }; // the sum of every "data" chunk present in the file
};

enum class WavProblem {
    None,
    ShortRead, // FileReadErrorLine
    Format,    // WaveFormatNotSupported
};

// Walks the chunks of an open WAV file. Accepted: "RIFF"/"WAVE", a "fmt " chunk of at least 14
// bytes with 16 bits per sample and one or two channels, and at least one "data" chunk. A data
// chunk cut by the end of the file counts the bytes that are there.
WavProblem measureWav(std::FILE* file, WavMeasurement& measurement);

// CD audio bytes of a WAV track: its data converted to 44100 Hz two-channel, in whole seconds,
// plus one second.
std::uint32_t wavCdBytes(WavMeasurement const& measurement);

// Measures a WAV file from its chunk headers and builds its layout entry: the title is the file
// name, artist and album come from the request. The error carries
// CannotOpenFileLine, FileReadErrorLine or WaveFormatNotSupported.
Result<core::LayoutEntry> probeWav(core::AddRequest const& request);

}
