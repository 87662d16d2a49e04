#pragma once

#include "core/base/Error.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace zd::core {

// The three-letter upper-case language abbreviation ("ENU", "DEU", "FRA") of a POSIX locale
// name such as "de_DE.UTF-8". "C", "POSIX" and empty names give "ENU".
std::string languageAbbreviation(std::string_view localeName);

// The abbreviation of the locale this process runs in (LC_ALL, then LC_MESSAGES, then LANG).
std::string systemLanguageAbbreviation();

// Writes LangID of section Language into device.txt, keeping the rest of the file.
Status writeLanguageId(std::filesystem::path const& deviceFile, std::string_view languageId);

}
