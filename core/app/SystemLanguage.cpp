#include "core/app/SystemLanguage.h"

#include "core/ini/IniFile.h"
#include "core/text/Text.h"

#include <cctype>
#include <cstdlib>

namespace zd::core {

namespace {

struct LocaleAbbreviation {
    std::string_view locale; // language_COUNTRY, or the language alone as the fallback
    std::string_view abbreviation;
};

// The common abbreviations; a locale not listed takes its language's entry, and a language not
// listed its two letters followed by the first letter of the country.
constexpr LocaleAbbreviation known[] = {
    { "en_US", "ENU" }, { "en_GB", "ENG" }, { "en_AU", "ENA" }, { "en_CA", "ENC" }, { "en_NZ", "ENZ" },
    { "en_IE", "ENI" }, { "en", "ENU" }, { "de_DE", "DEU" }, { "de_AT", "DEA" }, { "de_CH", "DES" },
    { "de", "DEU" }, { "fr_FR", "FRA" }, { "fr_CA", "FRC" }, { "fr_BE", "FRB" }, { "fr_CH", "FRS" },
    { "fr", "FRA" }, { "es_ES", "ESN" }, { "es_MX", "ESM" }, { "es", "ESN" }, { "it_IT", "ITA" },
    { "it", "ITA" }, { "nl_NL", "NLD" }, { "nl_BE", "NLB" }, { "nl", "NLD" }, { "pt_BR", "PTB" },
    { "pt_PT", "PTG" }, { "pt", "PTG" }, { "ja", "JPN" }, { "zh_CN", "CHS" }, { "zh_TW", "CHT" },
    { "zh_HK", "ZHH" }, { "zh", "CHS" }, { "ko", "KOR" }, { "ru", "RUS" }, { "pl", "PLK" },
    { "sv", "SVE" }, { "da", "DAN" }, { "fi", "FIN" }, { "nb", "NOR" }, { "no", "NOR" },
    { "cs", "CSY" }, { "hu", "HUN" }, { "tr", "TRK" }, { "el", "ELL" }, { "he", "HEB" },
    { "ar", "ARA" }, { "uk", "UKR" }, { "sk", "SKY" }, { "sl", "SLV" }, { "hr", "HRV" },
    { "ro", "ROM" }, { "bg", "BGR" }, { "ca", "CAT" }, { "is", "ISL" }, { "th", "THA" },
};

}

std::string languageAbbreviation(std::string_view localeName)
{
    // "de_DE.UTF-8@euro" -> "de_DE"
    localeName = localeName.substr(0, localeName.find_first_of(".@"));
    std::string_view language = localeName.substr(0, localeName.find('_'));
    std::string_view country = language.size() < localeName.size() ? localeName.substr(language.size() + 1) : std::string_view {};
    if (language.size() < 2 || language == "C" || language == "POSIX")
        return "ENU";
    for (auto const& entry : known) {
        if (entry.locale == localeName)
            return std::string(entry.abbreviation);
    }
    for (auto const& entry : known) {
        if (entry.locale == language)
            return std::string(entry.abbreviation);
    }
    std::string abbreviation;
    abbreviation += static_cast<char>(std::toupper(static_cast<unsigned char>(language[0])));
    abbreviation += static_cast<char>(std::toupper(static_cast<unsigned char>(language[1])));
    abbreviation += country.empty() ? abbreviation[1] : static_cast<char>(std::toupper(static_cast<unsigned char>(country[0])));
    return abbreviation;
}

std::string systemLanguageAbbreviation()
{
    for (char const* name : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
        if (char const* value = std::getenv(name); value && *value)
            return languageAbbreviation(value);
    }
    return "ENU";
}

Status writeLanguageId(std::filesystem::path const& deviceFile, std::string_view languageId)
{
    auto file = IniFile::load(deviceFile);
    if (!file.ok())
        return file.error();
    if (file->get("Language", "LangID") == std::string(languageId))
        return {};
    file->set("Language", "LangID", languageId);
    return file->save(deviceFile);
}

}
