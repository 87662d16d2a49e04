// Decoding speed of our MPEG audio decoder beside libmpg123 on the same files: a 128 kbit/s
// 44.1 kHz stereo Layer III file of three minutes, a VBR Layer III file, a Layer II file and a
// 128 kbit/s file of noise with a full spectrum, made once with sox, lame and twolame into a cache
// folder. Each benchmark reports frames per second; the Ratio benchmarks decode with both in the
// same iteration and report ours / libmpg123. Both decoders are timed by the CPU time of the
// benchmark thread, so that other work on a busy machine does not count against either of them.
//
//   zd_audio_bench --benchmark_filter=Decoder

#include "audio/decoder/FileDecoder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#ifdef ZD_HAVE_LIBMPG123
#include <mpg123.h>
#endif

namespace {

std::filesystem::path fixture(std::string const& name)
{
    auto dir = std::filesystem::temp_directory_path() / "zd-decoder-bench";
    std::filesystem::create_directories(dir);
    // Plucked tones leave most of the spectrum empty; pink noise under a swept tone fills it, so
    // that Huffman decoding and the transforms of every subband get their share.
    auto wav = dir / "music.wav";
    if (!std::filesystem::exists(wav))
        std::system(("sox -R -D -r 44100 -c 2 -n -b 16 '" + wav.string() + "' synth 180 pluck 220 pluck 330 tremolo 3 60 vol 0.5 2>/dev/null").c_str());
    auto noise = dir / "noise.wav";
    if (!std::filesystem::exists(noise))
        std::system(("sox -R -D -r 44100 -c 2 -n -b 16 '" + noise.string() + "' synth 180 pinknoise synth 180 sine mix 300-3000 vol 0.5 2>/dev/null").c_str());
    auto path = dir / name;
    if (!std::filesystem::exists(path)) {
        std::string command;
        if (name == "cbr128.mp3")
            command = "lame --quiet --resample 44.1 -b 128 '" + wav.string() + "' '" + path.string() + "'";
        else if (name == "vbr.mp3")
            command = "lame --quiet --resample 44.1 -V 2 '" + wav.string() + "' '" + path.string() + "'";
        else if (name == "dense128.mp3")
            command = "lame --quiet --resample 44.1 -b 128 '" + noise.string() + "' '" + path.string() + "'";
        else
            command = "twolame --quiet -b 192 '" + wav.string() + "' '" + path.string() + "'";
        std::system(command.c_str());
    }
    return path;
}

char const* const kFiles[] = { "cbr128.mp3", "vbr.mp3", "layer2.mp2", "dense128.mp3" };

// CPU seconds this thread has used.
double threadSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double decodeOurs(std::filesystem::path const& path, std::int64_t& frames)
{
    double const start = threadSeconds();
    auto summary = zd::audio::decodeMpegFile(path, {}, [](std::span<std::uint8_t const> pcm) -> zd::Status {
        benchmark::DoNotOptimize(pcm.data());
        return {};
    });
    frames = summary ? summary->frames : 0;
    return threadSeconds() - start;
}

#ifdef ZD_HAVE_LIBMPG123
double decodeLibmpg123(std::filesystem::path const& path, std::int64_t& frames)
{
    static bool initialised = [] { mpg123_init(); return true; }();
    (void)initialised;
    double const start = threadSeconds();
    int error = 0;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    mpg123_open(handle, path.c_str());
    frames = 0;
    unsigned char* audio = nullptr;
    std::size_t bytes = 0;
    off_t number = 0;
    while (mpg123_decode_frame(handle, &number, &audio, &bytes) != MPG123_DONE && frames < 1000000) {
        benchmark::DoNotOptimize(audio);
        ++frames;
    }
    mpg123_close(handle);
    mpg123_delete(handle);
    return threadSeconds() - start;
}
#endif

// Frames per second of one decoder on one file.
void runDecoder(benchmark::State& state, double (*decode)(std::filesystem::path const&, std::int64_t&))
{
    auto path = fixture(kFiles[state.range(0)]);
    std::int64_t frames = 0;
    for (auto _ : state)
        state.SetIterationTime(decode(path, frames));
    state.SetLabel(kFiles[state.range(0)]);
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_DecoderOurs(benchmark::State& state)
{
    runDecoder(state, decodeOurs);
}
BENCHMARK(BM_DecoderOurs)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseManualTime();

#ifdef ZD_HAVE_LIBMPG123
void BM_DecoderLibmpg123(benchmark::State& state)
{
    runDecoder(state, decodeLibmpg123);
}
BENCHMARK(BM_DecoderLibmpg123)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseManualTime();

// Both decoders in each iteration; each one's fastest iteration counts, which filters out the
// moments another process took the core. "ratio" above 1 means ours is faster.
void BM_DecoderRatio(benchmark::State& state)
{
    auto path = fixture(kFiles[state.range(0)]);
    double ours = 1e9;
    double reference = 1e9;
    std::int64_t ourFrames = 0;
    std::int64_t referenceFrames = 0;
    for (auto _ : state) {
        ours = std::min(ours, decodeOurs(path, ourFrames));
        reference = std::min(reference, decodeLibmpg123(path, referenceFrames));
    }
    state.SetLabel(kFiles[state.range(0)]);
    state.counters["ours frames/s"] = static_cast<double>(ourFrames) / ours;
    state.counters["libmpg123 frames/s"] = static_cast<double>(referenceFrames) / reference;
    state.counters["ratio"] = (static_cast<double>(ourFrames) / ours) / (static_cast<double>(referenceFrames) / reference);
}
BENCHMARK(BM_DecoderRatio)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(5);
#endif

}
