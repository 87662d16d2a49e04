// MP3 to CD audio through the burn feed, in seconds of audio per second of CPU, beside ffmpeg and
// mpg123 doing the same conversion (44100 Hz stereo 16-bit to standard output); and the memory a
// feed holds when its queue is full. Fixtures are made once in /tmp/zd-bench-feed with sox and
// lame.
#include "audio/feed/Mp3Feeds.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Fixtures are kept between runs and made only when they are missing.
fs::path const root = "/tmp/zd-bench-feed";
constexpr int kSeconds = 120;

struct Source {
    char const* name;
    int rate;
    int channels;
    int kbits;
};
// The 48000 Hz source and the 22050 Hz mono source make the conversion to 44100 Hz stereo do more
// than a copy of layout.
constexpr Source sources[] = {
    { "stereo44", 44100, 2, 128 },
    { "stereo48", 48000, 2, 128 },
    { "mono22", 22050, 1, 64 },
};

// Synthesizes kSeconds of pink noise at the source's rate and channel count with sox, then encodes
// it with lame at the same rate and bit rate; returns an empty path when the shell command fails.
// rate / 1000.0 reaches lame through std::to_string, as in 22.050000.
fs::path fixture(Source const& source)
{
    fs::path mp3 = root / (std::string(source.name) + ".mp3");
    if (!fs::exists(mp3)) {
        fs::create_directories(root);
        fs::path wav = root / (std::string(source.name) + ".wav");
        std::string make = "sox -R -D -r " + std::to_string(source.rate) + " -c " + std::to_string(source.channels) + " -n -b 16 "
            + wav.string() + " synth " + std::to_string(kSeconds) + " pinknoise vol 0.3 2>/dev/null && lame --quiet --resample "
            + std::to_string(source.rate / 1000.0) + " -b " + std::to_string(source.kbits) + " " + wav.string() + " " + mp3.string();
        if (std::system(make.c_str()) != 0)
            return {};
    }
    return mp3;
}

// Discards the failure text, so a failing feed shows only through its result.
struct Quiet final : zd::audio::FeedEvents {
    void failed(std::string const&) override { }
};

void burnFeed(benchmark::State& state, Source source)
{
    fs::path mp3 = fixture(source);
    if (mp3.empty()) {
        state.SkipWithError("sox or lame missing");
        return;
    }
    std::int64_t blocks = 0;
    // Each iteration builds a fresh queue, events and consumer, so no blocks from an earlier pass
    // remain.
    for (auto _ : state) {
        zd::audio::PcmQueue queue;
        zd::core::Event stop;
        Quiet quiet;
        zd::core::Event done;
        // The consumer only frees blocks; the feed's own work is what the CPU time measures.
        std::thread consumer([&] {
            while (queue.pop(done))
                ++blocks;
        });
        // The feed runs on the benchmark's own thread, whose CPU time the benchmark measures by
        // default, while the consumer runs on another thread.
        auto result = zd::audio::burnFeedMp3(mp3, {}, zd::audio::FeedTarget { queue, stop, quiet }, 409600);
        // done is set only after the feed has returned, and the join then waits for the consumer
        // before the queue goes out of scope.
        done.set();
        consumer.join();
        if (result != zd::audio::FeedResult::Done)
            state.SkipWithError("feed failed");
    }
    // 120 s of audio per iteration over the measured time, so an iteration of 0.4 s gives 300.
    state.counters["audio_x_per_cpu"] = benchmark::Counter(double(kSeconds) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(burnFeed, stereo44, sources[0])->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(burnFeed, stereo48, sources[1])->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(burnFeed, mono22, sources[2])->Unit(benchmark::kMillisecond);

double childCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the tool on the fixture, writing raw 44100 Hz stereo 16-bit samples to /dev/null; any tool
// name other than ffmpeg selects mpg123.
void externalTool(benchmark::State& state, Source source, std::string tool)
{
    fs::path mp3 = fixture(source);
    std::string command = tool == "ffmpeg" ? "ffmpeg -v error -i " + mp3.string() + " -ar 44100 -ac 2 -f s16le - >/dev/null"
                                           : "mpg123 -q -r 44100 --stereo -s " + mp3.string() + " >/dev/null 2>&1";
    for (auto _ : state) {
        // The difference in child CPU time covers only this one process, because std::system waits
        // for it.
        double before = childCpuSeconds();
        if (std::system(command.c_str()) != 0)
            state.SkipWithError((tool + " failed").c_str());
        // The tool's own CPU time (user and system), as the feed's is measured.
        state.SetIterationTime(childCpuSeconds() - before);
    }
    // Counted as for the feed: 120 s of audio per iteration over the tool's CPU seconds.
    state.counters["audio_x_per_cpu"] = benchmark::Counter(double(kSeconds) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(externalTool, ffmpeg_stereo44, sources[0], std::string("ffmpeg"))->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(externalTool, mpg123_stereo44, sources[0], std::string("mpg123"))->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(externalTool, ffmpeg_stereo48, sources[1], std::string("ffmpeg"))->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(externalTool, mpg123_stereo48, sources[1], std::string("mpg123"))->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(externalTool, ffmpeg_mono22, sources[2], std::string("ffmpeg"))->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(externalTool, mpg123_mono22, sources[2], std::string("mpg123"))->Unit(benchmark::kMillisecond)->UseManualTime();

// Reads VmRSS from /proc/self/status in kB; atol skips the spaces after the 6-character tag and
// stops at the unit. It returns 0 when the line is absent or the file cannot be read.
long residentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    }
    return 0;
}

// A feed whose queue nobody empties: it stops at 100 blocks and waits.
void fullQueueMemory(benchmark::State& state)
{
    fs::path mp3 = fixture(sources[0]);
    for (auto _ : state) {
        long before = residentKiB();
        zd::audio::PcmQueue queue;
        zd::core::Event stop;
        Quiet quiet;
        std::thread feed([&] { zd::audio::burnFeedMp3(mp3, {}, zd::audio::FeedTarget { queue, stop, quiet }, 409600); });
        // Polls every 5 ms until the queue holds kCapacity blocks, then waits 50 ms more before
        // reading memory.
        while (queue.size() < zd::audio::PcmQueue::kCapacity)
            std::this_thread::sleep_for(5ms);
        std::this_thread::sleep_for(50ms);
        long full = residentKiB();
        // Setting stop lets the feed return so that its thread can be joined.
        stop.set();
        feed.join();
        state.counters["queue_blocks"] = double(queue.size());
        // Resident growth in MB from before the feed started to the full queue, so 40960 kB more
        // gives 40.
        state.counters["rss_growth_MB"] = double(full - before) / 1024.0;
    }
}
// A single iteration, so the counters hold that one measurement.
BENCHMARK(fullQueueMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}
