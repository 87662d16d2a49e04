#pragma once

#include <cstdarg>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zd::core::text {

std::string_view trim(std::string_view text);
std::string toLower(std::string_view text);
// Lower-cases every character of UTF-8 text by the Unicode simple case mapping ("Über" and
// "ÜBER" both give "über"), so texts can be compared without regard to case in any script.
// Bytes that are not valid UTF-8 are kept as they are.
std::string foldCase(std::string_view utf8);
// The text without its leading UTF-8 byte order marks (one, or several in a row).
std::string_view skipByteOrderMark(std::string_view text);
bool equalsIgnoringCase(std::string_view a, std::string_view b);
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix);

// Cuts `text` to at most `maxBytes` bytes without splitting a UTF-8 sequence.
std::string cutUtf8(std::string_view text, std::size_t maxBytes);

// A decimal integer as the ini reader takes it: blanks, an optional sign, digits; anything after
// the digits is ignored. Nothing when there are no digits or the number does not fit.
std::optional<int> parseDecimal(std::string_view text);

// printf-style formatting into a std::string; the format comes from the string table or a
// language file, so callers pass the arguments the English text expects.
std::string format(char const* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string vformat(char const* fmt, std::va_list args);

}
