/*
 * Converts CDDB text from ISO-8859-1 to UTF-8 and cleans values for storage. cleanCddbValue works
 * on text that is already UTF-8, which is why it looks for C1 controls as two-byte sequences.
 */
#include "rip/cddb/CddbText.h"

#include "core/text/Text.h"

namespace zd::rip {

std::string latin1ToUtf8(std::string_view latin1)
{
    std::string utf8;
    // One eighth extra is only a reserve guess; each byte of 0x80 or above grows to two bytes.
    utf8.reserve(latin1.size() + latin1.size() / 8);
    for (char c : latin1) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            utf8 += c;
        } else {
            // For example, 0xE9 becomes 0xC3 0xA9: the top two bits go into the lead byte and the
            // low six into the continuation byte.
            utf8 += static_cast<char>(0xC0 | (byte >> 6));
            utf8 += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return utf8;
}

std::string cleanCddbValue(std::string_view value)
{
    std::string clean;
    clean.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        auto byte = static_cast<unsigned char>(value[i]);
        // A backslash at the very end, or one before any other character, is kept as it is. "A\nB"
        // becomes "A B".
        if (byte == '\\' && i + 1 < value.size()) {
            char next = value[i + 1];
            if (next == 'n' || next == 't' || next == '\\') {
                clean += next == '\\' ? '\\' : ' ';
                ++i;
                continue;
            }
        }
        // C1 controls arrive as U+0080..U+009F, that is 0xC2 0x80..0x9F in UTF-8.
        if (byte == 0xC2 && i + 1 < value.size() && static_cast<unsigned char>(value[i + 1]) >= 0x80
            && static_cast<unsigned char>(value[i + 1]) < 0xA0) {
            clean += ' ';
            ++i;
            continue;
        }
        // Bytes of 0x80 and above pass unchanged, so the other UTF-8 sequences stay whole.
        clean += (byte < 0x20 || byte == 0x7F) ? ' ' : value[i];
    }
    return std::string(core::text::trim(clean));
}

}
