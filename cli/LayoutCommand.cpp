#include "cli/Args.h"
#include "cli/LayoutLoading.h"
#include "core/app/Application.h"
#include "core/layout/LayoutModel.h"
#include "core/layout/LayoutText.h"
#include "core/playlist/PlaylistPaths.h"
#include "core/playlist/PlaylistWriter.h"
#include "core/text/Json.h"
#include "core/text/Text.h"

#include <iostream>

namespace zd::cli {

namespace {

std::string minutesSeconds(std::uint64_t seconds)
{
    return core::text::format("%02d:%02d", static_cast<int>(seconds / 60), static_cast<int>(seconds % 60));
}

void printRows(core::LayoutModel const& layout)
{
    for (std::size_t i = 0; i < layout.size(); ++i) {
        core::LayoutRow const& row = layout.row(i);
        std::cout << core::text::format("%3s  ", std::string(core::text::trim(row.column(core::LayoutColumn::Number))).c_str())
                  << row.column(core::LayoutColumn::Length) << "  " << row.column(core::LayoutColumn::Title);
        if (!row.entry.artist.empty())
            std::cout << " / " << row.entry.artist;
        if (!row.entry.album.empty())
            std::cout << " / " << row.entry.album;
        std::cout << "  (" << row.column(core::LayoutColumn::Location) << ")\n";
    }
}

void printCapacity(core::LayoutTotals const& totals)
{
    std::cout << totals.statusText << '\n'
              << "Capacity: " << minutesSeconds(totals.seconds) << " of 80:00 ("
              << core::text::format("%.1f%%", 100.0 * static_cast<double>(std::min<std::uint64_t>(totals.seconds, 4800)) / 4800) << " of the scale"
              << (totals.seconds >= core::CapacityBar::kOverFrom ? ", past 74 minutes" : "")
              << (totals.seconds > 4800 ? ", longer than an 80-minute disc" : "") << ")\n";
}

void printJson(core::LayoutModel const& layout)
{
    std::cout << "{\n  \"tracks\": [";
    char const* separator = "\n";
    for (auto const* entry : layout.checkedEntries()) {
        std::cout << separator << "    {\"title\": " << core::json::quote(core::displayTitle(*entry)) << ", \"artist\": " << core::json::quote(entry->artist)
                  << ", \"album\": " << core::json::quote(entry->album) << ", \"seconds\": " << entry->cdBytes / core::kCdBytesPerSecond
                  << ", \"cdBytes\": " << entry->cdBytes << ", \"path\": " << core::json::quote(entry->path) << "}";
        separator = ",\n";
    }
    core::LayoutTotals const& totals = layout.totals();
    std::cout << "\n  ],\n  \"totalTracks\": " << totals.tracks << ",\n  \"totalCdBytes\": " << totals.cdBytes
              << ",\n  \"totalSeconds\": " << totals.seconds << ",\n  \"pastSeventyFourMinutes\": "
              << (totals.seconds >= core::CapacityBar::kOverFrom ? "true" : "false") << "\n}\n";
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
    if (saveTo && core::playlistFormatOf(*saveTo) == core::PlaylistFormat::None)
        return usageError("layout", "--save wants a file ending in .m3u or .pls");

    core::Startup startup = core::startUp(core::AppPaths::forRunningProgram());
    LoadedLayout loaded;
    loadLayout(inputs, startup.settings.mp3DecoderWatchDog, loaded);
    core::LayoutModel const& layout = loaded.layout;
    int failures = loaded.failures;

    if (asJson)
        printJson(layout);
    else if (toc)
        std::cout << layout.tocText();
    else {
        printRows(layout);
        printCapacity(layout.totals());
    }
    if (saveTo) {
        if (auto status = core::writePlaylist(*saveTo, layout.checkedEntries()); !status.ok()) {
            std::cerr << core::text::trim(status.error().text) << '\n';
            return 1;
        }
    }
    return failures == 0 ? 0 : 1;
}

}
