// The raw-mode sub-channel encoder, checked sector by sector with the independent Q decoder and
// a bitwise CRC against a disc model computed here from the track lengths alone.
#include "support/CaptureLog.h"
#include "support/ReferenceCrc.h"
#include "disc/cuesheet/CueSheetBuilders.h"
#include "disc/subchannel/PqChannelEncoder.h"
#include "disc/subchannel/QDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace zd {
namespace {

// At 75 frames a second, 97:26:66 is 438516 frames, which is 11484 short of 100:00:00 (450000
// frames). With the 150-frame offset between MSF and LBA, that puts the first lead-in sector at
// -11634 and the last at -151.
disc::Msf const kLeadInStart { 97, 26, 66 }; // 11484 lead-in sectors
int const kFirstLeadIn = -11634;
// 6750 sectors is 90 seconds at 75 a second. The program walk stops this many sectors past the
// lead-out start.
int const kLeadOutLength = 6750;

// On a builder error the test records a failure and carries on with an empty sheet, so later
// checks fail instead of dereferencing a bad result.
disc::CueSheet rawSheet(std::vector<int> const& frames, std::vector<int> const& pregaps)
{
    auto sheet = disc::buildRawCueSheet(frames, pregaps);
    EXPECT_TRUE(sheet.ok());
    return sheet.ok() ? *sheet : disc::CueSheet {};
}

// Puts a catalog pair in front and an ISRC pair before the first entry of `isrcTrack`.
disc::CueSheet withCodes(disc::CueSheet sheet, int isrcTrack)
{
    // The first entry of isrcTrack is found before anything is inserted, so the iterator is still
    // valid when it is used. If no entry has that track, find_if gives end and the ISRC pair goes
    // at the end of the sheet.
    auto at = std::find_if(sheet.begin(), sheet.end(), [&](disc::CueEntry const& e) { return e.track == isrcTrack; });
    // Each ISRC entry holds six characters, "GBXYZ0" then "700042", which the walk reads back as
    // the 12-character GBXYZ0700042.
    sheet.insert(at, { { 0x03, static_cast<std::uint8_t>(isrcTrack), 'G', 'B', 'X', 'Y', 'Z', '0' },
                         { 0x03, static_cast<std::uint8_t>(isrcTrack), '7', '0', '0', '0', '4', '2' } });
    // The catalog pair spells the 13 digits 4012345678901 as 7 and 6 characters, with the last
    // byte left zero. Inserting at begin after the ISRC insert keeps the catalog pair first in the
    // sheet.
    sheet.insert(sheet.begin(), { { 0x02, '4', '0', '1', '2', '3', '4', '5' }, { 0x02, '6', '7', '8', '9', '0', '1', 0 } });
    return sheet;
}

// Every sector's bytes: the CRC checks by the bitwise reference, and the Q bytes are what the
// decoder read.
disc::DecodedQ decodeChecked(disc::SubChannel const* channel, int address)
{
    // A null or undecodable sector records a failure and returns a default DecodedQ, so the
    // caller's field checks still run and report against the address.
    EXPECT_NE(channel, nullptr) << address;
    if (!channel)
        return {};
    auto decoded = disc::decodeQ(channel->bytes());
    EXPECT_TRUE(decoded) << address;
    if (!decoded)
        return {};
    auto q = disc::redBookQ(channel->bytes());
    // The CRC is recomputed with the bitwise reference over the 10 data bytes and inverted, then
    // compared with bytes 10 and 11 read high byte first. This is the form redBookQ gives,
    // whatever the stored format.
    std::uint16_t crc = static_cast<std::uint16_t>(~test::referenceCrc16(q.data(), 10));
    EXPECT_EQ((q[10] << 8) | q[11], crc) << "Q CRC at " << address;
    EXPECT_TRUE(decoded->crcValid) << address;
    EXPECT_TRUE(decoded->pUniform) << address;
    // In the 96-byte form each symbol keeps R-W in its low six bits, and the encoder must leave
    // all of them zero.
    if (channel->dataLength() == 96) {
        for (std::uint8_t symbol : channel->bytes())
            EXPECT_EQ(symbol & 0x3F, 0) << "R-W bits at " << address;
    }
    return *decoded;
}

// The disc as its track lengths and pauses describe it, independent of the encoder's walk.
struct DiscModel {
    std::vector<int> index1;    // LBA of each track's index 1
    std::vector<int> index0;    // LBA of each track's index 0 (its index 1 when it has no pause)
    int leadOut { 0 };

