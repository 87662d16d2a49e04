// The CD-TEXT encoder on small layouts whose packs are known byte for byte.
#include "disc/cdtext/CdTextEncoder.h"
#include "disc/cdtext/CdTextRw.h"
#include "disc/cdtext/CdTextDecoder.h"
#include "support/CaptureLog.h"
#include "disc/plan/DiscPlan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zd {
namespace {

using PackBytes = std::vector<int>; // bytes 0-15, the CRC left out

// A pack's first 4 bytes are its header (type, track, sequence, block and character position) and
// the next 12 its text. The CRC follows them.
PackBytes headAndData(disc::CdTextPack const& pack)
{
    return PackBytes(pack.bytes.begin(), pack.bytes.begin() + 16);
}

// Each track is 1000 frames and block 0 is set to English, so tests only add texts. EXPECT_TRUE is
// used because gtest's ASSERT macros need a function returning void.
disc::DiscPlan layout(int tracks)
{
    disc::DiscPlan plan;
    disc::PlannedTrack track;
    track.length = disc::Msf::fromFrames(1000);
    for (int i = 0; i < tracks; ++i)
        EXPECT_TRUE(plan.appendTrack(track).ok());
    plan.setCdTextLanguage(0, disc::cdtext::kLanguageEnglish);
    return plan;
}

// track 0 is the disc and tracks count from 1.
void addText(disc::DiscPlan& plan, int track, int type, std::string const& text, int block = 0)
{
    plan.addCdTextItem(track, disc::CdTextItem::latin1Text(type, block, text));
}

// "AB\0X\0" fits one title pack and "C\0Y\0" one performer pack. Three size packs follow, so
// sequence numbers run 0 to 4.
TEST(CdTextEncoder, DiscAndOneTrackTitleAndPerformer)
{
    disc::DiscPlan plan = layout(1);
    addText(plan, 0, disc::cdtext::kTitle, "AB");
    addText(plan, 0, disc::cdtext::kPerformer, "C");
    addText(plan, 1, disc::cdtext::kTitle, "X");
    addText(plan, 1, disc::cdtext::kPerformer, "Y");
    disc::CdTextEncoder encoder(plan);
    ASSERT_TRUE(encoder.encode().ok());

    auto const& packs = encoder.packs();
    ASSERT_EQ(packs.size(), 5u);
    EXPECT_EQ(headAndData(packs[0]), (PackBytes { 0x80, 0, 0, 0x00, 'A', 'B', 0, 'X', 0, 0, 0, 0, 0, 0, 0, 0 }));
    EXPECT_EQ(headAndData(packs[1]), (PackBytes { 0x81, 0, 1, 0x00, 'C', 0, 'Y', 0, 0, 0, 0, 0, 0, 0, 0, 0 }));
    for (int k = 0; k < 3; ++k) {
        // The size packs' track byte numbers the piece, 0 to 2.
        EXPECT_EQ(packs[2 + k].type(), 0x8F);
        EXPECT_EQ(packs[2 + k].track(), k);
        EXPECT_EQ(packs[2 + k].sequence(), 2 + k);
        EXPECT_EQ(packs[2 + k].block(), 0);
        EXPECT_EQ(packs[2 + k].characterPosition(), 0);
    }
    // Each count sits at 4 plus the low nibble of its pack type, so 0x8F's count is at 19. Index
    // 20 plus a block holds that block's last sequence number, and 28 plus a block holds its
    // language.
    std::array<std::uint8_t, 36> size {};
    size[1] = 1;          // first track
    size[2] = 1;          // last track
    size[4 + 0x0] = 1;    // 0x80
    size[4 + 0x1] = 1;    // 0x81
    size[4 + 0xF] = 3;    // 0x8F
    size[20] = 4;         // last sequence number of block 0
    size[28] = 0x09;      // English
    EXPECT_EQ(encoder.sizeInformation(0), size);
    // The three size packs carry those 36 bytes.
    std::vector<std::uint8_t> carried;
    // Three packs of 12 data bytes carry exactly the 36 bytes.
    for (int k = 2; k < 5; ++k)
        carried.insert(carried.end(), packs[k].data().begin(), packs[k].data().end());
    EXPECT_TRUE(std::equal(size.begin(), size.end(), carried.begin()));
    // Five packs take five sub-channel blocks, as the rwBlockCount table below gives.
    EXPECT_EQ(encoder.subChannelBlockCount(), 5);
}

// 30 characters and a zero take 31 bytes. The packs hold characters 0–11, 12–23 and 24–29, and the
// third position, 24, is written as 15.
TEST(CdTextEncoder, LongTitleCapsTheCharacterPosition)
{
    disc::DiscPlan plan = layout(1);
    addText(plan, 0, disc::cdtext::kTitle, "abcdefghijklmnopqrstuvwxyz1234");
    disc::CdTextEncoder encoder(plan);
    ASSERT_TRUE(encoder.encode().ok());
    auto const& packs = encoder.packs();
    // Three title packs and three size packs.
    ASSERT_EQ(packs.size(), 3u + 3u);
    std::vector<int> positions { packs[0].characterPosition(), packs[1].characterPosition(), packs[2].characterPosition() };
    EXPECT_EQ(positions, (std::vector<int> { 0, 12, 15 }));
    EXPECT_EQ(headAndData(packs[2]), (PackBytes { 0x80, 0, 2, 0x0F, 'y', 'z', '1', '2', '3', '4', 0, 0, 0, 0, 0, 0 }));
}

// "Disc\0Disc\0Two\0Disc\0" is 19 bytes: tracks 1 and 3 repeat the disc title, and 12 bytes go in
// the first pack.
TEST(CdTextEncoder, TrackWithoutItsOwnTextRepeatsTheDiscText)
{
    disc::DiscPlan plan = layout(3);
    addText(plan, 0, disc::cdtext::kTitle, "Disc");
    addText(plan, 2, disc::cdtext::kTitle, "Two");
    // No disc performer: track 1 has none either and gets an empty text, so that track 2's
    // performer is not read as track 1's.
    addText(plan, 2, disc::cdtext::kPerformer, "P2");
    disc::CdTextEncoder encoder(plan);
    ASSERT_TRUE(encoder.encode().ok());
    auto const& packs = encoder.packs();
    ASSERT_EQ(packs.size(), 3u + 3u);
    EXPECT_EQ(headAndData(packs[0]), (PackBytes { 0x80, 0, 0, 0x00, 'D', 'i', 's', 'c', 0, 'D', 'i', 's', 'c', 0, 'T', 'w' }));
    // The pack starts in the middle of track 2's text, so its track byte is 2 and its position is
    // 2 for the "Tw" already written.
    EXPECT_EQ(headAndData(packs[1]), (PackBytes { 0x80, 2, 1, 0x02, 'o', 0, 'D', 'i', 's', 'c', 0, 0, 0, 0, 0, 0 }));
    // Track 1's empty performer, track 2's, track 3's empty one, then the pack's zero padding.
    EXPECT_EQ(headAndData(packs[2]), (PackBytes { 0x81, 1, 2, 0x00, 0, 'P', '2', 0, 0, 0, 0, 0, 0, 0, 0, 0 }));

    // The performer pack's track byte is 1, not 0, because the disc has no performer. The decoder
    // therefore gives texts for tracks 1 to 3 only, three entries.
    disc::CdTextContent content = disc::readCdTextPacks(packs);
    ASSERT_NE(content.block(0), nullptr);
    EXPECT_EQ(content.block(0)->text(disc::cdtext::kTitle, 1), "Disc");
    EXPECT_EQ(content.block(0)->text(disc::cdtext::kTitle, 2), "Two");
    EXPECT_EQ(content.block(0)->text(disc::cdtext::kTitle, 3), "Disc");
    EXPECT_EQ(content.block(0)->text(disc::cdtext::kPerformer, 2), "P2");
    EXPECT_EQ(content.block(0)->texts.at(disc::cdtext::kPerformer).size(), 3u);
}

TEST(CdTextEncoder, CodesAndBinaryItems)
{
    disc::DiscPlan plan = layout(2);
    addText(plan, 2, disc::cdtext::kCode, "USABC9912345");
    std::vector<std::uint8_t> tocInfo(14);
    for (std::size_t i = 0; i < tocInfo.size(); ++i)
        tocInfo[i] = static_cast<std::uint8_t>(0xE0 + i);
    plan.addCdTextItem(0, disc::CdTextItem::binary(disc::cdtext::kTocInfo, 0, tocInfo));
    disc::CdTextEncoder encoder(plan);
    ASSERT_TRUE(encoder.encode().ok());
    auto const& packs = encoder.packs();
    // 0x88 in two binary packs (pieces 0 and 1), then 0x8E: an empty disc code, an empty code for
    // track 1 and track 2's ISRC.
    ASSERT_EQ(packs.size(), 2u + 2u + 3u);
    // 14 binary bytes split 12 and 2. For 0x88 the track byte counts pieces, not tracks.
    EXPECT_EQ(headAndData(packs[0]), (PackBytes { 0x88, 0, 0, 0x00, 0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB }));
    EXPECT_EQ(headAndData(packs[1]), (PackBytes { 0x88, 1, 1, 0x00, 0xEC, 0xED, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }));
    // The two zeros are the empty disc code and track 1's empty code. Track 2's ISRC follows.
    EXPECT_EQ(headAndData(packs[2]), (PackBytes { 0x8E, 0, 2, 0x00, 0, 0, 'U', 'S', 'A', 'B', 'C', '9', '9', '1', '2', '3' }));
    // Position 0x0A counts the ten characters of track 2's code already in the previous pack.
    EXPECT_EQ(headAndData(packs[3]), (PackBytes { 0x8E, 2, 3, 0x0A, '4', '5', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }));
    // The size information counts two packs for each of 0x88 and 0x8E.
    EXPECT_EQ(encoder.sizeInformation(0)[4 + 0x08], 2);
    EXPECT_EQ(encoder.sizeInformation(0)[4 + 0x0E], 2);
}

// Each encoded block has two title packs and three size packs, for 16 and 22 bytes of text. Block
// 2 has a language but no items, and block 3 has items but no language, so neither is written.
TEST(CdTextEncoder, BlocksListEachOthersSequenceNumbersAndLanguages)
{
    disc::DiscPlan plan = layout(1);
    plan.setCdTextLanguage(1, 0x08); // German
    plan.setCdTextLanguage(2, 0x0F); // language set, but no items: block left out
    addText(plan, 0, disc::cdtext::kTitle, "English title", 0);
    addText(plan, 1, disc::cdtext::kTitle, "T", 0);
    addText(plan, 0, disc::cdtext::kTitle, "Deutscher Titel", 1);
    addText(plan, 1, disc::cdtext::kTitle, "Titel", 1);
    addText(plan, 0, disc::cdtext::kTitle, "Never written", 3); // block without a language
    disc::CdTextEncoder encoder(plan);
    ASSERT_TRUE(encoder.encode().ok());
    auto const& packs = encoder.packs();
    ASSERT_EQ(packs.size(), 2u + 3u + 2u + 3u);
    for (std::size_t i = 0; i < packs.size(); ++i) {
        EXPECT_EQ(packs[i].block(), i < 5 ? 0 : 1) << i;
        // Sequence numbers restart at 0 in each block.
        EXPECT_EQ(packs[i].sequence(), static_cast<int>(i % 5)) << i;
    }
    // Each block's size information describes all blocks, not only its own.
    for (int block : { 0, 1 }) {
        auto const& size = encoder.sizeInformation(block);
        EXPECT_EQ(size[20], 4) << block;
        EXPECT_EQ(size[21], 4) << block;
        EXPECT_EQ(size[22], 0) << block;
        EXPECT_EQ(size[28], 0x09) << block;
        EXPECT_EQ(size[29], 0x08) << block;
        EXPECT_EQ(size[30], 0) << block;
    }
}

TEST(CdTextEncoder, SubChannelBlocksTakeFourPacksCyclically)
{
    struct Case {
        int packs;
        int blocks;
    };
    // The count is lcm(packs, 4) / 4: the pack list repeats until it fills whole blocks of four.
    // For example, 6 packs become 12, so 3 blocks, and 5 become 20, so 5 blocks.
    for (Case c : { Case { 1, 1 }, Case { 2, 1 }, Case { 3, 3 }, Case { 4, 1 }, Case { 5, 5 }, Case { 6, 3 }, Case { 8, 2 }, Case { 10, 5 }, Case { 12, 3 } })
        EXPECT_EQ(disc::rwBlockCount(c.packs), c.blocks) << c.packs;
    // No packs take no blocks.
    EXPECT_EQ(disc::rwBlockCount(0), 0);

    // Three texts of one pack each and the size packs: 6 packs, 3 blocks, two passes.
    disc::DiscPlan plan = layout(2);
    addText(plan, 0, disc::cdtext::kTitle, "Album");
    addText(plan, 1, disc::cdtext::kTitle, "1");
    addText(plan, 0, disc::cdtext::kPerformer, "Someone");
    disc::CdTextEncoder encoder(plan);
    ASSERT_TRUE(encoder.encode().ok());
    ASSERT_EQ(encoder.packs().size(), 6u);
    ASSERT_EQ(encoder.subChannelBlockCount(), 3);
    std::vector<std::uint8_t> lead;
    for (disc::PwSubChannel96 const& block : encoder.subChannelBlocks()) {
        for (std::uint8_t symbol : block.bytes())
            EXPECT_EQ(symbol & 0xC0, 0) << "P and Q bits stay clear";
        lead.insert(lead.end(), block.bytes().begin(), block.bytes().end());
    }
    // The three blocks carry twelve packs, the six packs twice. firstPass drops the repetition.
    auto carried = disc::packsFromRwBlocks(lead);
    ASSERT_EQ(carried.size(), 12u);
    for (std::size_t i = 0; i < carried.size(); ++i)
        EXPECT_EQ(carried[i], encoder.packs()[i % 6]) << i;
    EXPECT_EQ(disc::firstPass(carried), encoder.packs());
}

TEST(CdTextEncoder, NothingToWriteIsAnError)
{
    disc::DiscPlan plan = layout(2);
    disc::CdTextEncoder encoder(plan);
    // A plan without items has nothing to encode.
    EXPECT_FALSE(encoder.encode().ok());
    addText(plan, 0, disc::cdtext::kTitle, "Block 1 has no language", 1);
    // An item in a block without a language still gives nothing to write. The failed encode leaves
    // no packs and no blocks.
    EXPECT_FALSE(encoder.encode().ok());
    EXPECT_TRUE(encoder.packs().empty());
    EXPECT_EQ(encoder.subChannelBlockCount(), 0);
}

TEST(CdTextItems, TextsAreCutAndConverted)
{
    // The length argument keeps the embedded zero, and latin1Text cuts the text there.
    std::string withZero("Front\0Back", 10);
    EXPECT_EQ(disc::CdTextItem::latin1Text(disc::cdtext::kTitle, 0, withZero).data, (std::vector<std::uint8_t> { 'F', 'r', 'o', 'n', 't', 0 }));
    // An empty text is just its terminating zero.
    EXPECT_EQ(disc::CdTextItem::latin1Text(disc::cdtext::kTitle, 0, "").data, (std::vector<std::uint8_t> { 0 }));
    auto longItem = disc::CdTextItem::latin1Text(disc::cdtext::kTitle, 0, std::string(400, 'x'));
    EXPECT_EQ(longItem.data.size(), 254u) << "253 characters, the most libcdio-based readers take, and the zero";
    EXPECT_EQ(longItem.data.back(), 0);
    // "Café – 東" : é is in ISO 8859-1, the dash and the CJK character are not.
    auto converted = disc::CdTextItem::utf8Text(disc::cdtext::kTitle, 0, "Caf\xC3\xA9 \xE2\x80\x93 \xE6\x9D\xB1");
    // Each character outside ISO 8859-1 becomes one '?', whatever its UTF-8 length.
    EXPECT_EQ(converted.data, (std::vector<std::uint8_t> { 'C', 'a', 'f', 0xE9, ' ', '?', ' ', '?', 0 }));
    // Bytes that are no UTF-8 are taken as ISO 8859-1 already.
    EXPECT_EQ(disc::latin1FromUtf8("Caf\xE9"), "Caf\xE9");
    EXPECT_EQ(disc::utf8FromLatin1("Caf\xE9"), "Caf\xC3\xA9");
}

TEST(CdTextItems, ContainerReplacesAndSortsAndPlanDropsUnknownTracks)
{
    // The second add for performer in block 1 replaces "b" with "d" instead of adding an item.
    // Type 0x70 and block 8 are refused.
    disc::CdTextContainer container;
    EXPECT_TRUE(container.add(disc::CdTextItem::latin1Text(disc::cdtext::kPerformer, 1, "b")));
    EXPECT_TRUE(container.add(disc::CdTextItem::latin1Text(disc::cdtext::kTitle, 1, "a")));
    EXPECT_TRUE(container.add(disc::CdTextItem::latin1Text(disc::cdtext::kPerformer, 0, "c")));
    EXPECT_TRUE(container.add(disc::CdTextItem::latin1Text(disc::cdtext::kPerformer, 1, "d")));
    EXPECT_FALSE(container.add(disc::CdTextItem::latin1Text(0x70, 0, "bad type")));
    EXPECT_FALSE(container.add(disc::CdTextItem::latin1Text(disc::cdtext::kTitle, 8, "bad block")));
    std::vector<std::pair<int, int>> order;
    for (disc::CdTextItem const& item : container.items())
        order.emplace_back(item.blockNumber, item.packType);
    EXPECT_EQ(order, (std::vector<std::pair<int, int>> { { 0, 0x81 }, { 1, 0x80 }, { 1, 0x81 } }));
    EXPECT_EQ(container.find(disc::cdtext::kPerformer, 1)->data[0], 'd');
    // A block with no language set reports -1.
    EXPECT_EQ(container.language(3), -1);

    test::CaptureLog log;
    // With two tracks, 3 and -1 are refused and logged with the caller's name. Track 2's item
    // lands in track(1), because track() counts from 0 while addCdTextItem counts from 1.
    disc::DiscPlan plan(&log);
    disc::PlannedTrack track;
    track.length = disc::Msf::fromFrames(100);
    ASSERT_TRUE(plan.appendTrack(track).ok());
    ASSERT_TRUE(plan.appendTrack(track).ok());
    plan.addCdTextItem(3, disc::CdTextItem::latin1Text(disc::cdtext::kTitle, 0, "lost"));
    plan.addCdTextItem(-1, disc::CdTextItem::latin1Text(disc::cdtext::kTitle, 0, "lost"));
    plan.addCdTextItem(2, disc::CdTextItem::latin1Text(disc::cdtext::kTitle, 0, "kept"));
    EXPECT_EQ(log.lines, (std::vector<std::string> { "addCdTextItem: Track 3 is not available.", "addCdTextItem: Track -1 is not available." }));
    EXPECT_NE(plan.track(1).cdText.find(disc::cdtext::kTitle, 0), nullptr);
    EXPECT_TRUE(plan.track(0).cdText.empty());
}

}
// Found by the pack fuzzer: packs without size information whose zero bytes count the track
// past 99 gave texts to tracks no disc has. They are left out.
TEST(CdTextReader, TextsCountedPastTrack99AreDropped)
{
    disc::CdTextPack pack;
    // No size pack comes with it, so the reader counts tracks from this byte alone.
    pack.bytes[0] = 0x80; // album and track titles
    pack.bytes[1] = 98;   // the first text belongs to track 98
    // The length keeps the embedded zeros. A goes to track 98 and B to 99, and C to F would go to
    // 100–103.
    std::string data = std::string("A\0B\0C\0D\0E\0", 10) + "F";
    std::copy(data.begin(), data.end(), pack.bytes.begin() + disc::CdTextPack::kDataOffset);
    // The CRC is computed over the finished bytes, so it is set after the copy.
    pack.setCrc();
    auto content = disc::readCdTextPacks(std::vector<disc::CdTextPack> { pack });
    ASSERT_EQ(content.blocks.size(), 1u);
    auto const& titles = content.blocks[0].texts.at(0x80);
    EXPECT_EQ(titles.size(), 2u);
    EXPECT_EQ(titles.at(98), "A");
    EXPECT_EQ(titles.at(99), "B");
}

}
