// Start-up cost of the settings store and the language lookup that every message goes through.
#include "core/ini/IniFile.h"
#include "core/settings/SettingsStore.h"
#include "core/strings/Language.h"

#include <benchmark/benchmark.h>
#include <filesystem>

namespace {

// Writes every known setting key with its default value into an INI file and returns the text, so
// the parse runs on a file with the real key set and size.
std::string typicalSettingsFile()
{
    zd::core::AppPaths paths = zd::core::AppPaths::forDirectory("/nonexistent");
    zd::core::Settings settings = zd::core::Settings::defaults(paths);
    zd::core::IniFile file;
    for (auto const& key : zd::core::settingKeys())
        file.set(key.section, key.key, zd::core::settingText(settings, key));
    return file.serialize();
}

void parseSettingsFile(benchmark::State& state)
{
    std::string text = typicalSettingsFile();
    for (auto _ : state) {
        auto file = zd::core::IniFile::parse(text);
        // Reading one key back keeps the parsed file in use.
        benchmark::DoNotOptimize(file.get("MISC", "AlbumArtist"));
    }
    // Bytes per second come from the whole text size multiplied by the iteration count.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(parseSettingsFile);

void formatTranslatedMessage(benchmark::State& state)
{
    // Builds 230 strings with ids 100 through 329, each holding one %d.
    std::string text = "[STRINGS]\n";
    for (int id = 100; id < 330; ++id)
        text += std::to_string(id) + "=Text %d number " + std::to_string(id) + "\n";
    zd::core::Language language(zd::core::IniFile::parse(text));
    for (auto _ : state)
        benchmark::DoNotOptimize(language.format(zd::core::StringId::LayoutTotals, 1, 2, 3));
}
BENCHMARK(formatTranslatedMessage);

}