    // For frames {1000, 2000, 600} and pauses of 150, this gives index1 {0, 1000, 3000}, index0
    // {-150, 850, 2850} and leadOut 3600. The first track's index 0 is fixed at -150, and
    // pregaps[0] is never read.
    DiscModel(std::vector<int> const& frames, std::vector<int> const& pregaps)
    {
        int start = 0;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            index1.push_back(start);
            index0.push_back(i == 0 ? -150 : start - pregaps[i]);
            start += frames[i];
        }
        leadOut = start;
    }

    // 0-based track of `lba` in the program area, or -1 in the lead-out.
    int trackAt(int lba) const
    {
        // The scan over index0 puts a sector in a track's pause into that track already. With the
        // model above, 850 gives 1 (track 2), and anything below 850, negative addresses included,
        // gives 0.
        if (lba >= leadOut)
            return -1;
        int track = 0;
        while (track + 1 < static_cast<int>(index0.size()) && index0[track + 1] <= lba)
            ++track;
        return track;
    }

    bool startsEntry(int lba) const
    {
        // With this disc the entry starts are -150, 0, 850, 1000, 2850, 3000 and the lead-out
        // start 3600.
        return lba == leadOut || std::count(index0.begin(), index0.end(), lba) || std::count(index1.begin(), index1.end(), lba);
    }
};

// One walk per sub-channel size, run with and without catalog and ISRC entries in the sheet.
struct WalkCase {
    disc::SubChannelFormat format;
    bool codes;
};

class DiscWalk : public testing::TestWithParam<WalkCase> { };

