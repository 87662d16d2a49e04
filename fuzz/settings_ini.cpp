// Feeds arbitrary bytes to the ini reader as a settings file, and the values it finds to the
// settings table as the loader takes them. Every input must end; the reader's own text must read
// back to the same text; every setting must read back the value it prints.
#include "core/ini/IniFile.h"
#include "core/settings/SettingsStore.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    using namespace zd::core;
    auto ini = IniFile::parse(std::string_view(reinterpret_cast<char const*>(data), size));
    std::string const once = ini.serialize();
    if (IniFile::parse(once).serialize() != once)
        std::abort();

    Settings settings;
    for (auto const& key : settingKeys()) {
        if (auto stored = ini.get(key.section, key.key))
            (void)setSettingFromText(settings, key, *stored);
    }
    applyLoadClamps(settings);
    for (auto const& key : settingKeys()) {
        std::string const printed = settingText(settings, key);
        Settings again = settings;
        if (!setSettingFromText(again, key, printed).ok() || settingText(again, key) != printed)
            std::abort();
    }
    return 0;
}
