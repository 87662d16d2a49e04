#include "disc/cdtext/CdTextLatin1.h"

#include "disc/cdtext/CdTextItem.h"

#include <string_view>

namespace zd::disc {

namespace {

// Latin Extended-A (U+0100 to U+017F, UTF-8 lead bytes 0xC4 and 0xC5) without its marks, one
// letter per code point; '*' marks the ligatures that become two letters (kOthers).
constexpr std::string_view kExtendedA = "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGg"
                                        "GgGgHhHhIiIiIiIiIi**JjKkkLlLlLlL"
                                        "lLlNnNnNnnNnOoOoOo**RrRrRrSsSsSs"
                                        "SsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
static_assert(kExtendedA.size() == 0x80);

struct Replacement {
    std::string_view utf8;
    char const* ascii;
};

// Further characters with an obvious ASCII form: ligatures, the Romanian comma-below letters,
// and the punctuation word processors put into titles.
constexpr Replacement kOthers[] = {
    { "\u0132", "IJ" }, { "\u0133", "ij" }, { "\u0152", "OE" }, { "\u0153", "oe" },
    { "\u0192", "f" }, { "\u0218", "S" }, { "\u0219", "s" }, { "\u021A", "T" }, { "\u021B", "t" },
    { "\u2010", "-" }, { "\u2011", "-" }, { "\u2012", "-" }, { "\u2013", "-" }, { "\u2014", "-" }, { "\u2015", "-" },
    { "\u2018", "'" }, { "\u2019", "'" }, { "\u201A", "'" }, { "\u201B", "'" },
    { "\u201C", "\"" }, { "\u201D", "\"" }, { "\u201E", "\"" }, { "\u201F", "\"" },
    { "\u2026", "..." }, { "\u2032", "'" }, { "\u2033", "\"" }, { "\u2039", "<" }, { "\u203A", ">" },
};

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Replaces the characters above with their ASCII forms and leaves every other byte alone.
std::string withAsciiForms(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            out.push_back(utf8[i++]);
            continue;
        }
        bool matched = false;
        for (auto const& replacement : kOthers) {
            if (utf8.substr(i).starts_with(replacement.utf8)) {
                out += replacement.ascii;
                i += replacement.utf8.size();
                matched = true;
                break;
            }
        }
        if (matched)
            continue;
        if ((lead == 0xC4 || lead == 0xC5) && i + 1 < utf8.size() && isContinuation(utf8[i + 1])) {
            out.push_back(kExtendedA[static_cast<std::size_t>(((lead & 0x01) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F))]);
            i += 2;
            continue;
        }
        out.push_back(utf8[i]);
        ++i;
    }
    return out;
}

}

std::string cdTextLatin1(std::string_view utf8)
{
    std::string latin1 = latin1FromUtf8(withAsciiForms(utf8));
    // Control characters have no place in a title on a player's display.
    for (char& c : latin1) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || (byte >= 0x7F && byte < 0xA0))
            c = '?';
    }
    return latin1;
}

}
