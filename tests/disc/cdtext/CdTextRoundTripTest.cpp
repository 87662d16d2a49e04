// Layouts of 1, 2, 15 and 99 tracks with texts of several lengths are encoded, carried through
// the R-W blocks of the lead-in, decoded back to packs and read by libcdio's CD-TEXT parser, an
// independent implementation. Layouts whose texts do not fit into one block must fail cleanly.
#include "disc/cdtext/CdTextDecoder.h"
#include "disc/cdtext/CdTextEncoder.h"
#include "support/ReferenceCrc.h"
#include "disc/plan/DiscPlan.h"
#include "core/text/Text.h"

#include <gtest/gtest.h>

#if ZD_HAVE_LIBCDIO
#include <cdio/cdtext.h>
#endif

#include <memory>
#include <string>
#include <vector>

namespace zd {
namespace {

enum class TextKind { Empty, Short, TwelveBytes, LibcdioLongest, Longest, Latin1 };

// libcdio 2.1 refuses a field longer than this ("Field too long") and then drops all CD-TEXT.
constexpr std::size_t kLibcdioLongestField = 253;
// The longest title or artist a layout row holds.
constexpr std::size_t kLayoutTextLimit = 259;

char const* nameOf(TextKind kind)
{
    switch (kind) {
    case TextKind::Empty:
        return "empty";
    case TextKind::Short:
        return "short";
    case TextKind::TwelveBytes:
        return "12 bytes";
    case TextKind::LibcdioLongest:
        return "253 characters";
    case TextKind::Longest:
        return "259 characters, written as 253";
    case TextKind::Latin1:
        return "Latin-1";
    }
    return "";
}

// The text of `track` (0 = disc) for `type`, in ISO 8859-1; each differs from the others so that
// a text read for the wrong track shows.
std::string textFor(TextKind kind, int type, int track)
{
    char letter = type == disc::cdtext::kTitle ? 'T' : 'P';
    std::string tag = core::text::format("%c%02d", letter, track);
    switch (kind) {
    case TextKind::Empty:
        return {};
    case TextKind::Short:
        return tag;
    case TextKind::TwelveBytes:
        return tag + "-abcdefg"; // 11 characters and the zero fill one pack
    case TextKind::LibcdioLongest:
        return (tag + std::string(kLibcdioLongestField, 'y')).substr(0, kLibcdioLongestField);
    case TextKind::Longest:
        return (tag + std::string(kLayoutTextLimit, 'x')).substr(0, kLayoutTextLimit);
    case TextKind::Latin1:
        return tag + " Caf\xE9 M\xFCller \xDF";
    }
    return {};
}

// What the disc holds of that text: at most the longest text written.
std::string writtenText(TextKind kind, int type, int track)
{
    return textFor(kind, type, track).substr(0, disc::cdtext::kMaxTextCharacters);
}

struct Layout {
    disc::DiscPlan plan;
    int tracks { 0 };
    TextKind kind { TextKind::Empty };
};

void fill(Layout& layout, int tracks, TextKind kind)
{
    layout.tracks = tracks;
    layout.kind = kind;
    disc::PlannedTrack track;
    track.length = disc::Msf::fromFrames(4500);
    for (int i = 0; i < tracks; ++i)
        ASSERT_TRUE(layout.plan.appendTrack(track).ok());
    layout.plan.setCdTextLanguage(0, disc::cdtext::kLanguageEnglish);
    for (int t = 0; t <= tracks; ++t)
        for (int type : { disc::cdtext::kTitle, disc::cdtext::kPerformer })
            layout.plan.addCdTextItem(t, disc::CdTextItem::latin1Text(type, 0, textFor(kind, type, t)));
}

// Text packs of one type hold the texts back to back, so their number follows from the lengths.
int expectedPacks(int tracks, TextKind kind)
{
    int packs = 3;
    for (int type : { disc::cdtext::kTitle, disc::cdtext::kPerformer }) {
        int bytes = 0;
        for (int t = 0; t <= tracks; ++t)
            bytes += static_cast<int>(writtenText(kind, type, t).size()) + 1;
        packs += (bytes + 11) / 12;
    }
    return packs;
}

void checkPacks(std::vector<disc::CdTextPack> const& packs, disc::CdTextEncoder const& encoder, Layout const& layout)
{
    std::array<int, 16> counts {};
    for (std::size_t i = 0; i < packs.size(); ++i) {
        disc::CdTextPack const& pack = packs[i];
        std::uint16_t crc = static_cast<std::uint16_t>(~test::referenceCrc16(pack.bytes.data(), 16));
        EXPECT_EQ((pack.bytes[16] << 8) | pack.bytes[17], crc) << "CRC of pack " << i;
        EXPECT_EQ(pack.sequence(), static_cast<int>(i));
        EXPECT_EQ(pack.block(), 0);
        EXPECT_FALSE(pack.doubleByte());
        ++counts[pack.type() - 0x80];
    }
    auto const& size = encoder.sizeInformation(0);
    for (int type = 0; type < 16; ++type)
        EXPECT_EQ(size[4 + type], counts[type]) << "count of type 0x8" << std::hex << type;
    EXPECT_EQ(size[1], 1);
    EXPECT_EQ(size[2], layout.tracks);
    EXPECT_EQ(size[20], static_cast<int>(packs.size()) - 1);
    EXPECT_EQ(size[28], disc::cdtext::kLanguageEnglish);
}

void checkTexts(disc::CdTextContent const& content, Layout const& layout)
{
    EXPECT_EQ(content.badCrcPacks, 0);
    ASSERT_EQ(content.blocks.size(), 1u);
    disc::CdTextBlock const& block = content.blocks[0];
    EXPECT_EQ(block.language, disc::cdtext::kLanguageEnglish);
    for (int type : { disc::cdtext::kTitle, disc::cdtext::kPerformer }) {
        EXPECT_EQ(block.texts.at(type).size(), static_cast<std::size_t>(layout.tracks + 1));
        for (int t = 0; t <= layout.tracks; ++t)
            EXPECT_EQ(block.text(type, t), writtenText(layout.kind, type, t)) << "type " << type << " track " << t;
    }
}

#if ZD_HAVE_LIBCDIO
void checkWithLibcdio(std::vector<disc::CdTextPack> const& packs, Layout const& layout)
{
    std::vector<std::uint8_t> raw;
    for (disc::CdTextPack const& pack : packs)
        raw.insert(raw.end(), pack.bytes.begin(), pack.bytes.end());
    std::unique_ptr<cdtext_t, void (*)(cdtext_t*)> owner(cdtext_init(), cdtext_destroy);
    cdtext_t* parsed = owner.get();
    ASSERT_NE(parsed, nullptr);
    ASSERT_EQ(cdtext_data_init(parsed, raw.data(), raw.size()), 0);
    EXPECT_TRUE(cdtext_select_language(parsed, CDTEXT_LANGUAGE_ENGLISH));
    for (int t = 0; t <= layout.tracks; ++t) {
        struct Field {
            cdtext_field_t field;
            int type;
        };
        for (Field f : { Field { CDTEXT_FIELD_TITLE, disc::cdtext::kTitle }, Field { CDTEXT_FIELD_PERFORMER, disc::cdtext::kPerformer } }) {
            char const* read = cdtext_get_const(parsed, f.field, static_cast<track_t>(t));
            EXPECT_EQ(read ? std::string(read) : std::string(), disc::utf8FromLatin1(writtenText(layout.kind, f.type, t)))
                << "libcdio, type " << f.type << " track " << t;
        }
    }
}
#endif

class CdTextRoundTrip : public testing::TestWithParam<std::tuple<int, TextKind>> { };

TEST_P(CdTextRoundTrip, PacksSurviveTheLeadInAndAnotherParser)
{
    auto [tracks, kind] = GetParam();
    SCOPED_TRACE(core::text::format("%d tracks, %s texts", tracks, nameOf(kind)));
    Layout layout;
    fill(layout, tracks, kind);
    disc::CdTextEncoder encoder(layout.plan);
    Status encoded = encoder.encode();
    int packCount = expectedPacks(tracks, kind);
    if (packCount > disc::CdTextEncoder::kMaxPacksPerBlock) {
        ASSERT_FALSE(encoded.ok());
        EXPECT_NE(encoded.error().text.find(core::text::format("needs %d packs", packCount)), std::string::npos) << encoded.error().text;
        EXPECT_TRUE(encoder.packs().empty());
        return;
    }
    ASSERT_TRUE(encoded.ok()) << encoded.error().text;
    ASSERT_EQ(static_cast<int>(encoder.packs().size()), packCount);

    // The lead-in as the recorder receives it: one block per sector, cycling twice.
    std::vector<std::uint8_t> leadIn;
    for (int pass = 0; pass < 2; ++pass)
        for (disc::PwSubChannel96 const& block : encoder.subChannelBlocks())
            leadIn.insert(leadIn.end(), block.bytes().begin(), block.bytes().end());
    std::vector<disc::CdTextPack> packs = disc::firstPass(disc::packsFromRwBlocks(leadIn));
    ASSERT_EQ(packs, encoder.packs());

    checkPacks(packs, encoder, layout);
    checkTexts(disc::readCdTextPacks(packs), layout);
#if ZD_HAVE_LIBCDIO
    // Every layout, the longest texts included: libcdio must take the CD-TEXT whole.
    checkWithLibcdio(packs, layout);
#endif
}

INSTANTIATE_TEST_SUITE_P(Layouts, CdTextRoundTrip,
    testing::Combine(testing::Values(1, 2, 15, 99),
        testing::Values(TextKind::Empty, TextKind::Short, TextKind::TwelveBytes, TextKind::LibcdioLongest, TextKind::Longest,
            TextKind::Latin1)));

}
}
