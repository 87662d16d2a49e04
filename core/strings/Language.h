#pragma once

#include "core/ini/IniFile.h"
#include "core/strings/StringId.h"

#include <cstdarg>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zd::core {

// One language file: every visible text can be replaced from it, section by section; whatever
// it lacks falls back to the built-in English text.
class Language {
public:
    Language() = default; // English only
    explicit Language(IniFile file);

    // A missing or unreadable file gives English only; it is never an error.
    static Language load(std::filesystem::path const& path);

    // The value of `key` in `section` with "\n" turned into line feeds; empty when missing.
    std::string text(std::string_view section, std::string_view key) const;

    // The replacement of string `id` in `section` ("\n" and "\t" escapes), or the built-in text.
    std::string string(StringId id, std::string_view section = "STRINGS") const;

    // Formats string `id` of section STRINGS with printf arguments. A replacement whose
    // conversions differ from the English text's (a broken language file) is not trusted with the
    // arguments: the English text is used instead.
    std::string format(StringId id, ...) const;
    std::string vformat(StringId id, std::va_list args) const;

private:
    std::string rawValue(std::string_view section, std::string_view key) const;

    IniFile m_file;
};

// The value length of the language-file reader: longer values are cut there.
inline constexpr std::size_t kLanguageValueLimit = 1019;

// The language in use, shared by every thread. Setting it swaps it as a whole, so a worker
// formatting a message sees either the old or the new language, never a mix.
std::shared_ptr<Language const> activeLanguage();
void setActiveLanguage(std::shared_ptr<Language const> language);

// Short forms over the active language, used by every Part that shows a numbered text.
std::string langString(StringId id, std::string_view section = "STRINGS");
std::string langText(std::string_view section, std::string_view key);
std::string langFormat(StringId id, ...);

// The printf conversions of a format ("%d", "%02d", "%s"...), reduced to their conversion
// letters in order, "%%" left out: "d d s".
std::string conversionSignature(std::string_view format);

// One item of the Language menu after the fixed "&English" item.
struct LanguageMenuItem {
    int command;                    // 58000 + n
    std::string displayName;        // `Language` of section `General`
    std::filesystem::path file;     // the language file
    std::filesystem::path helpFile; // its help file, or the English one
};

inline constexpr int kEnglishLanguageCommand = 32815;
inline constexpr int kFirstLanguageCommand = 58000;
inline constexpr int kLastLanguageCommand = 58120;

// Lists Language/lang_???.ini below `appDir` in name order, skipping lang_eng.ini and files
// without a display name.
std::vector<LanguageMenuItem> enumerateLanguages(std::filesystem::path const& appDir);

// The help file of a language file: Help/lang_CODE.html if it exists, else the English one.
std::filesystem::path helpFileFor(std::filesystem::path const& appDir, std::filesystem::path const& languageFile);

}
