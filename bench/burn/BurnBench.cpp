// A whole burn of a nearly 80-minute layout of MP3 files to the emulated recorder at maximum speed:
// decoding, conversion, the driver's commands and the image written to disk. Reported as a
// multiple of 1x (176400 bytes of audio per second) with the process's peak memory, beside
// ffmpeg decoding the same files to raw PCM. Fixtures are made once in /tmp/zd-bench-burn.
#include "audio/pcm/CdPcm.h"
#include "emulator/MachineDevices.h"
#include "burn/driver/RecorderDriverFactory.h"
#include "burn/job/BurnJob.h"
#include "emulator/EmulatedDrive.h"
#include "scsi/identify/DetectDevices.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <sys/resource.h>

namespace fs = std::filesystem;

namespace {

// Fixtures and burn images are kept here between runs; the MP3 and its copies are made only when
// they are missing.
fs::path const root = "/tmp/zd-bench-burn";
constexpr int kTracks = 8;
// Eight tracks of 590 s are 4720 s of audio, which is 78:40.
constexpr int kTrackSeconds = 590; // eight tracks: 78 minutes and a half, inside an 80-minute disc

// Makes one MP3 of pink noise at 128 kbit/s with sox and then lame, deleting the WAV afterwards,
// and returns eight copies of it under distinct names. An empty vector means the shell command
// failed.
std::vector<fs::path> layout()
{
    std::vector<fs::path> files;
    fs::create_directories(root);
    fs::path mp3 = root / ("noise" + std::to_string(kTrackSeconds) + ".mp3");
    if (!fs::exists(mp3)) {
        std::string make = "sox -R -D -r 44100 -c 2 -n -b 16 " + (root / "noise.wav").string() + " synth " + std::to_string(kTrackSeconds)
            + " pinknoise vol 0.3 2>/dev/null && lame --quiet --resample 44.1 -b 128 " + (root / "noise.wav").string() + " " + mp3.string()
            + " && rm -f " + (root / "noise.wav").string();
        if (std::system(make.c_str()) != 0)
            return {};
    }
    for (int i = 0; i < kTracks; ++i) {
        fs::path copy = root / ("track" + std::to_string(i) + "-" + std::to_string(kTrackSeconds) + ".mp3");
        if (!fs::exists(copy))
            fs::copy_file(mp3, copy);
        files.push_back(copy);
    }
    return files;
}

// Keeps only the last failure text, which becomes the skip message; no other event is overridden.
struct Quiet final : zd::burn::BurnJobEvents {
    std::string failure;
    void failed(std::string const& text) override { failure = text; }
};

// Sums the user and system CPU of waited-for child processes, in seconds. std::system waits for
// its shell, so a difference taken around the calls covers ffmpeg's work. For example, 1 s 200000
// µs of user time and 300000 µs of system time give 1.5.
double childCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void burnEightyMinutes(benchmark::State& state)
{
    auto files = layout();
    if (files.empty()) {
        state.SkipWithError("sox or lame missing");
        return;
    }
    fs::path images = root / "images";
    for (auto _ : state) {
        // Everything up to ResumeTiming is set-up and is kept out of the time. It deletes the
        // previous images and rebuilds the emulated devices, transport, driver and track list, so
        // each iteration burns to a fresh recorder.
        state.PauseTiming();
        fs::remove_all(images);
        zd::core::Settings settings;
        settings.useImageRecorder = true;
        settings.imageDir = images.string();
        settings.imageCapacity = 80;
        auto environment = zd::emulator::machineDevices(settings);
        auto transport = zd::scsi::createTransport(settings, environment);
        // A missing transport and a failed open of the first writer both skip the benchmark.
        if (!transport || !transport->open(0, zd::scsi::DeviceList::WritersOnly).ok()) {
            state.SkipWithError("no emulated recorder");
            return;
        }
        auto driver = zd::burn::createRecorderDriver(zd::scsi::chooseRecorderDriver(zd::core::DriverChoice::Mmc, "Image Recorder"), transport.get());
        std::vector<zd::burn::BurnTrack> tracks;
        for (auto const& file : files) {
            zd::burn::BurnTrack track;
            track.path = file;
            track.title = file.stem().string();
            // Each track is declared one second longer than its MP3, 591 seconds of CD bytes;
            // audioSeconds below counts the same 591.
            track.size = (kTrackSeconds + 1) * zd::audio::kCdSecondBytes;
            tracks.push_back(track);
        }
        zd::burn::BurnSettings burn;
        burn.simulate = false;
        burn.normalize = false;
        burn.speedIndex = 5;
        Quiet events;
        zd::burn::BurnJob job(*driver, tracks, burn, events);
        state.ResumeTiming();

        // Only start and wait are timed, and the decoding, conversion, driver commands and image
        // writes all fall between them.
        job.start();
        if (job.wait() != zd::burn::BurnState::Success)
            state.SkipWithError(("burn failed: " + events.failure).c_str());
    }
    // 8 × 591 = 4728 seconds of audio per iteration. As a rate over real time this is the burn
    // speed as a multiple of 1x: 4728 s burnt in 118.2 s reads 40.
    double audioSeconds = double(kTracks) * (kTrackSeconds + 1);
    state.counters["speed_x"] = benchmark::Counter(audioSeconds * double(state.iterations()), benchmark::Counter::kIsRate);
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is the peak resident size of the whole process, in kilobytes on Linux, so it also
    // covers anything that ran earlier in this process.
    state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(burnEightyMinutes)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

void ffmpegDecodesTheSameFiles(benchmark::State& state)
{
    auto files = layout();
    for (auto _ : state) {
        // Manual time here is ffmpeg's CPU time rather than wall time, summed over the eight
        // processes.
        double before = childCpuSeconds();
        for (auto const& file : files) {
            std::string command = "ffmpeg -v error -i " + file.string() + " -ar 44100 -ac 2 -f s16le - >/dev/null";
            if (std::system(command.c_str()) != 0)
                state.SkipWithError("ffmpeg failed");
        }
        state.SetIterationTime(childCpuSeconds() - before);
    }
    // Uses 590 s per track, the files' real length, where the burn counts 591.
    state.counters["speed_x"] = benchmark::Counter(double(kTracks) * kTrackSeconds * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(ffmpegDecodesTheSameFiles)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

}
