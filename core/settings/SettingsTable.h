#pragma once

#include "core/settings/Settings.h"

#include <cstddef>
#include <span>
#include <string_view>
#include <variant>

namespace zd::core {

// One key of the settings file: where it lives, which field it fills, and whether the program
// writes it back (keys not written keep whatever the user put in the file). Every field but a
// text is a decimal number in the file: a flag 0 or 1, the driver choice its number.
struct SettingKey {
    using Field = std::variant<int Settings::*, bool Settings::*, DriverChoice Settings::*, std::string Settings::*>;

    std::string_view section;
    std::string_view key;
    Field field;
    enum class Saved { Yes, No } saved { Saved::Yes };
    std::size_t maxBytes { 1023 }; // string keys: a longer value is cut at this length

    bool holdsText() const { return std::holds_alternative<std::string Settings::*>(field); }
};

// Every key in the order the loader reads them.
std::span<SettingKey const> settingKeys();

}
