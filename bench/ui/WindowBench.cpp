// The main window against the engine alone: adding a folder of 1000 files (measured by the add
// worker, rows arriving in batches) and deleting every row of a long list at once. Run off
// screen: QT_QPA_PLATFORM=offscreen ./build/bench/zd_ui_bench
#include "audio/probe/AudioProbe.h"
#include "core/app/Application.h"
#include "core/layout/AddWorker.h"
#include "core/layout/DroppedPaths.h"
#include "core/layout/LayoutModel.h"
#include "ui/layout/TrackListView.h"
#include "ui/window/MainWindow.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <mutex>

using namespace zd;

namespace {

// Builds one QApplication for the whole process on the first call and keeps it until exit; every
// window benchmark calls this first.
void ensureApplication()
{
    static std::unique_ptr<QApplication> app = [] {
        // This has to happen before QApplication is constructed; a platform already named in the
        // environment is left as it is.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // Static because QApplication keeps referring to argc and argv for its whole life.
        static int argc = 1;
        static char name[] = "zd_ui_bench";
        static char* argv[] = { name, nullptr };
        return std::make_unique<QApplication>(argc, argv);
    }();
}

// A folder of `count` short WAV files (a tenth of a second each), made once per count.
std::filesystem::path musicFolder(int count)
{
    // One folder per count in the temp directory, reused while its done marker exists.
    auto folder = std::filesystem::temp_directory_path() / ("zd-ui-bench-" + std::to_string(count));
    if (std::filesystem::exists(folder / "done"))
        return folder;
    std::filesystem::create_directories(folder);
    // 17640 bytes is a tenth of a second of silence: 44100 Hz × 2 channels × 2 bytes = 176400
    // bytes a second.
    std::string data(17640, '\0');
    for (int i = 0; i < count; ++i) {
        char name[32];
        // Five digits keep the names sorted in number order, for example track00042.wav.
        std::snprintf(name, sizeof name, "track%05d.wav", i);
        std::ofstream out(folder / name, std::ios::binary);
        auto u32 = [&out](std::uint32_t v) { out.write(reinterpret_cast<char const*>(&v), 4); };
        auto u16 = [&out](std::uint16_t v) { out.write(reinterpret_cast<char const*>(&v), 2); };
        out.write("RIFF", 4);
        // The RIFF size is the file less its first 8 bytes: 36 header bytes plus the data, so 36 +
        // 17640 = 17676.
        u32(36 + std::uint32_t(data.size()));
        out.write("WAVEfmt ", 8);
        // The fmt chunk: length 16, PCM (1), 2 channels, 44100 Hz, 176400 bytes a second, 4-byte
        // blocks, 16 bits a sample.
        u32(16), u16(1), u16(2), u32(44100), u32(176400), u16(4), u16(16);
        out.write("data", 4);
        u32(std::uint32_t(data.size()));
        out.write(data.data(), std::streamsize(data.size()));
    }
    // Written last, so a partly generated folder is never taken as complete.
    std::ofstream(folder / "done") << "";
    return folder;
}

// Opens the main window on its own settings directory. The members are destroyed in reverse order,
// so the window goes before the Startup it was handed.
struct Window {
    Window()
        : dir(std::filesystem::temp_directory_path() / "zd-ui-bench-app")
    {
        std::filesystem::create_directories(dir);
        startup = std::make_unique<core::Startup>(core::startUp(core::AppPaths::forDirectory(dir)));
        window = std::make_unique<ui::MainWindow>(*startup, ui::MainWindow::Options { false, nullptr });
        window->resize(1000, 700);
        window->show();
        window->start();
    }
    std::filesystem::path dir;
    std::unique_ptr<core::Startup> startup;
    std::unique_ptr<ui::MainWindow> window;
};

void BM_WindowAddsFolder(benchmark::State& state)
{
    ensureApplication();
    auto folder = musicFolder(int(state.range(0)));
    // One window serves all iterations; the layout is cleared between them, so each iteration adds
    // into an empty list.
    Window w;
    for (auto _ : state) {
        w.window->addPaths({ QString::fromStdString(folder.string()) });
        // Blocks until the adds end, so the timing covers both the add worker and the rows
        // reaching the layout.
        w.window->waitForAdds();
        state.PauseTiming();
        // Untimed: the row count must equal the file count, and clear then restores the empty
        // list.
        if (w.window->layout().size() != std::size_t(state.range(0)))
            state.SkipWithError("not every file was added");
        w.window->layout().clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WindowAddsFolder)->Arg(1000)->Unit(benchmark::kMillisecond);

// The same files through the engine alone: the add worker into a layout without a window.
void BM_EngineAddsFolder(benchmark::State& state)
{
    auto folder = musicFolder(int(state.range(0)));
    for (auto _ : state) {
        core::AddQueue queue;
        audio::AudioProbe probe;
        // entryReady appends under the mutex; the vector is read only after stop has returned.
        struct Collect final : core::AddWorkerEvents, core::LogSink {
            std::mutex mutex;
            std::vector<core::LayoutEntry> entries;
            void entryReady(core::LayoutEntry entry) override
            {
                std::lock_guard lock(mutex);
                entries.push_back(std::move(entry));
            }
            void busyChanged(bool) override { }
            void showLog() override { }
            void log(std::string_view) override { }
        } collect;
        // Declared after queue, probe and collect, so the worker is destroyed before everything it
        // refers to.
        core::AddWorker worker(queue, probe, collect, collect);
        // Unlike the layout benchmark, the worker starts before the files are queued, so probing
        // overlaps the queueing.
        worker.start();
        for (auto& file : core::expandPaths({ folder }).files)
            queue.push({ std::move(file), {}, {}, true });
        queue.waitUntilDrained();
        worker.stop();
        // Building the model stays inside the timing and stands in for the window's own rows.
        core::LayoutModel layout;
        for (auto& entry : collect.entries)
            layout.append(std::move(entry));
        benchmark::DoNotOptimize(layout.size());
    }
}
BENCHMARK(BM_EngineAddsFolder)->Arg(1000)->Unit(benchmark::kMillisecond);

core::LayoutEntry entry(int i)
{
    core::LayoutEntry e;
    e.title = "Track " + std::to_string(i);
    e.path = "/music/track" + std::to_string(i) + ".wav";
    // Three seconds of CD audio: 176400 bytes a second × 3 = 529200.
    e.cdBytes = 176400 * 3;
    e.measured = core::LengthKind::Measured;
    e.checked = true;
    return e;
}

// Every row selected (Ctrl+A in the list) and deleted with the Delete command.
void BM_WindowDeletesAllSelected(benchmark::State& state)
{
    ensureApplication();
    Window w;
    for (auto _ : state) {
        // Filling the list, letting the view take the rows and selecting them are all untimed;
        // only the Delete command and the events it posts are measured.
        state.PauseTiming();
        std::vector<core::LayoutEntry> entries;
        for (int i = 0; i < state.range(0); ++i)
            entries.push_back(entry(i));
        w.window->appendEntries(std::move(entries));
        QApplication::processEvents();
        w.window->trackList()->selectAll();
        state.ResumeTiming();
        w.window->runCommand(ui::CommandId::EditDelete);
        QApplication::processEvents();
        // All 5000 rows must be gone after each delete, otherwise the run fails.
        if (w.window->layout().size() != 0)
            state.SkipWithError("rows left");
    }
}
BENCHMARK(BM_WindowDeletesAllSelected)->Arg(5000)->Unit(benchmark::kMillisecond);

// A batch of 1000 rows joining a list of 5000, as the add worker delivers them.
void BM_WindowAppendsToALongList(benchmark::State& state)
{
    ensureApplication();
    Window w;
    std::vector<core::LayoutEntry> base;
    for (int i = 0; i < 5000; ++i)
        base.push_back(entry(i));
    // The 5000 base rows are added once, outside the loop.
    w.window->appendEntries(std::move(base));
    for (auto _ : state) {
        std::vector<core::LayoutEntry> batch;
        for (int i = 0; i < state.range(0); ++i)
            batch.push_back(entry(i));
        w.window->appendEntries(std::move(batch));
        QApplication::processEvents();
        // Untimed cleanup removes every row past the base, for example indices 5000 to 5999 after
        // a batch of 1000, so each iteration appends to a list of 5000 rows.
        state.PauseTiming();
        std::vector<std::size_t> added;
        for (std::size_t i = 5000; i < w.window->layout().size(); ++i)
            added.push_back(i);
        w.window->layout().removeRows(std::move(added));
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WindowAppendsToALongList)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_EngineDeletesAll(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        core::LayoutModel layout;
        for (int i = 0; i < state.range(0); ++i)
            layout.append(entry(i));
        state.ResumeTiming();
        // Removes from the last row down to 0 (4999 to 0 for 5000 rows), so each index stays valid
        // as the list shrinks.
        for (auto i = layout.size(); i-- > 0;)
            layout.remove(i);
        benchmark::DoNotOptimize(layout.size());
    }
}
BENCHMARK(BM_EngineDeletesAll)->Arg(5000)->Unit(benchmark::kMillisecond);

}
