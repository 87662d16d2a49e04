// The pieces of the drivers that are plain data: command blocks, the speed table, the disc
// information reply, mode page 5, the CD-TEXT character conversion and the lead-in split.
#include "disc/cdtext/CdTextLatin1.h"
#include "burn/driver/CdTextLeadIn.h"
#include "burn/driver/DiscInformation.h"
#include "burn/driver/RecorderCommandBlocks.h"
#include "burn/driver/SpeedTable.h"
#include "burn/driver/WriteParameters.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zd;

namespace {

// Widens the CDB bytes to int so a mismatch prints numbers, not characters.
std::vector<int> bytesOf(scsi::Cdb const& cdb)
{
    auto view = cdb.view();
    return { view.begin(), view.end() };
}

}

// Multi-byte fields are big-endian. 70000 = 0x011170 fills bytes 6-8 of SEND CUE SHEET. −150 as a
// 32-bit LBA is 0xFFFFFF6A. −11634 is 0xFFFFD28E with 266 sectors as 0x010A. 300000 is 0x000493E0.
TEST(RecorderCommandBlocks, EveryByteAsMmcLaysItOut)
{
    struct Case {
        char const* what;
        scsi::Cdb cdb;
        std::vector<int> bytes;
    };
    // SET CD SPEED always has 0xFFFF in bytes 2-3 and the given write speed in bytes 4-5.
    Case const cases[] = {
        { "MODE SELECT(10) of 60 bytes", burn::modeSelect10Cdb(60), { 0x55, 0x10, 0, 0, 0, 0, 0, 0, 0x3C, 0 } },
        { "SYNCHRONIZE CACHE", burn::synchronizeCacheCdb(), { 0x35, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { "READ DISC INFORMATION", burn::readDiscInformationCdb(), { 0x51, 0, 0, 0, 0, 0, 0, 0, 34, 0 } },
        { "SET CD SPEED 8x", burn::setCdSpeedCdb(0x0588), { 0xBB, 0, 0xFF, 0xFF, 0x05, 0x88, 0, 0, 0, 0, 0, 0 } },
        { "SET CD SPEED maximum", burn::setCdSpeedCdb(0xFFFF), { 0xBB, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0 } },
        { "SEND OPC INFORMATION", burn::sendOpcCdb(), { 0x54, 0x01, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { "READ TRACK INFORMATION", burn::readTrackInformationCdb(), { 0x52, 0x01, 0, 0, 0, 0xFF, 0, 0, 16, 0 } },
        { "SEND CUE SHEET of 40 bytes", burn::sendCueSheetCdb(40), { 0x5D, 0, 0, 0, 0, 0, 0, 0, 40, 0 } },
        { "SEND CUE SHEET of 70000 bytes", burn::sendCueSheetCdb(70000), { 0x5D, 0, 0, 0, 0, 0, 0x01, 0x11, 0x70, 0 } },
        { "WRITE(10) of the first pre-gap", burn::write10Cdb(-150, 10), { 0x2A, 0, 0xFF, 0xFF, 0xFF, 0x6A, 0, 0, 10, 0 } },
        { "WRITE(10) at the first lead-in sector", burn::write10Cdb(-11634, 266), { 0x2A, 0, 0xFF, 0xFF, 0xD2, 0x8E, 0, 0x01, 0x0A, 0 } },
        { "WRITE(10) in the program area", burn::write10Cdb(300000, 25), { 0x2A, 0, 0x00, 0x04, 0x93, 0xE0, 0, 0, 25, 0 } },
    };
    for (auto const& c : cases)
        EXPECT_EQ(bytesOf(c.cdb), c.bytes) << c.what;
}

// Write speed is 177 kB/s per factor, so 8x gives 1416 = 0x0588. Step 5 has factor 0, mapped to
// 0xFFFF. Indices outside 0-5 fall back to step 0.
TEST(SpeedTable, SixStepsAndTheirWriteSpeeds)
{
    struct Case {
        int index;
        int factor;
        int kbps;
        char const* label;
    };
    Case const cases[] = {
        { 0, 1, 177, "1x  (150 kb/s)" },
        { 1, 2, 354, "2x  (300 kb/s)" },
        { 2, 4, 708, "4x  (600 kb/s)" },
        { 3, 8, 0x0588, "8x  (1200 kb/s)" },
        { 4, 12, 2124, "12x(1800 kb/s)" },
        { 5, 0, 0xFFFF, "Max. Speed" },
        { 6, 1, 177, "1x  (150 kb/s)" },  // out of range counts as the first step
        { -1, 1, 177, "1x  (150 kb/s)" },
    };
    for (auto const& c : cases) {
        EXPECT_EQ(burn::burnSpeedFactor(c.index), c.factor) << c.index;
        EXPECT_EQ(burn::writeSpeedKbps(burn::burnSpeedFactor(c.index)), c.kbps) << c.index;
        EXPECT_EQ(burn::burnSpeedLabel(c.index), c.label) << c.index;
    }
}

// The lead-in start is in reply bytes 17-19. From 80:00:00 up, the lead-in is 450000 minus the
// start frame and the lead-out is 6750: 97:22:66 = 438216 gives 11784, and 80:00:00 = 360000 gives
// 90000. Below 80:00:00 the lengths are 4500 and 2250.
TEST(DiscInformation, LeadInAndLeadOutFromTheLeadInStart)
{
    struct Case {
        disc::Msf start;
        int leadIn;
        int leadOut;
    };
    Case const cases[] = {
        { { 97, 26, 66 }, 11484, 6750 }, // 450000 - 438516
        { { 97, 22, 66 }, 11784, 6750 },
        { { 80, 0, 0 }, 90000, 6750 },
        { { 79, 59, 74 }, 4500, 2250 }, // below 80:00:00: a disc that does not say
        { { 0, 0, 0 }, 4500, 2250 },
    };
    for (auto const& c : cases) {
        std::vector<std::uint8_t> reply(34, 0);
        reply[17] = static_cast<std::uint8_t>(c.start.minute);
        reply[18] = static_cast<std::uint8_t>(c.start.second);
        reply[19] = static_cast<std::uint8_t>(c.start.frame);
        auto info = burn::parseDiscInformation(reply);
        EXPECT_EQ(info.leadInStart, c.start);
        EXPECT_EQ(info.leadInLength, c.leadIn) << c.start.minute << ":" << c.start.second << ":" << c.start.frame;
        EXPECT_EQ(info.leadOutLength, c.leadOut);
    }
}

// Bytes 21-23 hold the last possible lead-out start, and capacity is its frame minus 150: 74:00:00
// = 333000 gives 332850. Blank means bits 0-1 of byte 2 are 0. The all-zero case gives 0, not
// −150.
TEST(DiscInformation, BlankFlagAndCapacity)
{
    struct Case {
        std::uint8_t status;
        std::uint8_t m, s, f;
        bool blank;
        int capacity;
    };
    Case const cases[] = {
        { 0x00, 79, 59, 74, true, 359849 }, // 80-minute disc: last lead-out start 79:59:74 - 150
        { 0x0C, 74, 0, 0, true, 332850 },   // status bits 0-1 only: other bits are the session state
        { 0x01, 79, 59, 74, false, 359849 }, // incomplete disc
        { 0x02, 0xFF, 0xFF, 0xFF, false, 0 }, // finalised: no lead-out start
        { 0x00, 0, 0, 0, true, 0 },          // never negative
    };
    for (auto const& c : cases) {
        std::vector<std::uint8_t> reply(34, 0);
        reply[2] = c.status;
        reply[21] = c.m;
        reply[22] = c.s;
        reply[23] = c.f;
        auto info = burn::parseDiscInformation(reply);
        EXPECT_EQ(info.blank, c.blank) << int(c.status);
        EXPECT_EQ(info.capacityFrames, c.capacity) << int(c.status);
    }
    // A reply cut short reads as zeros.
    std::vector<std::uint8_t> shortReply { 0, 32, 0x01 };
    auto info = burn::parseDiscInformation(shortReply);
    EXPECT_FALSE(info.blank);
    EXPECT_EQ(info.leadInLength, 4500);
}

// Bit 7 of byte 0 is cleared. The low bits of byte 2 take the write type (2 session at once, 3
// raw), keeping 0x20 and adding 0x10 for test write and 0x40 for BUFE. Byte 3 becomes 0x04 or 0,
// byte 4 takes the block type, byte 8 is cleared and byte 9 is kept.
TEST(WriteParameters, SessionAtOnceAndRawBytesOfPage5)
{
    std::vector<std::uint8_t> const reported { 0x85, 0x32, 0x21, 0xC4, 0x08, 0x00, 0x00, 0x00, 0x20, 0x99 };
    struct Case {
        char const* what;
        burn::WriteParameterChoice choice;
        std::vector<std::uint8_t> expected;
    };
    Case const cases[] = {
        { "session at once", { scsi::mmc::WriteType::SessionAtOnce, false, false, 0 }, { 0x05, 0x32, 0x22, 0x04, 0x00, 0, 0, 0, 0x00, 0x99 } },
        { "session at once, test write, BUFE", { scsi::mmc::WriteType::SessionAtOnce, true, true, 0 }, { 0x05, 0x32, 0x72, 0x04, 0x00, 0, 0, 0, 0x00, 0x99 } },
        { "raw, P-Q", { scsi::mmc::WriteType::Raw, false, false, 1 }, { 0x05, 0x32, 0x23, 0x00, 0x01, 0, 0, 0, 0x00, 0x99 } },
        { "raw P-W, test write", { scsi::mmc::WriteType::Raw, true, false, 3 }, { 0x05, 0x32, 0x33, 0x00, 0x03, 0, 0, 0, 0x00, 0x99 } },
        { "packed P-W, BUFE", { scsi::mmc::WriteType::Raw, false, true, 2 }, { 0x05, 0x32, 0x63, 0x00, 0x02, 0, 0, 0, 0x00, 0x99 } },
    };
    for (auto const& c : cases) {
        auto page = reported;
        burn::applyWriteParameters(page, c.choice);
        EXPECT_EQ(page, c.expected) << c.what;
    }
}

// Header bytes 0-1 and 4-7 come out zero, bytes 2-3 are kept, and the block descriptor is dropped.
// The page takes its length byte plus 2: 0x04 + 2 = 6 bytes, cutting off the trailing 0xEE.
TEST(WriteParameters, ModeSelectListClearsLengthsAndDropsTheBlockDescriptor)
{
    scsi::ModePage page;
    page.header = { 0x00, 0x46, 0x12, 0x34, 0x01, 0x02, 0x00, 0x08 };
    page.blockDescriptor = std::array<std::uint8_t, 8> { 1, 2, 3, 4, 5, 6, 7, 8 };
    page.page = { 0x05, 0x04, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE };
    EXPECT_EQ(burn::modeSelectParameters(page), (std::vector<std::uint8_t> { 0, 0, 0x12, 0x34, 0, 0, 0, 0, 0x05, 0x04, 0xAA, 0xBB, 0xCC, 0xDD }))
        << "the page goes back with its own length, page byte 1 + 2";

    // 0x08 + 2 = 10 bytes, of which only 4 were read, so 6 zeros are added.
    page.page = { 0x05, 0x08, 0xAA, 0xBB };
    EXPECT_EQ(burn::modeSelectParameters(page), (std::vector<std::uint8_t> { 0, 0, 0x12, 0x34, 0, 0, 0, 0, 0x05, 0x08, 0xAA, 0xBB, 0, 0, 0, 0, 0, 0 }))
        << "a page read shorter than its length is completed with zeros";
}

// Latin-1 letters keep their one-byte code, and other accented letters lose the mark (ř to r, Ș to
// S). Œ and … are spelled out as OE and .... Anything else becomes one ? per character, even a
// four-byte emoji.
TEST(CdTextLatin1, TitlesBecomeIso8859_1)
{
    struct Case {
        char const* utf8;
        char const* latin1;
    };
    Case const cases[] = {
        { "Plain ASCII 123", "Plain ASCII 123" },
        { "Beyonc\u00E9 \u00C6r\u00F8 \u00DF", "Beyonc\xE9 \xC6r\xF8 \xDF" },
        { "Dvo\u0159\u00E1k \u2013 Rusalka", "Dvor\xE1k - Rusalka" },
        { "\u0141\u00F3d\u017A", "L\xF3" "dz" },
        { "\u015Etefan \u0218erban \u021Aar\u0103", "Stefan Serban Tara" },
        { "\u0152uvre \u201CLive\u201D\u2026 l\u2019amour", "OEuvre \"Live\"... l'amour" },
        { "\u0131stanbul \u0110or\u0111e \u0126al", "istanbul Dorde Hal" },
        { "\u6771\u4EAC Tokyo", "?? Tokyo" },
        { "\u041C\u0438\u0440", "???" },
        { "\U0001F3B5 Song", "? Song" },
        { "Caf\xE9", "Caf\xE9" },           // already ISO 8859-1: kept
        { "Tab\there\x7F", "Tab?here?" },   // control characters
    };
    // "L\xF3" "dz" is split because a hex escape would take in the d. A lone 0xE9 that is not
    // UTF-8 is kept, and tab and DEL become ?.
    for (auto const& c : cases)
        EXPECT_EQ(disc::cdTextLatin1(c.utf8), c.latin1) << c.utf8;
}

// Eight P-W blocks, each filled with k and ending in 0x20|k, so that any block out of turn shows.
TEST(CdTextLeadIn, CommandsOfAtMost266SectorsCyclingTheBlocks)
{
    std::vector<disc::PwSubChannel96> blocks;
    for (int k = 0; k < 8; ++k) {
        std::array<std::uint8_t, 96> symbols {};
        symbols.fill(static_cast<std::uint8_t>(k));
        symbols[95] = static_cast<std::uint8_t>(0x20 | k);
        disc::PwSubChannel96 block;
        block.addRwSymbols(symbols);
        blocks.push_back(block);
    }
    struct Case {
        int leadIn;
        int fullCommands;
        int lastSectors;
    };
    // 11484 = 43 × 266 + 46; 11784 = 44 × 266 + 80; 4500 = 16 × 266 + 244. 266 makes exactly one
    // full command.
    Case const cases[] = {
        { 11484, 43, 46 }, // lead-in start 97:26:66
        { 11784, 44, 80 }, // lead-in start 97:22:66
        { 266, 1, 266 },
        { 4500, 16, 244 },
    };
    for (auto const& c : cases) {
        burn::CdTextLeadIn leadIn(blocks, c.leadIn);
        // The first LBA is leadIn + 150 before address 0, the 150 being the first pre-gap.
        EXPECT_EQ(leadIn.firstLba(), -c.leadIn - 150);
        std::vector<int> sizes;
        int next = -c.leadIn - 150;
        int sector = 0;
        bool cycled = true;
        while (!leadIn.done()) {
            auto write = leadIn.next();
            EXPECT_EQ(write.lba, next);
            // Each command carries 96 bytes per sector: sub-channel only, no audio.
            ASSERT_EQ(write.data.size(), static_cast<std::size_t>(write.sectors) * 96);
            for (int i = 0; i < write.sectors; ++i, ++sector) {
                auto expected = blocks[static_cast<std::size_t>(sector % 8)].bytes();
                cycled = cycled && std::equal(expected.begin(), expected.end(), write.data.begin() + i * 96);
            }
            sizes.push_back(write.sectors);
            next += write.sectors;
        }
        EXPECT_EQ(next, -150) << "the lead-in ends where the first pre-gap begins";
        EXPECT_TRUE(cycled) << "sector n carries block n mod 8";
        // A short last command exists only when the lead-in is not a multiple of 266.
        ASSERT_EQ(sizes.size(), static_cast<std::size_t>(c.fullCommands + (c.lastSectors < 266 ? 1 : 0)));
        EXPECT_EQ(std::count(sizes.begin(), sizes.end(), 266), c.fullCommands) << c.leadIn;
        EXPECT_EQ(sizes.back(), c.lastSectors);
    }
}
