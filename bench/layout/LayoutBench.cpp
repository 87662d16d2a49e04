// Adding files through the add worker and searching folders, against the command-line tools a
// user would otherwise reach for (ffprobe per file; find without any tag reading). The fixtures
// are generated once into /tmp/zd-bench-layout with sox and lame.
#include "audio/probe/AudioProbe.h"
#include "core/layout/AddWorker.h"
#include "core/search/FolderSearch.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace fs = std::filesystem;

namespace {

// Every fixture lives under this one directory, and the sample, the copies and the search tree are
// all reused by later runs once present.
fs::path const root = "/tmp/zd-bench-layout";

// The command goes through the shell, so the quoting and the /dev/null redirections written by the
// callers work; any non-zero status counts as failure.
bool run(std::string const& command) { return std::system(command.c_str()) == 0; }

// A 10-second 128 kbit/s MP3 with title, artist and album tags.
fs::path sampleMp3()
{
    fs::path mp3 = root / "sample.mp3";
    // sox and lame run only when the MP3 is missing, so later benchmark runs skip generation; the
    // intermediate WAV stays beside it.
    if (!fs::exists(mp3)) {
        fs::create_directories(root);
        run("sox -R -D -r 44100 -c 2 -n -b 16 " + (root / "sample.wav").string() + " synth 10 sine 440 2>/dev/null");
        run("lame --quiet --resample 44.1 -b 128 --tt 'Morning Song' --ta 'The Players' --tl 'First Album' "
            + (root / "sample.wav").string() + " " + mp3.string());
    }
    return mp3;
}

// 1000 copies of the sample.
std::vector<fs::path> thousandFiles()
{
    fs::path dir = root / "add";
    std::vector<fs::path> files;
    fs::path mp3 = sampleMp3();
    fs::create_directories(dir);
    for (int i = 0; i < 1000; ++i) {
        fs::path file = dir / ("track" + std::to_string(i) + ".mp3");
        // Existing copies are kept, so only the first run pays for making the 1000 copies.
        if (!fs::exists(file))
            fs::copy_file(mp3, file);
        files.push_back(file);
    }
    return files;
}

// 10000 files in 100 folders of 10 subfolders each: 2000 MP3s above 64000 bytes (the sample,
// padded), 3000 small MP3s and 5000 other files.
fs::path searchTree()
{
    fs::path tree = root / "tree";
    // The marker is written only after the whole tree, so a run that stopped halfway builds the
    // tree again.
    if (fs::exists(tree / "done"))
        return tree;
    fs::path mp3 = sampleMp3();
    std::ifstream in(mp3, std::ios::binary);
    std::string audio((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Each big file is the sample, zero-padded to 70000 bytes if it is shorter. Ten seconds at 128
    // kbit/s is about 160000 bytes, so normally nothing is added; either way it stays above find's
    // 64000-byte bound.
    std::string big = audio + std::string(audio.size() < 70000 ? 70000 - audio.size() : 0, '\0');
    std::string small(20000, '\0');
    int n = 0;
    for (int folder = 0; folder < 100; ++folder) {
        for (int sub = 0; sub < 10; ++sub) {
            fs::path dir = tree / ("artist" + std::to_string(folder)) / ("album" + std::to_string(sub));
            fs::create_directories(dir);
            for (int i = 0; i < 10; ++i, ++n) {
                std::string name;
                std::string const* bytes = &small;
                // Per album folder of ten: i 0-1 give two big song*.mp3 files, i 2-4 three
                // 20000-byte clip*.MP3 files, i 5-9 five .jpg files; over 1000 folders that is
                // 2000, 3000 and 5000 files.
                if (i < 2) {
                    name = "song" + std::to_string(i) + ".mp3";
                    bytes = &big;
                } else if (i < 5) {
                    name = "clip" + std::to_string(i) + ".MP3";
                } else {
                    name = "cover" + std::to_string(i) + ".jpg";
                }
                std::ofstream(dir / name, std::ios::binary).write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
            }
        }
    }
    std::ofstream(tree / "done") << n;
    return tree;
}

// One sink serves the add worker, the log and the search; entries counts added and found entries
// alike, and it is atomic, read back with load once the work ends.
struct Silent final : zd::core::AddWorkerEvents, zd::core::LogSink, zd::core::SearchResults {
    std::atomic<int> entries { 0 };
    void entryReady(zd::core::LayoutEntry) override { ++entries; }
    void busyChanged(bool) override { }
    void showLog() override { }
    void log(std::string_view) override { }
    void found(zd::core::LayoutEntry) override { ++entries; }
    void finished(int) override { }
};

void addThousandMp3Files(benchmark::State& state)
{
    auto files = thousandFiles();
    zd::audio::AudioProbe probe;
    for (auto _ : state) {
        Silent events;
        zd::core::AddQueue queue;
        zd::core::AddWorker worker(queue, probe, events, events);
        for (auto const& file : files)
            queue.push({ file, {}, {}, true });
        // The worker starts only after all 1000 files are queued, and stop follows the drain, so
        // the timed span covers all of the processing.
        worker.start();
        queue.waitUntilDrained();
        worker.stop();
        // Each file must give exactly one entry; any other count marks the run as failed.
        if (events.entries != 1000)
            state.SkipWithError("not every file was added");
    }
    // kIsRate divides by elapsed time, so 1000 files per iteration become files per second; the
    // inverted rate on the next line gives time per file.
    state.counters["files_per_second"] = benchmark::Counter(1000.0 * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["us_per_file"] = benchmark::Counter(1000.0 * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert) ;
}
BENCHMARK(addThousandMp3Files)->Unit(benchmark::kMillisecond)->UseRealTime();

// ffprobe counting the frames of 100 of the same files, one process per file as a script would.
void ffprobeHundredFiles(benchmark::State& state)
{
    auto files = thousandFiles();
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i)
            run("ffprobe -v error -count_frames -show_entries stream=nb_read_frames " + files[static_cast<std::size_t>(i)].string() + " >/dev/null");
    }
    state.counters["files_per_second"] = benchmark::Counter(100.0 * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["us_per_file"] = benchmark::Counter(100.0 * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(ffprobeHundredFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void searchTenThousandFiles(benchmark::State& state, std::string text)
{
    fs::path tree = searchTree();
    zd::audio::AudioProbe probe;
    for (auto _ : state) {
        Silent events;
        zd::core::FolderSearch search(probe, events);
        search.start({ tree, text, zd::core::SearchField::All });
        search.wait();
        // Overwritten each iteration, so this counter shows the count of the last search.
        state.counters["found"] = static_cast<double>(events.entries.load());
    }
    state.counters["files_per_second"] = benchmark::Counter(10000.0 * state.iterations(), benchmark::Counter::kIsRate);
}
// Two searches over the same tree: one with empty text, and one with text that appears in the
// sample's tags but in no file name.
BENCHMARK_CAPTURE(searchTenThousandFiles, empty_text, std::string())->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(searchTenThousandFiles, tag_text, std::string("players"))->Unit(benchmark::kMillisecond)->UseRealTime();

void findTenThousandFiles(benchmark::State& state)
{
    fs::path tree = searchTree();
    for (auto _ : state)
        run("find " + tree.string() + " -iname '*.mp3' -size +64000c >/dev/null");
    state.counters["files_per_second"] = benchmark::Counter(10000.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(findTenThousandFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

}