TEST_P(DiscWalk, EverySectorFromLeadInToLeadOutEnd)
{
    std::vector<int> frames { 1000, 2000, 600 };
    std::vector<int> pregaps { 150, 150, 150 };
    DiscModel disc(frames, pregaps);
    int const isrcTrack = 2;
    disc::CueSheet sheet = rawSheet(frames, pregaps);
    if (GetParam().codes)
        sheet = withCodes(sheet, isrcTrack);

    disc::PqChannelEncoder encoder;
    auto prototype = disc::SubChannel::create(GetParam().format, disc::QMode::Position);
    // The prototype fixes the format and Q mode of every sector the encoder returns. After this
    // call, requests must begin at firstLeadInAddress.
    ASSERT_TRUE(encoder.setCueSheet(*prototype, 0, disc::cueSheetBytes(sheet), kLeadInStart).ok());
    ASSERT_EQ(encoder.firstLeadInAddress(), kFirstLeadIn);

    // Lead-in: tracks 1-3, A0, A1, A2, each item three times, relative time counting up.
    struct Item {
        int point;
        disc::Msf pTime;
    };
    // Track 1's P-time is LBA 0, shown as 00:02:00. A0 and A1 carry the first and last track
    // numbers 1 and 3 in the minute field, and A2 carries the lead-out start LBA 3600.
    std::vector<Item> table { { 1, { 0, 2, 0 } }, { 2, disc::Msf::fromLba(1000) }, { 3, disc::Msf::fromLba(3000) },
        { 0xA0, { 1, 0, 0 } }, { 0xA1, { 3, 0, 0 } }, { 0xA2, disc::Msf::fromLba(disc.leadOut) } };
    // Addresses must be requested one after another, so this counter carries on from the lead-in
    // loop into the program walk.
    int address = kFirstLeadIn;
    for (int j = 0; address < -150; ++j, ++address) {
        disc::DecodedQ q = decodeChecked(encoder.nextSubChannel(address), address);
        // Each item repeats for three sectors, so the six items make an 18-sector cycle. The
        // relative time counts every lead-in sector from 0.
        Item const& item = table[(j / 3) % table.size()];
        ASSERT_EQ(q.adr, 1) << address;
        EXPECT_EQ(q.track, 0) << address;
        EXPECT_EQ(q.index, item.point) << address;
        EXPECT_EQ(q.absolute, item.pTime) << address;
        EXPECT_EQ(q.relative, disc::Msf::fromFrames(j)) << address;
        EXPECT_FALSE(q.p) << address;
    }

    int mode2 = 0;
    int mode3 = 0;
    int previousAbsolute = -1;
    for (; address < disc.leadOut + kLeadOutLength; ++address) {
        disc::DecodedQ q = decodeChecked(encoder.nextSubChannel(address), address);
        int track = disc.trackAt(address);
        bool leadOut = track < 0;
        int index1 = leadOut ? disc.leadOut : disc.index1[track];
        bool pause = address < index1;
        // C++'s % keeps the sign, so -150 % 90 is -60; adding 90 and taking % again gives phase
        // 30.
        int phase = ((address % 90) + 90) % 90;

        // Catalog and ISRC come every 90 sectors, one sector later when that sector starts an entry.
        bool entryBefore = disc.startsEntry(address - 1);
        // The catalog turn is phase 0. When that sector starts an entry, the turn moves to phase
        // 1, as happens at LBA 0 and at the lead-out start 3600, both multiples of 90.
        bool catalogDue = GetParam().codes && (phase == 0 ? !disc.startsEntry(address) : phase == 1 && entryBefore);
        // ISRC turns are phase 50 while trackAt gives track 2, which spans 850..2849. That puts
        // them at 860, 950, ... 2840, 23 sectors, none of them an entry start.
        bool isrcDue = GetParam().codes && track + 1 == isrcTrack
            && (phase == 50 ? !disc.startsEntry(address) : phase == 51 && entryBefore);
        if (isrcDue) {
            ++mode3;
            ASSERT_EQ(q.adr, 3) << address;
            EXPECT_EQ(q.isrc, "GBXYZ0700042");
            EXPECT_EQ(q.absoluteFrame, disc::Msf::fromLba(address).frame) << address;
        } else if (catalogDue) {
            ++mode2;
            ASSERT_EQ(q.adr, 2) << address;
            EXPECT_EQ(q.catalogNumber, "4012345678901");
            EXPECT_EQ(q.absoluteFrame, disc::Msf::fromLba(address).frame) << address;
        } else {
            ASSERT_EQ(q.adr, 1) << address;
            EXPECT_EQ(q.track, leadOut ? 0xAA : track + 1) << address;
            EXPECT_EQ(q.index, pause ? 0 : 1) << address;
            // In a pause the relative time counts down to index 1, so sector 850 of track 2 shows
            // 150 frames (00:02:00). After index 1 it counts up from zero.
            EXPECT_EQ(q.relative, disc::Msf::fromFrames(pause ? index1 - address : address - index1)) << address;
            // Absolute time is the LBA plus 150 throughout, lead-out included. It must rise from
            // one position sector to the next, with catalog and ISRC sectors skipped.
            EXPECT_EQ(q.absolute.frames(), address + 150) << address;
            EXPECT_TRUE(previousAbsolute < 0 || q.absolute.frames() > previousAbsolute) << address;
            previousAbsolute = q.absolute.frames();
        }

        bool p;
        if (leadOut) {
            int count = address - disc.leadOut;
            // In the lead-out, P is on for 150 sectors and then alternates 19 on and 19 off:
            // counts 150..168 are on and 169..187 are off.
            p = count < 150 || (count - 150) % 38 < 19;
        } else {
            int nextIndex1 = track + 1 < static_cast<int>(disc.index1.size()) ? disc.index1[track + 1] : disc.leadOut;
            // P is on through a pause, on the index 1 sector, and on the 150 sectors before the
            // next track's index 1 or the lead-out. For track 3 that means 2850..3000 and
            // 3450..3599.
            p = pause || address == index1 || address >= nextIndex1 - 150;
        }
        EXPECT_EQ(q.p, p) << address;
    }
    // After the last request, the next address the encoder expects is one past the walk's end,
    // 3600 + 6750.
    EXPECT_EQ(encoder.nextAddress(), disc.leadOut + kLeadOutLength);
    if (GetParam().codes) {
        // Program area and lead-out: (150 + 3600 + 6750) / 90 sectors, ISRC only within track 2.
        EXPECT_GE(mode2, 110);
        EXPECT_GE(mode3, 20);
        EXPECT_LE(mode3, 23);
    } else {
        // Without codes, every sector must be a position sector.
        EXPECT_EQ(mode2 + mode3, 0);
    }
}

// The four cases cover each format with and without codes.
INSTANTIATE_TEST_SUITE_P(FormatsAndCodes, DiscWalk,
    testing::Values(WalkCase { disc::SubChannelFormat::Pq16, false }, WalkCase { disc::SubChannelFormat::Pw96, false },
        WalkCase { disc::SubChannelFormat::Pq16, true }, WalkCase { disc::SubChannelFormat::Pw96, true }));

