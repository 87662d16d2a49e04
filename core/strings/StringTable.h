#pragma once

#include "core/strings/StringId.h"

#include <span>
#include <string_view>

namespace zd::core {

// One built-in English text of the string table.
struct StringEntry {
    StringId id;
    std::string_view text;
};

// Every numbered text of the program in ascending id order. Language files replace them by id.
std::span<StringEntry const> builtinStrings();

// The built-in English text of `id`.
std::string_view builtinString(StringId id);
// The built-in English text of a number read from outside (a language file's key); empty when
// the table has none.
std::string_view builtinString(int number);

}
