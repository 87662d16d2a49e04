/*
 * Measures WAV files from their RIFF chunk headers alone and turns the result into a layout entry.
 * measureWav drives a RiffChunkWalk: start checks the header, then each next yields a chunk. The
 * fmt chunk is parsed by readWavFormat, and data chunks add their available bytes. probeWav opens
 * the file, maps each WavProblem to an error message, and fills the entry using wavCdBytes for the
 * length.
 */
#include "audio/probe/ProbeWav.h"

#include "audio/frames/InputFile.h"
#include "audio/pcm/CdPcm.h"
#include "audio/probe/RiffChunkWalk.h"
#include "audio/probe/SpecialFile.h"
#include "audio/probe/TrackLength.h"
#include "core/layout/LayoutText.h"
#include "core/strings/Language.h"
#include "core/text/Text.h"

#include <memory>

namespace zd::audio {

namespace {

struct FileCloser {
    // Lets unique_ptr close the file on every return from probeWav.
    void operator()(std::FILE* file) const { std::fclose(file); }
};

WavProblem problemOf(RiffChunkWalk::Step step)
{
    // Chunk and End never reach here, so every step other than NotWave is reported as a read
    // failure.
    return step == RiffChunkWalk::Step::NotWave ? WavProblem::Format : WavProblem::ShortRead;
}

}

WavProblem measureWav(std::FILE* file, WavMeasurement& measurement)
{
    // Resets the output so nothing from an earlier call survives into this one.
    measurement = {};
    RiffChunkWalk walk(file);
    if (auto step = walk.start(); step != RiffChunkWalk::Step::Ready)
        return problemOf(step);

    bool haveFormat = false;
    bool haveData = false;
    RiffChunk chunk;
    for (;;) {
        auto step = walk.next(chunk);
        if (step == RiffChunkWalk::Step::End)
            break;
        if (step != RiffChunkWalk::Step::Chunk)
            return problemOf(step);
        if (chunk.is("fmt ")) {
            // A later fmt chunk replaces an earlier one; clearing first leaves no field of the
            // previous format behind.
            measurement.format = {};
            switch (readWavFormat(file, chunk, measurement.format)) {
            case WavFormatCheck::Ok:
                haveFormat = true;
                break;
            case WavFormatCheck::ShortRead:
                return WavProblem::ShortRead;
            case WavFormatCheck::Unsupported:
                return WavProblem::Format;
            }
        } else if (chunk.is("data")) {
            // Each data chunk adds the bytes the file really holds, not its declared size.
            measurement.dataBytes += chunk.available;
            haveData = true;
        }
    }
    // Without a format there is nothing to measure, and a WAVE file without a data chunk is not
    // one; more than two channels cannot be made into CD audio.
    if (!haveFormat || !haveData)
        return WavProblem::Format;
    if (measurement.format.channels != 1 && measurement.format.channels != 2)
        return WavProblem::Format;
    return WavProblem::None;
}

std::uint32_t wavCdBytes(WavMeasurement const& measurement)
{
    // Example: 1000000 mono bytes become 2000000, and at an effective rate of 22050 Hz the factor
    // 44100 / 22050 = 2 gives 4000000 CD bytes before wholeSecondsPlusOne.
    double bytes = double(measurement.dataBytes);
    // Mono counts twice because each sample fills both CD channels.
    if (measurement.format.channels == 1)
        bytes *= 2;
    // The order of the operations decides the last bit of the product, and with it the rounding
    // of lengths that land on a whole second: 44100 / rate first, then times the bytes.
    return wholeSecondsPlusOne(double(kCdRate) / measurement.format.effectiveRate() * bytes);
}

Result<core::LayoutEntry> probeWav(core::AddRequest const& request)
{
    std::string const path = request.path.string();
    if (isSpecialFile(request.path))
        return notAnAudioFile(path);
    // Binary mode keeps stdio from translating any bytes.
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return Error::io(core::langFormat(core::StringId::CannotOpenFileLine, path.c_str()));

    WavMeasurement measurement;
    switch (measureWav(file.get(), measurement)) {
    case WavProblem::None:
        break;
    case WavProblem::ShortRead:
        return Error::io(core::langFormat(core::StringId::FileReadErrorLine, path.c_str()));
    case WavProblem::Format:
        return Error::unsupported(core::langFormat(core::StringId::WaveFormatNotSupported, path.c_str()));
    }

    core::LayoutEntry entry;
    // No tags are read for a WAV file, so the title always comes from the file name.
    entry.title = core::text::cutUtf8(core::fileTitle(path), core::kLayoutTextLimit);
    entry.artist = core::text::cutUtf8(request.artist, core::kLayoutTextLimit);
    entry.album = core::text::cutUtf8(request.album, core::kLayoutTextLimit);
    entry.path = path;
    entry.type = core::SourceType::Wav;
    // The description shows the declared samplesPerSecond, while the length uses effectiveRate.
    int rate = int(measurement.format.samplesPerSecond);
    entry.formatInfo = core::text::cutUtf8(core::langFormat(measurement.format.channels == 1 ? core::StringId::SingleChannelFormat : core::StringId::StereoFormat, rate), core::kFormatInfoLimit);
    entry.cdBytes = wavCdBytes(measurement);
    entry.measured = core::LengthKind::Measured;
    entry.checked = request.checked;
    return entry;
}

}
