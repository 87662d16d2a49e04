/*
 * Builds CD-TEXT items, text items as cut, zero-terminated ISO 8859-1 bytes and binary items as
 * copies of the given bytes. It also converts between UTF-8 and ISO 8859-1 by decoding each
 * sequence by hand.
 */
#include "disc/cdtext/CdTextItem.h"

#include <algorithm>
#include <string>

namespace zd::disc {

CdTextItem CdTextItem::latin1Text(int packType, int blockNumber, std::string_view latin1)
{
    // Example: "AB\0CD" becomes A, B and then the terminating zero; the 253-character cut applies
    // to what remains.
    latin1 = latin1.substr(0, latin1.find('\0'));
    latin1 = latin1.substr(0, cdtext::kMaxTextCharacters);
    CdTextItem item { CdTextKind::Text, packType, blockNumber, {} };
    item.data.assign(latin1.begin(), latin1.end());
    item.data.push_back(0);
    return item;
}

CdTextItem CdTextItem::utf8Text(int packType, int blockNumber, std::string_view utf8)
{
    return latin1Text(packType, blockNumber, latin1FromUtf8(utf8));
}

CdTextItem CdTextItem::binary(int packType, int blockNumber, std::span<std::uint8_t const> bytes)
{
    return { CdTextKind::Binary, packType, blockNumber, std::vector<std::uint8_t>(bytes.begin(), bytes.end()) };
}

namespace {

// The length of the UTF-8 sequence led by `lead`, 0 when `lead` cannot start one.
int sequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    // 0xC0, 0xC1 and leads above 0xF4 are left out, so those bytes count as not UTF-8.
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

}

std::string latin1FromUtf8(std::string_view utf8)
{
    std::string latin1;
    latin1.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        auto lead = static_cast<unsigned char>(utf8[i]);
        int length = sequenceLength(lead);
        // A sequence is accepted only if it fits in the input and each byte after the lead has the
        // form 10xxxxxx.
        bool valid = length > 0 && i + length <= utf8.size();
        for (int k = 1; valid && k < length; ++k)
            valid = (static_cast<unsigned char>(utf8[i + k]) & 0xC0) == 0x80;
        if (!valid) {
            // Not UTF-8: most likely a tag already in ISO 8859-1, so the byte is kept.
            latin1.push_back(static_cast<char>(lead));
            ++i;
            continue;
        }
        // 0x7F >> length masks the lead's payload bits: 0x1F for two bytes, 0x0F for three and
        // 0x07 for four. Example: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
        char32_t codePoint = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k)
            codePoint = (codePoint << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        latin1.push_back(codePoint <= 0xFF ? static_cast<char>(codePoint) : '?');
        i += length;
    }
    return latin1;
}

std::string utf8FromLatin1(std::string_view latin1)
{
    std::string utf8;
    utf8.reserve(latin1.size());
    for (char c : latin1) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            utf8.push_back(c);
        } else {
            // Each byte from 0x80 up becomes two bytes: 0xE9 gives 0xC0 | 3 = C3 and 0x80 | 0x29 =
            // A9.
            utf8.push_back(static_cast<char>(0xC0 | (byte >> 6)));
            utf8.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        }
    }
    return utf8;
}

}
