/*
 * Serves texts from an INI language file by section and key, falling back to the built-in English
 * table for numbered strings. Values are cut to kLanguageValueLimit before unescaping, and
 * format() compares printf conversions with the English text before handing over arguments. One
 * immutable Language is shared through an atomic shared_ptr that always holds a language, and
 * enumerateLanguages builds the menu from the Language folder.
 */
#include "core/strings/Language.h"

#include "core/strings/StringTable.h"
#include "core/text/Text.h"

#include <algorithm>
#include <atomic>

namespace zd::core {

namespace {

enum class Escapes { LineFeedOnly, LineFeedAndTab };

// Turns a backslash plus n, and a backslash plus t when asked, into the control character; any
// other byte, a trailing backslash included, is copied. A backslash is never escaped itself, so in
// a doubled backslash followed by n the second backslash still starts a line feed.
std::string unescape(std::string_view value, Escapes escapes)
{
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            if (value[i + 1] == 'n') {
                out += '\n';
                ++i;
                continue;
            }
            if (value[i + 1] == 't' && escapes == Escapes::LineFeedAndTab) {
                out += '\t';
                ++i;
                continue;
            }
        }
        out += value[i];
    }
    return out;
}

std::atomic<std::shared_ptr<Language const>>& activeSlot()
{
    // Built on first use with an English-only language, and setActiveLanguage replaces null with a
    // fresh one, so activeLanguage() never returns null.
    static std::atomic<std::shared_ptr<Language const>> slot { std::make_shared<Language const>() };
    return slot;
}

}

Language::Language(IniFile file)
    : m_file(std::move(file))
{
}

Language Language::load(std::filesystem::path const& path)
{
    auto file = IniFile::load(path);
    return file.ok() ? Language(std::move(file.value())) : Language();
}

std::string Language::rawValue(std::string_view section, std::string_view key) const
{
    // A missing key reads as empty. The cut is made on raw bytes before unescaping, and unescaping
    // only shortens, so results stay within the limit.
    return text::cutUtf8(m_file.get(section, key).value_or(std::string {}), kLanguageValueLimit);
}

std::string Language::text(std::string_view section, std::string_view key) const
{
    return unescape(rawValue(section, key), Escapes::LineFeedOnly);
}

std::string Language::string(StringId id, std::string_view section) const
{
    // The key is the decimal id: StringId::CloseButton reads key "156". An empty replacement
    // counts as missing.
    std::string replacement = unescape(rawValue(section, std::to_string(static_cast<int>(id))), Escapes::LineFeedAndTab);
    if (!replacement.empty())
        return replacement;
    return std::string(builtinString(id));
}

std::string Language::vformat(StringId id, std::va_list args) const
{
    std::string pattern = string(id);
    std::string_view english = builtinString(id);
    // Example: English "%d of %d" gives "d d "; a replacement "%s de %d" gives "s d ", so the
    // English pattern is formatted instead.
    if (conversionSignature(pattern) != conversionSignature(english))
        pattern = std::string(english);
    return text::vformat(pattern.c_str(), args);
}

std::string Language::format(StringId id, ...) const
{
    std::va_list args;
    va_start(args, id);
    std::string out = vformat(id, args);
    va_end(args);
    return out;
}

std::string conversionSignature(std::string_view format)
{
    std::string signature;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        ++i;
        if (i < format.size() && format[i] == '%')
            continue;
        // Flags, width, precision and length modifiers are free; the conversion letter is not.
        while (i < format.size() && std::string_view("-+ #0123456789.*hlLqjzt'").find(format[i]) != std::string_view::npos) {
            if (format[i] == '*')
                signature += "* ";
            ++i;
        }
        // The first byte after flags and modifiers is taken as the letter, or "?" at the end of
        // the text. So "%ld" and "%d" both give "d", and "%*d" gives "* d" because the star takes
        // an argument.
        signature += i < format.size() ? format[i] : '?';
        signature += ' ';
    }
    return signature;
}

std::shared_ptr<Language const> activeLanguage() { return activeSlot().load(); }

void setActiveLanguage(std::shared_ptr<Language const> language)
{
    activeSlot().store(language ? std::move(language) : std::make_shared<Language const>());
}

std::string langString(StringId id, std::string_view section) { return activeLanguage()->string(id, section); }

std::string langText(std::string_view section, std::string_view key) { return activeLanguage()->text(section, key); }

std::string langFormat(StringId id, ...)
{
    std::va_list args;
    va_start(args, id);
    std::string out = activeLanguage()->vformat(id, args);
    va_end(args);
    return out;
}

std::filesystem::path helpFileFor(std::filesystem::path const& appDir, std::filesystem::path const& languageFile)
{
    std::string stem = languageFile.stem().string(); // "lang_deu"
    auto candidate = appDir / "Help" / (stem + ".html");
    std::error_code ec;
    if (std::filesystem::is_regular_file(candidate, ec))
        return candidate;
    return appDir / "Help" / "lang_eng.html";
}

std::vector<LanguageMenuItem> enumerateLanguages(std::filesystem::path const& appDir)
{
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // Errors end the scan quietly: a missing Language folder gives an empty list.
    for (auto it = std::filesystem::directory_iterator(appDir / "Language", ec); !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::string name = it->path().filename().string();
        // The pattern lang_???.ini: exactly three characters between "lang_" and ".ini".
        if (name.size() == 12 && text::startsWithIgnoringCase(name, "lang_") && text::equalsIgnoringCase(name.substr(8), ".ini"))
            files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());

    std::vector<LanguageMenuItem> items;
    for (auto const& file : files) {
        // English is the fixed menu item, so its file is left out whatever its letter case.
        if (text::toLower(file.filename().string()) == "lang_eng.ini")
            continue;
        std::string displayName = Language::load(file).text("General", "Language");
        if (displayName.empty())
            continue;
        // Only accepted files are counted, so skipped ones leave no gap: the third listed file
        // gets 58002, and at most 121 files fit.
        int command = kFirstLanguageCommand + static_cast<int>(items.size());
        if (command > kLastLanguageCommand)
            break;
        items.push_back({ command, std::move(displayName), file, helpFileFor(appDir, file) });
    }
    return items;
}

}
