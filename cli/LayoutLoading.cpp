/*
 * Builds a layout from command-line paths by expanding them, queuing each file for an add worker,
 * waiting for the queue to drain and then moving the collected entries into the caller's layout.
 * The collector's members share one mutex because the worker delivers entries and log lines while
 * the command's thread later reads them; path expansion failures and worker failures are summed
 * into one count.
 */
#include "cli/LayoutLoading.h"

#include "audio/probe/AudioProbe.h"
#include "core/layout/AddWorker.h"
#include "core/layout/DroppedPaths.h"

#include <iostream>
#include <mutex>

namespace zd::cli {

void LayoutCollector::entryReady(core::LayoutEntry entry)
{
    std::lock_guard lock(m_mutex);
    m_entries.push_back(std::move(entry));
}

void LayoutCollector::log(std::string_view text)
{
    std::lock_guard lock(m_mutex);
    // Each logged line counts as one failure, whatever its text.
    ++m_failures;
    std::string line = core::logLineNow(text);
    // The last two characters of the formatted log line are dropped before this line's own line
    // feed is written.
    std::cerr << line.substr(0, line.size() - 2) << '\n';
}

std::vector<core::LayoutEntry> LayoutCollector::takeEntries()
{
    std::lock_guard lock(m_mutex);
    return std::move(m_entries);
}

int LayoutCollector::failures() const
{
    std::lock_guard lock(m_mutex);
    return m_failures;
}

void loadLayout(std::vector<std::string> const& inputs, int resyncLimit, LoadedLayout& loaded)
{
    core::AddQueue queue;
    auto expanded = core::expandPaths({ inputs.begin(), inputs.end() });
    for (auto const& failure : expanded.failures) {
        std::cerr << failure << '\n';
        ++loaded.failures;
    }
    for (auto& file : expanded.files)
        queue.push({ std::move(file), {}, {}, true });
    audio::AudioProbe probe(resyncLimit);
    LayoutCollector collector;
    core::AddWorker worker(queue, probe, collector, collector);
    worker.start();
    // The entries are read only after the queue has drained and the worker has stopped, so no
    // other thread is still appending to them.
    queue.waitUntilDrained();
    worker.stop();
    // Adds to the path expansion failures already counted above instead of replacing them.
    loaded.failures += collector.failures();
    for (auto& entry : collector.takeEntries())
        loaded.layout.append(std::move(entry));
}

}
