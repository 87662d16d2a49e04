#include "audio/probe/AudioProbe.h"
#include "cli/Args.h"
#include "core/app/Application.h"
#include "core/layout/AddWorker.h"
#include "core/layout/LayoutModel.h"
#include "core/layout/LayoutText.h"
#include "core/playlist/PlaylistPaths.h"
#include "core/playlist/PlaylistReader.h"
#include "core/playlist/PlaylistWriter.h"
#include "core/text/Json.h"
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

std::string minutesSeconds(std::uint64_t seconds)
{
    return text::format("%02d:%02d", static_cast<int>(seconds / 60), static_cast<int>(seconds % 60));
}

void printRows(LayoutModel const& layout)
{
    for (std::size_t i = 0; i < layout.size(); ++i) {
        LayoutRow const& row = layout.row(i);
        std::cout << text::format("%3s  ", std::string(text::trim(row.column(LayoutColumn::Number))).c_str())
                  << row.column(LayoutColumn::Length) << "  " << row.column(LayoutColumn::Title);
        if (!row.entry.artist.empty())
            std::cout << " / " << row.entry.artist;
        if (!row.entry.album.empty())
            std::cout << " / " << row.entry.album;
        std::cout << "  (" << row.column(LayoutColumn::Location) << ")\n";
    }
}

void printCapacity(LayoutTotals const& totals)
{
    std::cout << totals.statusText << '\n'
              << "Capacity: " << minutesSeconds(totals.seconds) << " of 80:00 ("
              << text::format("%.1f%%", 100.0 * static_cast<double>(std::min<std::uint64_t>(totals.seconds, 4800)) / 4800) << " of the scale"
              << (totals.seconds >= CapacityBar::kOverFrom ? ", past 74 minutes" : "")
              << (totals.seconds > 4800 ? ", longer than an 80-minute disc" : "") << ")\n";
}

void printJson(LayoutModel const& layout)
{
    std::cout << "{\n  \"tracks\": [";
    char const* separator = "\n";
    for (auto const* entry : layout.checkedEntries()) {
        std::cout << separator << "    {\"title\": " << json::quote(displayTitle(*entry)) << ", \"artist\": " << json::quote(entry->artist)
                  << ", \"album\": " << json::quote(entry->album) << ", \"seconds\": " << entry->cdBytes / kCdBytesPerSecond
                  << ", \"cdBytes\": " << entry->cdBytes << ", \"path\": " << json::quote(entry->path) << "}";
        separator = ",\n";
    }
    LayoutTotals const& totals = layout.totals();
    std::cout << "\n  ],\n  \"totalTracks\": " << totals.tracks << ",\n  \"totalCdBytes\": " << totals.cdBytes
              << ",\n  \"totalSeconds\": " << totals.seconds << ",\n  \"pastSeventyFourMinutes\": "
              << (totals.seconds >= CapacityBar::kOverFrom ? "true" : "false") << "\n}\n";
}

}

int runLayout(Args& args)
{
    bool asJson = args.flag("--json");
    bool toc = args.flag("--toc");
    auto saveTo = args.option("--save");
    auto inputs = args.positionals();
    if (args.failed())
        return usageError("layout", args.error());
    if (inputs.empty())
        return usageError("layout", "name at least one file or playlist");
    if (saveTo && playlistFormatOf(*saveTo) == PlaylistFormat::None)
        return usageError("layout", "--save wants a file ending in .m3u or .pls");

    Startup startup = startUp(AppPaths::forRunningProgram());
    int resyncLimit = startup.settings.mp3DecoderWatchDog;

    AddQueue queue;
    int failures = 0;
    for (auto const& input : inputs) {
        std::filesystem::path path = std::filesystem::absolute(input);
        if (playlistFormatOf(path) == PlaylistFormat::None) {
            queue.push({ path, {}, {}, true });
            continue;
        }
        auto listed = readPlaylist(path);
        if (!listed.ok()) {
            std::cerr << text::trim(listed.error().text) << '\n';
            ++failures;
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
    failures += collector.failures();

    LayoutModel layout;
    for (auto& entry : collector.takeEntries())
        layout.append(std::move(entry));

    if (asJson)
        printJson(layout);
    else if (toc)
        std::cout << layout.tocText();
    else {
        printRows(layout);
        printCapacity(layout.totals());
    }
    if (saveTo) {
        if (auto status = writePlaylist(*saveTo, layout.checkedEntries()); !status.ok()) {
            std::cerr << text::trim(status.error().text) << '\n';
            return 1;
        }
    }
    return failures == 0 ? 0 : 1;
}

}
