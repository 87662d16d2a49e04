#include "cli/LayoutLoading.h"

#include "audio/probe/AudioProbe.h"
#include "core/layout/AddWorker.h"
#include "core/playlist/PlaylistPaths.h"
#include "core/playlist/PlaylistReader.h"
#include "core/text/Text.h"

#include <iostream>
#include <mutex>

namespace zd::cli {

namespace {

// Collects what the add worker delivers, in order, for the command's own thread.
class Collector final : public AddWorkerEvents, public LogSink {
public:
    void entryReady(LayoutEntry entry) override
    {
        std::lock_guard lock(m_mutex);
        m_entries.push_back(std::move(entry));
    }
    void busyChanged(bool) override { }
    void showLog() override { }
    void log(std::string_view text) override
    {
        std::lock_guard lock(m_mutex);
        ++m_failures;
        std::string line = logLineNow(text);
        std::cerr << line.substr(0, line.size() - 2) << '\n';
    }

    std::vector<LayoutEntry> takeEntries()
    {
        std::lock_guard lock(m_mutex);
        return std::move(m_entries);
    }
    int failures() const { return m_failures; }

private:
    std::mutex m_mutex;
    std::vector<LayoutEntry> m_entries;
    int m_failures { 0 };
};

}

void loadLayout(std::vector<std::string> const& inputs, int resyncLimit, LoadedLayout& loaded)
{
    AddQueue queue;
    for (auto const& input : inputs) {
        std::filesystem::path path = std::filesystem::absolute(input);
        if (playlistFormatOf(path) == PlaylistFormat::None) {
            queue.push({ path, {}, {}, true });
            continue;
        }
        auto listed = readPlaylist(path);
        if (!listed.ok()) {
            std::cerr << text::trim(listed.error().text) << '\n';
            ++loaded.failures;
            continue;
        }
        for (auto& file : listed.value())
            queue.push({ std::move(file), {}, {}, true });
    }

    AudioProbe probe(resyncLimit);
    Collector collector;
    AddWorker worker(queue, probe, collector, collector);
    worker.start();
    queue.waitUntilDrained();
    worker.stop();
    loaded.failures += collector.failures();
    for (auto& entry : collector.takeEntries())
        loaded.layout.append(std::move(entry));
}

}
