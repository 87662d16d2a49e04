#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zd::disc {

namespace cdtext {

// Pack types of the CD-TEXT format (Red Book / MMC).
inline constexpr int kTitle = 0x80;
inline constexpr int kPerformer = 0x81;
inline constexpr int kSongwriter = 0x82;
inline constexpr int kComposer = 0x83;
inline constexpr int kArranger = 0x84;
inline constexpr int kMessage = 0x85;
inline constexpr int kDiscId = 0x86;
inline constexpr int kGenre = 0x87;
inline constexpr int kTocInfo = 0x88;
inline constexpr int kTocInfo2 = 0x89;
inline constexpr int kCode = 0x8E; // UPC/EAN of the disc, ISRC of the tracks
inline constexpr int kSizeInfo = 0x8F;

inline constexpr int kFirstPackType = 0x80;
inline constexpr int kLastPackType = 0x8F;
inline constexpr int kBlockCount = 8;
// The longest text written; the terminating zero comes on top. The layout's texts go up to 259
// characters, but readers built on libcdio refuse a field longer than 253 bytes and then drop
// the whole CD-TEXT of the disc, so longer texts are cut here.
inline constexpr int kMaxTextCharacters = 253;
// The language code of English in the CD-TEXT size information.
inline constexpr int kLanguageEnglish = 0x09;

// Types 0x80-0x85 and 0x8E exist per track; the others describe the disc only.
inline bool isPerTrackType(int packType)
{
    return (packType >= kTitle && packType <= kMessage) || packType == kCode;
}

}

enum class CdTextKind {
    Text = 0,
    Binary = 2,
};

// One CD-TEXT item: a text (ISO 8859-1 characters and their terminating zero byte) or binary
// data, of one pack type in one block.
struct CdTextItem {
    CdTextKind kind { CdTextKind::Text };
    int packType { cdtext::kTitle };
    int blockNumber { 0 };
    std::vector<std::uint8_t> data;

    // A text item from ISO 8859-1 bytes: cut at the first zero byte and at 253 characters, then
    // terminated by a zero byte. An empty text is an item of length 1.
    static CdTextItem latin1Text(int packType, int blockNumber, std::string_view latin1);
    // A text item from UTF-8 (the layout's texts): characters beyond ISO 8859-1 become '?', and
    // bytes that are no valid UTF-8 are taken as ISO 8859-1 characters as they are.
    static CdTextItem utf8Text(int packType, int blockNumber, std::string_view utf8);
    static CdTextItem binary(int packType, int blockNumber, std::span<std::uint8_t const> bytes);
};

// Converts UTF-8 to ISO 8859-1 as `CdTextItem::utf8Text` does (no cut, no terminator).
std::string latin1FromUtf8(std::string_view utf8);
// ISO 8859-1 (CD-TEXT character code 0) to UTF-8, for showing texts read from a disc.
std::string utf8FromLatin1(std::string_view latin1);

}
