#pragma once

#include "core/app/AppPaths.h"
#include "core/base/Error.h"
#include "core/settings/Settings.h"
#include "core/settings/SettingsTable.h"

#include <string>

namespace zd::core {

// Loads and saves the settings record from and to Zudevadud.ini.
class SettingsStore {
public:
    explicit SettingsStore(AppPaths paths);

    // Reads every key in table order; a missing or unusable value takes its default. Applies
    // the clamps of RetryTimes and MP3DecoderWatchDog and creates the Temp folder with its
    // parents first. A missing or unreadable file is not an error: everything is default.
    Settings load() const;

    // Writes every key that is saved back into the file as it is on disk now, keeping every
    // other line, through a temporary file and a rename.
    Status save(Settings const& settings) const;

    AppPaths const& paths() const { return m_paths; }

private:
    AppPaths m_paths;
};

// The value of a key as the settings file holds it ("%d" for numbers, 0 or 1 for flags).
std::string settingText(Settings const& settings, SettingKey const& key);

// Sets a key from text, as the loader would read it (cut, clamped). Fails on a number that is
// not a number.
Status setSettingFromText(Settings& settings, SettingKey const& key, std::string_view value);

// The key of the table with this section and name (without regard to case); null if none.
SettingKey const* findSettingKey(std::string_view section, std::string_view key);

// Applies the clamps the loader applies to values read from the file.
void applyLoadClamps(Settings& settings);

}
