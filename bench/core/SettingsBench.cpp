// Start-up cost of the settings store and the language lookup that every message goes through.
#include "core/ini/IniFile.h"
#include "core/settings/SettingsStore.h"
#include "core/strings/Language.h"

#include <benchmark/benchmark.h>
#include <filesystem>

namespace {

std::string typicalSettingsFile()
{
    zd::AppPaths paths = zd::AppPaths::forDirectory("/nonexistent");
    zd::Settings settings = zd::Settings::defaults(paths);
    zd::IniFile file;
    for (auto const& key : zd::settingKeys())
        file.set(key.section, key.key, zd::settingText(settings, key));
    return file.serialize();
}

void parseSettingsFile(benchmark::State& state)
{
    std::string text = typicalSettingsFile();
    for (auto _ : state) {
        auto file = zd::IniFile::parse(text);
        benchmark::DoNotOptimize(file.get("MISC", "AlbumArtist"));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(parseSettingsFile);

void formatTranslatedMessage(benchmark::State& state)
{
    std::string text = "[STRINGS]\n";
    for (int id = 100; id < 330; ++id)
        text += std::to_string(id) + "=Text %d number " + std::to_string(id) + "\n";
    zd::Language language(zd::IniFile::parse(text));
    for (auto _ : state)
        benchmark::DoNotOptimize(language.format(175, 1, 2, 3));
}
BENCHMARK(formatTranslatedMessage);

}