// One track of 1000 frames: the lead-in cycle is 12 sectors, LBA 0 and 1 show the start of
// track 1, and with a catalog number LBA 90 carries it (LBA 0's turn is put off to LBA 1, as LBA 0
// starts an entry).
TEST(PqChannelEncoder, OneTrackDisc)
{
    for (bool catalog : { false, true }) {
        disc::CueSheet sheet = rawSheet({ 1000 }, { 150 });
        if (catalog)
            sheet.insert(sheet.begin(), { { 0x02, '0', '0', '0', '0', '0', '0', '0' }, { 0x02, '0', '0', '0', '0', '0', '1', 0 } });
        disc::PqChannelEncoder encoder;
        auto prototype = disc::SubChannel::create(disc::SubChannelFormat::Pq16, disc::QMode::Position);
        // Disc type 0x20 is passed here, where the walk passes 0. The lead-in check below expects
        // it as 20 in A0's second field.
        ASSERT_TRUE(encoder.setCueSheet(*prototype, 0x20, disc::cueSheetBytes(sheet), kLeadInStart).ok());
        EXPECT_EQ(encoder.firstLeadInAddress(), -11634);

        std::vector<int> points;
        int address = -11634;
        for (; address < -11634 + 24; ++address)
            points.push_back(decodeChecked(encoder.nextSubChannel(address), address).index);
        // With a single track the cycle has four items of three sectors each. It is doubled to
        // match the 24 sectors read.
        std::vector<int> cycle { 1, 1, 1, 0xA0, 0xA0, 0xA0, 0xA1, 0xA1, 0xA1, 0xA2, 0xA2, 0xA2 };
        cycle.insert(cycle.end(), cycle.begin(), cycle.end());
        EXPECT_EQ(points, cycle);

        // The rest of the lead-in and track 1's pause are requested in turn, since the encoder
        // refuses skipped addresses. Only the A0 items are checked.
        for (; address < 0; ++address) {
            disc::DecodedQ q = decodeChecked(encoder.nextSubChannel(address), address);
            if (q.track == 0 && q.index == 0xA0) {
                EXPECT_EQ(q.absolute, (disc::Msf { 1, 20, 0 })) << "CD-ROM XA disc type in A0's P-second";
            }
        }
        // LBA 0 is index 1 of track 1, an entry start, so it stays a position sector with P on,
        // and the catalog turn goes to LBA 1.
        disc::DecodedQ first = decodeChecked(encoder.nextSubChannel(0), 0);
        EXPECT_EQ(first.adr, 1);
        EXPECT_EQ(first.track, 1);
        EXPECT_EQ(first.index, 1);
        EXPECT_EQ(first.relative, (disc::Msf { 0, 0, 0 }));
        EXPECT_EQ(first.absolute, (disc::Msf { 0, 2, 0 }));
        EXPECT_TRUE(first.p);
        // LBA 1 is neither pause nor index 1, and the track's last 150 sectors begin at 850, so P
        // is off.
        disc::DecodedQ second = decodeChecked(encoder.nextSubChannel(1), 1);
        EXPECT_FALSE(second.p);
        if (!catalog) {
            EXPECT_EQ(second.adr, 1);
            EXPECT_EQ(second.relative, (disc::Msf { 0, 0, 1 }));
            continue;
        }
        EXPECT_EQ(second.adr, 2);
        // This sheet has no ISRC entries, so every sector from 2 to 89 is a position sector.
        for (address = 2; address < 90; ++address)
            EXPECT_EQ(decodeChecked(encoder.nextSubChannel(address), address).adr, 1);
        disc::DecodedQ ninety = decodeChecked(encoder.nextSubChannel(90), 90);
        EXPECT_EQ(ninety.adr, 2);
        // LBA 90 is absolute frame 240, which is 00:03:15, so the frame field reads 15.
        EXPECT_EQ(ninety.absoluteFrame, 15);
        EXPECT_EQ(ninety.catalogNumber, "0000000000001");
    }
}

