// MPEG probing speed against ffprobe on the same files in the same run. Probing reads frame
// headers only; ffprobe -count_frames demuxes and decodes every frame, in a process per file, as
// a user or a script would run it. The files are made with sox and lame in /tmp the first time
// (about half a minute) and reused afterwards.
#include "audio/probe/MpegScan.h"
#include "audio/probe/ProbeMpeg.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path const benchDir = fs::temp_directory_path() / "zd-probe-bench";

bool run(std::string const& command) { return std::system(command.c_str()) == 0; }

std::string quote(fs::path const& path) { return "'" + path.string() + "'"; }

// Encodes `seconds` of a sweep with noise, which keeps a VBR encoder changing its bit rate.
bool encode(fs::path const& target, int seconds, std::string const& lameOptions)
{
    if (fs::exists(target))
        return true;
    fs::create_directories(benchDir);
    fs::path wav = benchDir / "source.wav";
    fs::path partial = target;
    partial += ".part";
    bool made = run("nice -n 10 sox -R -D -r 44100 -c 2 -n -b 16 " + quote(wav) + " synth " + std::to_string(seconds)
            + " sine 100-8000 pinknoise remix - - gain -6 2>/dev/null")
        && run("nice -n 10 lame --quiet --resample 44.1 " + lameOptions + " " + quote(wav) + " " + quote(partial));
    fs::remove(wav);
    if (made)
        fs::rename(partial, target);
    return made;
}

fs::path longVbrFile()
{
    fs::path file = benchDir / "ten-minutes-vbr.mp3";
    return encode(file, 600, "-V 2") ? file : fs::path {};
}

// 200 files of one minute each: half CBR 128 kbit/s, half VBR, as a music folder holds them.
std::vector<fs::path> folderOf200()
{
    fs::path folder = benchDir / "folder";
    fs::path cbr = benchDir / "minute-cbr.mp3";
    fs::path vbr = benchDir / "minute-vbr.mp3";
    if (!encode(cbr, 60, "-b 128") || !encode(vbr, 60, "-V 4"))
        return {};
    std::vector<fs::path> files;
    fs::create_directories(folder);
    for (int i = 0; i < 200; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "track%03d.mp3", i);
        fs::path file = folder / name;
        if (!fs::exists(file))
            fs::copy_file(i % 2 ? vbr : cbr, file);
        files.push_back(file);
    }
    return files;
}

struct FfprobeRun {
    double seconds { 0 };
    long long frames { 0 };
};

// One ffprobe process per file; the frame counts it prints are summed.
FfprobeRun ffprobe(std::vector<fs::path> const& files)
{
    FfprobeRun result;
    auto start = Clock::now();
    for (auto const& file : files) {
        std::string command = "ffprobe -v error -count_frames -show_entries stream=nb_read_frames -of csv=p=0 " + quote(file);
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe)
            return {};
        long long frames = 0;
        if (std::fscanf(pipe, "%lld", &frames) == 1)
            result.frames += frames;
        pclose(pipe);
    }
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return result;
}

void probeAgainstFfprobe(benchmark::State& state, std::vector<fs::path> const& files)
{
    if (files.empty() || !run("command -v ffprobe >/dev/null")) {
        state.SkipWithError("sox, lame or ffprobe is missing, or the files could not be made");
        return;
    }
    std::uint64_t bytes = 0;
    for (auto const& file : files)
        bytes += fs::file_size(file);

    long long frames = 0;
    for (auto const& file : files) {
        auto scan = zd::audio::scanMpeg(file, 0, zd::core::kMinDecoderWatchDog);
        frames += scan ? scan->frames : 0;
    }
    // Warm the page cache for both sides, then time ffprobe once (it takes seconds).
    FfprobeRun reference = ffprobe(files);

    auto start = Clock::now();
    for (auto _ : state) {
        for (auto const& file : files) {
            auto entry = zd::audio::probeMpeg(zd::core::AddRequest { file, "", "", true });
            if (!entry) {
                state.SkipWithError(entry.error().text.c_str());
                return;
            }
            benchmark::DoNotOptimize(entry->cdBytes);
        }
    }
    double ours = std::chrono::duration<double>(Clock::now() - start).count() / double(state.iterations());

    state.SetBytesProcessed(std::int64_t(state.iterations() * bytes));
    state.counters["files"] = double(files.size());
    state.counters["frames"] = double(frames);
    state.counters["ffprobe_frames"] = double(reference.frames);
    state.counters["ffprobe_MB/s"] = double(bytes) / 1e6 / reference.seconds;
    state.counters["ffprobe_ms"] = reference.seconds * 1e3;
    state.counters["ms"] = ours * 1e3;
    state.counters["x_ffprobe"] = reference.seconds / ours;
}

void probeTenMinuteVbrFile(benchmark::State& state)
{
    fs::path file = longVbrFile();
    probeAgainstFfprobe(state, file.empty() ? std::vector<fs::path> {} : std::vector<fs::path> { file });
}
BENCHMARK(probeTenMinuteVbrFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void probeFolderOf200Files(benchmark::State& state)
{
    probeAgainstFfprobe(state, folderOf200());
}
BENCHMARK(probeFolderOf200Files)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}
