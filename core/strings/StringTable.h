#pragma once

#include <span>
#include <string_view>

namespace zd::core {

// One built-in English text of the string table.
struct StringEntry {
    int id;
    std::string_view text;
};

// Every numbered text of the program in ascending id order. Language files replace them by id.
std::span<StringEntry const> builtinStrings();

// The built-in English text of `id`; empty when the table has none.
std::string_view builtinString(int id);

}
