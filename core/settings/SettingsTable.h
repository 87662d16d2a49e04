#pragma once

#include "core/settings/Settings.h"

#include <cstddef>
#include <span>
#include <string_view>
#include <variant>

namespace zd::core {

// One key of the settings file: where it lives, which field it fills, and whether the program
// writes it back (keys not written keep whatever the user put in the file).
struct SettingKey {
    std::string_view section;
    std::string_view key;
    std::variant<int Settings::*, std::string Settings::*> field;
    enum class Saved { Yes, No } saved { Saved::Yes };
    std::size_t maxBytes { 1023 }; // string keys: a longer value is cut at this length
};

// Every key in the order the loader reads them.
std::span<SettingKey const> settingKeys();

}
