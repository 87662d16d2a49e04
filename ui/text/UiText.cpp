/*
 * Fetches the active language's texts from the core and turns them into QString, falling back to
 * built-in text when a lookup comes back empty.
 */
#include "ui/text/UiText.h"

#include "core/strings/Language.h"

#include <cstdarg>

namespace zd::ui {

QString uiString(core::StringId id, std::string_view section)
{
    return qs(core::langString(id, section));
}

QString uiText(std::string_view section, std::string_view key, QString const& fallback)
{
    std::string text = core::langText(section, key);
    // An empty translation counts as missing, so a key set to nothing still shows the fallback.
    return text.empty() ? fallback : qs(text);
}

QString uiText(std::string_view section, int key, QString const& fallback)
{
    return uiText(section, std::to_string(key), fallback);
}

QString uiFormat(core::StringId id, ...)
{
    std::va_list args;
    va_start(args, id);
    std::string text = core::activeLanguage()->vformat(id, args);
    va_end(args);
    return qs(text);
}

}
