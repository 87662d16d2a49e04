/*
 * Converts between the Settings record and the ini file by walking the settingKeys() table. Each
 * key names a section, a key and a member pointer, and the variant type of that pointer decides
 * whether the value is text, number, flag or driver choice. Loading starts from the defaults and
 * overwrites only the keys that are found and parse. Saving rewrites only the keys marked
 * Saved::Yes into the file as it is currently on disk. Both the loader and setSettingFromText
 * finish with applyLoadClamps.
 */
#include "core/settings/SettingsStore.h"

#include "core/ini/IniFile.h"
#include "core/text/Text.h"

namespace zd::core {

namespace {

// Puts a number read from the file into a field that is not a text: a flag is set by any
// number but 0, the driver choice is range-checked.
void storeNumber(Settings& settings, SettingKey::Field const& field, int number)
{
    if (auto const* intField = std::get_if<int Settings::*>(&field))
        settings.*(*intField) = number;
    else if (auto const* flagField = std::get_if<bool Settings::*>(&field))
        settings.*(*flagField) = number != 0;
    else if (auto const* choiceField = std::get_if<DriverChoice Settings::*>(&field))
        settings.*(*choiceField) = driverChoiceFromNumber(number);
}

}

SettingsStore::SettingsStore(AppPaths paths)
    : m_paths(std::move(paths))
{
}

void applyLoadClamps(Settings& settings)
{
    // A count below 1 falls back to 5, not to 1, so RetryTimes=0 loads as 5, while a small
    // watchdog value is raised to the minimum: 100 becomes 409600.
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
    // A missing or unreadable file still yields the full defaults, and the Temp folder has already
    // been created.
    if (!file.ok())
        return settings;

    for (auto const& key : settingKeys()) {
        auto stored = file->get(key.section, key.key);
        if (!stored)
            continue;
        if (key.holdsText()) {
            settings.*std::get<std::string Settings::*>(key.field) = text::cutUtf8(*stored, key.maxBytes);
        } else if (auto number = text::parseDecimal(*stored)) {
            storeNumber(settings, key.field, *number);
        }
    }
    applyLoadClamps(settings);
    // An empty TempDir would put the extracted files into the root folder: the default instead.
    if (text::trim(settings.tempDir).empty())
        settings.tempDir = Settings::defaults(m_paths).tempDir;
    return settings;
}

Status SettingsStore::save(Settings const& settings) const
{
    auto file = IniFile::load(m_paths.settingsFile());
    // The file is read again first so that lines outside the table survive; if that read fails,
    // its error is returned and nothing is written.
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
    if (auto const* flagField = std::get_if<bool Settings::*>(&key.field))
        return settings.*(*flagField) ? "1" : "0";
    if (auto const* choiceField = std::get_if<DriverChoice Settings::*>(&key.field))
        return std::to_string(static_cast<int>(settings.*(*choiceField)));
    return settings.*std::get<std::string Settings::*>(key.field);
}

Status setSettingFromText(Settings& settings, SettingKey const& key, std::string_view value)
{
    if (key.holdsText()) {
        settings.*std::get<std::string Settings::*>(key.field) = text::cutUtf8(value, key.maxBytes);
    } else {
        auto number = text::parseDecimal(value);
        if (!number)
            return Error::invalid(std::string(key.section) + "/" + std::string(key.key) + " wants a decimal number, not \"" + std::string(value) + "\"");
        storeNumber(settings, key.field, *number);
    }
    // The clamps run over the whole record, so setting RetryTimes to "0" stores 5.
    applyLoadClamps(settings);
    return {};
}

SettingKey const* findSettingKey(std::string_view section, std::string_view key)
{
    for (auto const& entry : settingKeys()) {
        // Returns a pointer into the static table, which stays valid for the life of the program;
        // the section tells Window/x apart from Player/x.
        if (text::equalsIgnoringCase(entry.section, section) && text::equalsIgnoringCase(entry.key, key))
            return &entry;
    }
    return nullptr;
}

}