TEST(PqChannelEncoder, RefusesBadSheetsAndOutOfOrderAddresses)
{
    test::CaptureLog log;
    // The log captures one line per refused sheet, as counted below.
    disc::PqChannelEncoder encoder(&log);
    auto prototype = disc::SubChannel::create(disc::SubChannelFormat::Pw96, disc::QMode::Position);
    disc::CueSheet sheet = rawSheet({ 1000, 2000 }, { 150, 150 });
    auto bytes = disc::cueSheetBytes(sheet);

    // Before any cue sheet is accepted, no sector can be produced.
    EXPECT_EQ(encoder.nextSubChannel(kFirstLeadIn), nullptr);
    auto type = encoder.setCueSheet(*prototype, 0x30, bytes, kLeadInStart);
    ASSERT_FALSE(type.ok());
    EXPECT_EQ(type.error().text, "Illegal disc type.");
    // Only the first 20 bytes of a valid sheet are given.
    auto length = encoder.setCueSheet(*prototype, 0, bytes.first(20), kLeadInStart);
    ASSERT_FALSE(length.ok());
    EXPECT_EQ(length.error().text, "Illegal cue sheet length.");
    // Swapping entries 3 and 4 makes the time fields fall. Swapping them back below restores the
    // valid sheet.
    std::swap(sheet[3], sheet[4]);
    auto order = encoder.setCueSheet(*prototype, 0, disc::cueSheetBytes(sheet), kLeadInStart);
    ASSERT_FALSE(order.ok());
    EXPECT_EQ(order.error().text, "Time field does not increase at cue sheet entry: 4");
    EXPECT_EQ(log.lines.size(), 3u);
    // A refused sheet leaves the encoder without one.
    EXPECT_EQ(encoder.nextSubChannel(kFirstLeadIn), nullptr);

    std::swap(sheet[3], sheet[4]);
    ASSERT_TRUE(encoder.setCueSheet(*prototype, 0, disc::cueSheetBytes(sheet), kLeadInStart).ok());
    // A request ahead of the expected address, or the same address again, returns null and leaves
    // the expected address unchanged, since the in-order call that follows each one succeeds.
    EXPECT_EQ(encoder.nextSubChannel(kFirstLeadIn + 1), nullptr);
    EXPECT_NE(encoder.nextSubChannel(kFirstLeadIn), nullptr);
    EXPECT_EQ(encoder.nextSubChannel(kFirstLeadIn), nullptr);
    EXPECT_NE(encoder.nextSubChannel(kFirstLeadIn + 1), nullptr);
}

TEST(PqChannelEncoder, EncodeBlocksPutsAudioThenSubChannel)
{
    disc::CueSheet sheet = rawSheet({ 1000 }, { 150 });
    for (disc::SubChannelFormat format : { disc::SubChannelFormat::Pq16, disc::SubChannelFormat::Pw96 }) {
        auto prototype = disc::SubChannel::create(format, disc::QMode::Position);
        disc::PqChannelEncoder blocks;
        disc::PqChannelEncoder single;
        // By the same arithmetic as kLeadInStart, 99:59:00 is 449925 frames, 75 short of 100
        // minutes. That gives a 75-sector lead-in, so the four 25-sector rounds run from the
        // lead-in into track 1's pause.
        ASSERT_TRUE(blocks.setCueSheet(*prototype, 0, disc::cueSheetBytes(sheet), { 99, 59, 0 }).ok());
        ASSERT_TRUE(single.setCueSheet(*prototype, 0, disc::cueSheetBytes(sheet), { 99, 59, 0 }).ok());
        int const sectors = 25;
        std::size_t block = static_cast<std::size_t>(blocks.blockSize());
        EXPECT_EQ(block, 2352u + (format == disc::SubChannelFormat::Pq16 ? 16u : 96u));
        std::vector<std::uint8_t> audio(sectors * 2352);
        // Byte i is i*7 modulo 256, which shifts each sector's pattern by 80, so a block copied
        // from the wrong sector would not match.
        for (std::size_t i = 0; i < audio.size(); ++i)
            audio[i] = static_cast<std::uint8_t>(i * 7);
        std::vector<std::uint8_t> output(sectors * block);

        int address = blocks.firstLeadInAddress();
        for (int round = 0; round < 4; ++round, address += sectors) {
            ASSERT_TRUE(blocks.encodeBlocks(address, audio, sectors, output).ok());
            for (int i = 0; i < sectors; ++i) {
                std::uint8_t const* out = output.data() + i * block;
                EXPECT_TRUE(std::equal(out, out + 2352, audio.begin() + i * 2352));
                // A second encoder fed the same addresses one at a time gives the sub-channel
                // bytes each block must end with.
                disc::SubChannel const* expected = single.nextSubChannel(address + i);
                ASSERT_NE(expected, nullptr);
                EXPECT_TRUE(std::equal(out + 2352, out + block, expected->bytes().begin())) << address + i;
            }
        }
        // These calls must be refused: an address past the expected one, an output of 3 blocks for
        // 25 sectors, audio of one sector for two, and a negative count.
        EXPECT_FALSE(blocks.encodeBlocks(address + 1, audio, 1, output).ok());
        EXPECT_FALSE(blocks.encodeBlocks(address, audio, sectors, std::span(output).first(block * 3)).ok());
        EXPECT_FALSE(blocks.encodeBlocks(address, std::span(audio).first(2352), 2, output).ok());
        EXPECT_FALSE(blocks.encodeBlocks(address, audio, -1, output).ok());
    }
}

}
}
