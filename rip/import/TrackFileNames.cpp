/*
 * Builds the folder and file names of extracted tracks. cleanFileTitle makes one title fit for a
 * file name. TrackFileNames adds fallbacks for empty titles and keeps one extraction's names
 * distinct by remembering each name it gave, lower-cased.
 */
#include "rip/import/TrackFileNames.h"

#include "core/strings/Language.h"
#include "core/text/Text.h"

namespace zd::rip {

namespace {

// Bytes of 0x80 and above do not count as control characters, so UTF-8 letters pass.
bool isControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

bool isReplaced(char c) { return kReplacedCharacters.find(c) != std::string_view::npos || isControl(c); }

std::string usableReplacement(std::string_view replacement)
{
    // An empty replacement passes this loop, and the replaced characters are then simply dropped.
    for (char c : replacement) {
        if (isReplaced(c))
            return "_";
    }
    return std::string(replacement);
}

// Leading dots would hide the file; blanks around the name only confuse.
std::string_view withoutLeadingDots(std::string_view name)
{
    name = core::text::trim(name);
    // Example: " . .x" trims to ". .x", loses its dot and trims to ".x", then becomes "x".
    while (!name.empty() && name.front() == '.')
        name = core::text::trim(name.substr(1));
    return name;
}

}

std::string discFolder(std::string_view tempDir, std::uint32_t cacheDiscId)
{
    // "/tmp//" with the id 0x1A2B gives "/tmp/DISC#1A2B/".
    while (!tempDir.empty() && tempDir.back() == '/')
        tempDir.remove_suffix(1);
    return std::string(tempDir) + core::text::format("/DISC#%X/", static_cast<unsigned>(cacheDiscId));
}

std::string cleanFileTitle(std::string_view title, std::string_view replacement)
{
    std::string with = usableReplacement(replacement);
    std::string cleaned;
    for (char c : title) {
        if (isReplaced(c))
            cleaned += with;
        else
            cleaned += c;
    }
    std::string cut = core::text::cutUtf8(withoutLeadingDots(cleaned), kMaxFileTitleBytes);
    // Trimmed again because the cut can end on a blank.
    return std::string(core::text::trim(cut));
}

std::string TrackFileNames::nameFor(std::string_view title, int row)
{
    std::string name = cleanFileTitle(title, m_replacement);
    if (name.empty())
        name = cleanFileTitle(core::langFormat(core::StringId::TrackNumberTitle, row + 1), m_replacement);
    if (name.empty())
        name = core::text::format("Track %02d", row + 1);

    std::string unique = name;
    // Example: once "Intro" is used, "INTRO" becomes "INTRO (2)" and a third "intro" becomes
    // "intro (3)".
    for (int n = 2; m_used.contains(core::text::toLower(unique)); ++n)
        unique = name + core::text::format(" (%d)", n);
    m_used.insert(core::text::toLower(unique));
    return unique;
}

}
