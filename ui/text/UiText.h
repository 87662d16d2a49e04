#pragma once

#include "core/strings/StringId.h"

#include <QString>

#include <string>
#include <string_view>

namespace zd::ui {

// Texts between the engine (UTF-8 std::string) and Qt.
inline QString qs(std::string const& text) { return QString::fromStdString(text); }
inline QString qs(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }
inline std::string utf8(QString const& text) { return text.toStdString(); }

// The active language's replacement of string `id` in `section`, else the built-in text.
QString uiString(core::StringId id, std::string_view section = "STRINGS");
// The text of `key` in `section` of the active language, or `fallback` when it has none.
QString uiText(std::string_view section, std::string_view key, QString const& fallback);
QString uiText(std::string_view section, int key, QString const& fallback);
// A formatted string of section STRINGS (printf arguments, checked against the English text).
QString uiFormat(core::StringId id, ...);

// A Windows colour value (0x00BBGGRR) as red, green, blue.
struct Rgb {
    int red, green, blue;
};
constexpr Rgb fromColorRef(int value)
{
    return { value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF };
}

}
