#include "cli/Args.h"
#include "core/app/AppPaths.h"
#include "core/app/Application.h"
#include "core/settings/SettingsStore.h"
#include "core/text/Json.h"
#include "core/text/Text.h"

#include <iostream>

namespace zd::cli {

namespace {

int setOne(core::SettingsStore const& store, std::vector<std::string> const& words)
{
    if (words.size() != 3)
        return usageError("settings", "'set' takes SECTION/KEY and VALUE");
    auto slash = words[1].find('/');
    core::SettingKey const* key = slash == std::string::npos ? nullptr : core::findSettingKey(words[1].substr(0, slash), words[1].substr(slash + 1));
    if (!key)
        return fail("no setting named \"" + words[1] + "\" (see zudevadud-cli settings)");
    std::string const name = std::string(key->section) + "/" + std::string(key->key);
    // The program reads these keys but never writes them, so a value set here would be lost.
    if (key->saved == core::SettingKey::Saved::No)
        return fail(name + " is read-only: the program reads it from " + store.paths().settingsFile().string()
            + " but never writes it; edit that file to change it");
    // The settings file's reader takes the digits at the start of a value ("5x" is 5); a value
    // typed here must be a whole number, or it is refused rather than stored as something else.
    if (!key->holdsText()) {
        std::string_view value = core::text::trim(words[2]);
        auto number = core::text::parseDecimal(value);
        bool whole = number && value.size() == std::to_string(*number).size() + (value.front() == '+' ? 1 : 0);
        if (!whole)
            return fail(name + " wants a decimal number, not \"" + words[2] + "\"");
    }
    core::Settings settings = store.load();
    if (auto status = core::setSettingFromText(settings, *key, words[2]); !status)
        return fail(status.error().text);
    if (auto status = store.save(settings); !status)
        return fail(status.error().text);
    return 0;
}

}

int runSettings(Args& args)
{
    bool asJson = args.flag("--json");
    auto words = args.positionals();
    if (args.failed())
        return usageError("settings", args.error());

    core::SettingsStore store(core::AppPaths::forRunningProgram());
    if (!words.empty() && words[0] == "set")
        return setOne(store, words);
    if (!words.empty())
        return usageError("settings", "unexpected \"" + words[0] + "\"");

    core::Settings settings = core::startUp(store.paths()).settings;
    // What the device detection would make of these values, so the listing shows what counts.
    core::clampDeviceChoice(settings, -1);

    if (asJson) {
        std::cout << "{\n  \"file\": " << core::json::quote(store.paths().settingsFile().string()) << ",\n  \"settings\": {";
        char const* separator = "\n";
        for (auto const& key : core::settingKeys()) {
            std::string name = std::string(key.section) + "/" + std::string(key.key);
            std::string value = core::settingText(settings, key);
            std::cout << separator << "    " << core::json::quote(name) << ": " << (key.holdsText() ? core::json::quote(value) : value);
            separator = ",\n";
        }
        std::cout << "\n  }\n}\n";
        return 0;
    }
    std::cout << "Settings file: " << store.paths().settingsFile().string() << '\n';
    for (auto const& key : core::settingKeys())
        std::cout << key.section << '/' << key.key << " = " << core::settingText(settings, key) << '\n';
    return 0;
}

}
