#pragma once

#include <string>
#include <string_view>

namespace zd::core::json {

// A JSON string literal, quotes included, with the escapes JSON requires. Bytes that are not
// valid UTF-8 become U+FFFD so the output always parses.
std::string quote(std::string_view text);

}
