#include "core/settings/SettingsStore.h"

#include "core/ini/IniFile.h"
#include "core/text/Text.h"

namespace zd::core {

SettingsStore::SettingsStore(AppPaths paths)
    : m_paths(std::move(paths))
{
}

void applyLoadClamps(Settings& settings)
{
    if (settings.retryTimes < kMinRetryTimes)
        settings.retryTimes = kDefaultRetryTimes;
    if (settings.mp3DecoderWatchDog < kMinDecoderWatchDog)
        settings.mp3DecoderWatchDog = kMinDecoderWatchDog;
}

Settings SettingsStore::load() const
{
    Settings settings = Settings::defaults(m_paths);
    // The default Temp folder exists whatever TempDir names, so the import always has a place.
    std::error_code ignored;
    std::filesystem::create_directories(m_paths.tempDir, ignored);

    auto file = IniFile::load(m_paths.settingsFile());
    if (!file.ok())
        return settings;

    for (auto const& key : settingKeys()) {
        auto stored = file->get(key.section, key.key);
        if (!stored)
            continue;
        if (auto const* intField = std::get_if<int Settings::*>(&key.field)) {
            if (auto number = text::parseDecimal(*stored))
                settings.*(*intField) = *number;
        } else {
            settings.*std::get<std::string Settings::*>(key.field) = text::cutUtf8(*stored, key.maxBytes);
        }
    }
    applyLoadClamps(settings);
    return settings;
}

Status SettingsStore::save(Settings const& settings) const
{
    auto file = IniFile::load(m_paths.settingsFile());
    if (!file.ok())
        return file.error();
    for (auto const& key : settingKeys()) {
        if (key.saved == SettingKey::Saved::Yes)
            file->set(key.section, key.key, settingText(settings, key));
    }
    return file->save(m_paths.settingsFile());
}

std::string settingText(Settings const& settings, SettingKey const& key)
{
    if (auto const* intField = std::get_if<int Settings::*>(&key.field))
        return std::to_string(settings.*(*intField));
    return settings.*std::get<std::string Settings::*>(key.field);
}

Status setSettingFromText(Settings& settings, SettingKey const& key, std::string_view value)
{
    if (auto const* intField = std::get_if<int Settings::*>(&key.field)) {
        auto number = text::parseDecimal(value);
        if (!number)
            return Error::invalid(std::string(key.section) + "/" + std::string(key.key) + " wants a decimal number, not \"" + std::string(value) + "\"");
        settings.*(*intField) = *number;
    } else {
        settings.*std::get<std::string Settings::*>(key.field) = text::cutUtf8(value, key.maxBytes);
    }
    applyLoadClamps(settings);
    return {};
}

SettingKey const* findSettingKey(std::string_view section, std::string_view key)
{
    for (auto const& entry : settingKeys()) {
        if (text::equalsIgnoringCase(entry.section, section) && text::equalsIgnoringCase(entry.key, key))
            return &entry;
    }
    return nullptr;
}

}
