/*
 * Byte-level text helpers: trimming, ASCII case comparison, UTF-8-aware cutting, strict decimal
 * parsing and printf-style formatting into std::string. foldCase decodes UTF-8 itself and lowers
 * each code point through a UTF-8 locale that is looked up once per process, leaving invalid bytes
 * as they are.
 */
#include "core/text/Text.h"

#include <cctype>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cwctype>
#include <locale.h>
#include <vector>

namespace zd::core::text {

std::string_view trim(std::string_view text)
{
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string toLower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

namespace {

// The C library's Unicode character tables, independent of the process locale; null when the
// C library has no UTF-8 locale at all (then only ASCII letters are folded).
locale_t unicodeLocale()
{
    // Looked up once, on the first call, in a thread-safe static; the locale is kept for the life
    // of the process.
    static locale_t const locale = [] {
        locale_t found = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        if (!found)
            found = ::newlocale(LC_CTYPE_MASK, "en_US.UTF-8", static_cast<locale_t>(nullptr));
        return found;
    }();
    return locale;
}

// Decodes the UTF-8 sequence at `text[i]`; its length is 0 when the bytes are not a valid,
// shortest-form sequence.
char32_t decodeUtf8(std::string_view text, std::size_t i, std::size_t& length)
{
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    length = 0;
    // Lead bytes 0xC0, 0xC1 and 0xF5 and above are rejected outright: they could only start
    // overlong two-byte forms or values past 0x10FFFF.
    int count = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3 : lead >= 0xF0 && lead < 0xF5 ? 4 : 0;
    if (count == 0 || i + static_cast<std::size_t>(count) > text.size())
        return 0;
    // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three and
    // 0x07 for four. Example: C3 A9 gives 0x03 << 6 | 0x29 = 0xE9.
    char32_t code = count == 1 ? lead : lead & (0x7F >> count);
    for (int k = 1; k < count; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        code = code << 6 | (byte(i + k) & 0x3F);
    }
    // Overlong two-byte forms were already excluded by the lead range; three- and four-byte forms
    // are checked here, together with surrogates.
    bool overlong = (count == 3 && code < 0x800) || (count == 4 && code < 0x10000);
    if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    length = static_cast<std::size_t>(count);
    return code;
}

void appendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | code >> 18);
        out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}

std::string foldCase(std::string_view utf8)
{
    std::string folded;
    folded.reserve(utf8.size());
    locale_t const locale = unicodeLocale();
    std::size_t i = 0;
    while (i < utf8.size()) {
        auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            // ASCII is folded without the locale, so A to Z always fold, even when no UTF-8 locale
            // exists.
            folded += static_cast<char>(lead >= 'A' && lead <= 'Z' ? lead + ('a' - 'A') : lead);
            ++i;
            continue;
        }
        std::size_t length = 0;
        char32_t code = decodeUtf8(utf8, i, length);
        if (length == 0) {
            // An invalid byte is copied unchanged, and decoding resumes at the next byte.
            folded += static_cast<char>(lead);
            ++i;
            continue;
        }
        // Each code point is lowered to a single code point and re-encoded as UTF-8.
        char32_t lower = locale ? static_cast<char32_t>(::towlower_l(static_cast<wint_t>(code), locale)) : code;
        appendUtf8(folded, lower);
        i += length;
    }
    return folded;
}

std::string_view skipByteOrderMark(std::string_view text)
{
    // A text converted twice may carry the mark twice; none of them is text.
    while (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    return text;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

std::string cutUtf8(std::string_view text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return std::string(text);
    std::size_t end = maxBytes;
    // Step back over continuation bytes (10xxxxxx) so the cut lands before a sequence start.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return std::string(text.substr(0, end));
}

std::optional<int> parseDecimal(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    std::size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + (text[i] - '0');
        // Stopping only past INT_MAX + 1 lets "-2147483648" through with a 32-bit int. A positive
        // 2147483648 passes this check and is rejected after the sign is applied.
        if (value > static_cast<long long>(INT_MAX) + 1)
            return std::nullopt;
        ++i;
        ++digits;
    }
    // Text after the digits is ignored, so "12ab" gives 12; a lone sign gives nothing.
    if (digits == 0)
        return std::nullopt;
    if (negative)
        value = -value;
    if (value > INT_MAX || value < INT_MIN)
        return std::nullopt;
    return static_cast<int>(value);
}

std::string vformat(char const* fmt, std::va_list args)
{
    std::va_list copy;
    va_copy(copy, args);
    // The first call only measures, and it works on a copy because reading a va_list uses it up;
    // the second call then formats from the original.
    int needed = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    // An empty result and an encoding error both give an empty string.
    if (needed <= 0)
        return {};
    // The extra byte takes the terminator that vsnprintf writes; resize then drops it.
    std::string out(static_cast<std::size_t>(needed) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), fmt, args);
    out.resize(static_cast<std::size_t>(needed));
    return out;
}

std::string format(char const* fmt, ...)
{
    std::va_list args;
    va_start(args, fmt);
    std::string out = vformat(fmt, args);
    va_end(args);
    return out;
}

}
