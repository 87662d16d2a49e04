// The two sub-channel formats: BCD fields, the two CRC conventions, the P flag and the layout of
// Q in 96 one-symbol bytes, each read back by the independent Q decoder.
#include "support/ReferenceCrc.h"
#include "disc/subchannel/Crc16.h"
#include "disc/subchannel/PwSubChannel96.h"
#include "disc/subchannel/QDecoder.h"
#include "disc/subchannel/SubChannel.h"

#include <gtest/gtest.h>

#include <array>
#include <string_view>
#include <vector>

namespace zd {
namespace {

std::string_view const kCheckText = "123456789";

TEST(Crc16, MatchesTheBitwiseReference)
{
    auto const* text = reinterpret_cast<std::uint8_t const*>(kCheckText.data());
    // 0x31C3 is the published check value of CRC-16/XMODEM (polynomial 0x1021, initial value 0)
    // for the text "123456789".
    EXPECT_EQ(test::referenceCrc16(text, kCheckText.size()), 0x31C3);
    EXPECT_EQ(disc::crc16({ text, kCheckText.size() }), 0x31C3);
    std::vector<std::uint8_t> bytes(300);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
    for (std::size_t length : { 0u, 1u, 10u, 16u, 300u })
        EXPECT_EQ(disc::crc16(std::span(bytes).first(length)), test::referenceCrc16(bytes.data(), length)) << length;
}

class SubChannelFormats : public testing::TestWithParam<disc::SubChannelFormat> { };

TEST_P(SubChannelFormats, FieldsAreStoredAsBcdAndReadBack)
{
    auto channel = disc::SubChannel::create(GetParam(), disc::QMode::Position);
    // Track 0xAA, the lead-out, must round-trip as well as the decimal values.
    for (int track : { 0, 1, 9, 10, 42, 99, 0xAA }) {
        channel->setTrack(track);
        EXPECT_EQ(channel->track(), track);
    }
    // Control is given in the high nibble. With ADR 1 from the Position kind, Q byte 0 becomes
    // 0xA1.
    channel->setControl(0x80 | 0x20);
    channel->setTrack(23);
    channel->setIndex(7);
    channel->setRelativeTime({ 12, 34, 56 });
    channel->setAbsoluteTime({ 79, 59, 74 });
    channel->computeCrc();
    EXPECT_EQ(channel->control(), 0xA0);
    EXPECT_EQ(channel->adr(), 1);
    EXPECT_EQ(channel->relativeTime(), (disc::Msf { 12, 34, 56 }));
    EXPECT_EQ(channel->absoluteTime(), (disc::Msf { 79, 59, 74 }));
    EXPECT_TRUE(channel->checkBcd());

    auto q = channel->qData();
    // Each field is one BCD byte, so track 23 is stored as 0x23. Byte 6, between relative and
    // absolute time, is zero.
    std::array<std::uint8_t, 10> expected { 0xA1, 0x23, 0x07, 0x12, 0x34, 0x56, 0x00, 0x79, 0x59, 0x74 };
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), q.begin()));

    auto decoded = disc::decodeQ(channel->bytes());
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->crcValid);
    EXPECT_EQ(decoded->track, 23);
    EXPECT_EQ(decoded->index, 7);
    EXPECT_EQ(decoded->relative, (disc::Msf { 12, 34, 56 }));
    EXPECT_EQ(decoded->absolute, (disc::Msf { 79, 59, 74 }));
}

TEST_P(SubChannelFormats, CatalogAndIsrcFollowTheRedBookLayout)
{
    auto catalog = disc::SubChannel::create(GetParam(), disc::QMode::Catalog);
    catalog->setCatalogNumber("1234567890123");
    catalog->setAbsoluteFrame(15);
    catalog->computeCrc();
    auto q = catalog->qData();
    // The 13 digits fill bytes 1 to 7 two per byte, with a zero 14th nibble. Byte 8 is zero and
    // byte 9 is frame 15 in BCD.
    std::array<std::uint8_t, 10> expected { 0x02, 0x12, 0x34, 0x56, 0x78, 0x90, 0x12, 0x30, 0x00, 0x15 };
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), q.begin()));
    EXPECT_EQ(catalog->catalogNumber(), "1234567890123");
    EXPECT_TRUE(catalog->checkBcd());

    auto isrc = disc::SubChannel::create(GetParam(), disc::QMode::Isrc);
    isrc->setIsrc("USABC9912345");
    isrc->setAbsoluteFrame(74);
    isrc->computeCrc();
    EXPECT_EQ(isrc->isrc(), "USABC9912345");
    EXPECT_TRUE(isrc->checkBcd());
    // 'U' 0x25, 'S' 0x23, 'A' 0x11, 'B' 0x12, 'C' 0x13 in 6 bits, two zero bits, then 9912345 and a zero nibble.
    q = isrc->qData();
    // 'U' as 100101 followed by the first two bits of 'S', 10, makes byte 1, 0x96.
    std::array<std::uint8_t, 10> expectedIsrc { 0x03, 0x96, 0x34, 0x52, 0x4C, 0x99, 0x12, 0x34, 0x50, 0x74 };
    EXPECT_TRUE(std::equal(expectedIsrc.begin(), expectedIsrc.end(), q.begin()));

    auto decodedCatalog = disc::decodeQ(catalog->bytes());
    auto decodedIsrc = disc::decodeQ(isrc->bytes());
    ASSERT_TRUE(decodedCatalog && decodedIsrc);
    EXPECT_EQ(decodedCatalog->catalogNumber, "1234567890123");
    EXPECT_EQ(decodedCatalog->absoluteFrame, 15);
    EXPECT_EQ(decodedIsrc->isrc, "USABC9912345");
    EXPECT_EQ(decodedIsrc->absoluteFrame, 74);
    EXPECT_TRUE(decodedCatalog->crcValid && decodedIsrc->crcValid);
}

TEST_P(SubChannelFormats, KindsSetTheAdr)
{
    struct Case {
        disc::QMode kind;
        int adr;
    };
    // Each kind sets its ADR, with Empty giving 0. createOfKind keeps the source's format and
    // takes the new kind.
    for (Case c : { Case { disc::QMode::Position, 1 }, Case { disc::QMode::Catalog, 2 }, Case { disc::QMode::Isrc, 3 }, Case { disc::QMode::Adr5, 5 }, Case { disc::QMode::Empty, 0 } }) {
        auto channel = disc::SubChannel::create(GetParam(), c.kind);
        EXPECT_EQ(channel->adr(), c.adr);
        EXPECT_EQ(channel->kind(), c.kind);
        auto other = channel->createOfKind(disc::QMode::Catalog);
        EXPECT_EQ(other->format(), GetParam());
        EXPECT_EQ(other->kind(), disc::QMode::Catalog);
    }
    auto channel = disc::SubChannel::create(GetParam(), disc::QMode::Position);
    channel->setControl(0x40);
    // Setting ADR 3 directly turns the kind into Isrc and leaves the control nibble in place.
    channel->setAdr(3);
    EXPECT_EQ(channel->kind(), disc::QMode::Isrc);
    EXPECT_EQ(channel->control(), 0x40);
}

TEST_P(SubChannelFormats, RawCopyKeepsEveryByteAndBadBcdIsFound)
{
    auto channel = disc::SubChannel::create(GetParam(), disc::QMode::Position);
    channel->setTrack(5);
    channel->setIndex(1);
    channel->setAbsoluteTime({ 1, 2, 3 });
    channel->setP(true);
    channel->computeCrc();
    // The copy must equal the source in every byte, P and CRC included, and its CRC must still
    // check.
    auto copy = disc::SubChannel::fromRaw(channel->bytes());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(std::equal(copy->bytes().begin(), copy->bytes().end(), channel->bytes().begin(), channel->bytes().end()));
    EXPECT_TRUE(copy->checkCrc());
    EXPECT_EQ(copy->absoluteTime(), (disc::Msf { 1, 2, 3 }));
    EXPECT_TRUE(copy->p());

    copy->setTrack(0xAB); // stored as the byte it is: not decimal, and not the lead-out's 0xAA
    EXPECT_FALSE(copy->checkBcd());
    // The CRC is not recomputed after setTrack, so it no longer matches the data.
    EXPECT_FALSE(copy->checkCrc());
    // Twenty bytes is neither the 16- nor the 96-byte size, and both fromRaw and decodeQ refuse
    // it.
    std::array<std::uint8_t, 20> odd {};
    EXPECT_EQ(disc::SubChannel::fromRaw(odd), nullptr);
    EXPECT_FALSE(disc::decodeQ(odd));
}

INSTANTIATE_TEST_SUITE_P(Both, SubChannelFormats, testing::Values(disc::SubChannelFormat::Pq16, disc::SubChannelFormat::Pw96));

// The same Q data: stored as computed in 16 bytes, inverted in 96 bytes.
TEST(SubChannelCrc, SixteenBytesAsComputedNinetySixInverted)
{
    // These are the expected Q bytes for track 1, index 1 at 00:02:00: control 0 with ADR 1, and
    // absolute second 02.
    std::array<std::uint8_t, 10> const q { 0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00 };
    std::uint16_t crc = test::referenceCrc16(q.data(), q.size());
    for (disc::SubChannelFormat format : { disc::SubChannelFormat::Pq16, disc::SubChannelFormat::Pw96 }) {
        auto channel = disc::SubChannel::create(format, disc::QMode::Position);
        channel->setTrack(1);
        channel->setIndex(1);
        channel->setAbsoluteTime({ 0, 2, 0 });
        channel->computeCrc();
        auto stored = channel->qData();
        EXPECT_TRUE(std::equal(q.begin(), q.end(), stored.begin()));
        std::uint16_t expected = format == disc::SubChannelFormat::Pq16 ? crc : static_cast<std::uint16_t>(~crc);
        EXPECT_EQ(stored[10], expected >> 8);
        EXPECT_EQ(stored[11], expected & 0xFF);
        // checkCrc accepts each format's own way of storing the CRC.
        EXPECT_TRUE(channel->checkCrc());
        // Whatever the format, the disc's Q carries the inverted CRC.
        auto disc = disc::redBookQ(channel->bytes());
        EXPECT_EQ((disc[10] << 8) | disc[11], static_cast<std::uint16_t>(~crc));
    }
}

TEST(PwSubChannel96, QBitsPFlagAndRwSymbolsShareTheBytes)
{
    disc::PwSubChannel96 channel;
    std::array<std::uint8_t, 96> symbols {};
    for (int n = 0; n < 96; ++n)
        symbols[n] = static_cast<std::uint8_t>(n % 64);
    channel.addRwSymbols(symbols);
    channel.setControl(0x00);
    channel.setAdr(1);
    channel.setTrack(12);
    channel.setP(true);
    // The checks below, including those after setP(false), all read through this one `bytes`,
    // taken here.
    auto bytes = channel.bytes();
    for (int n = 0; n < 96; ++n) {
        EXPECT_EQ(bytes[n] & 0x80, 0x80) << n;
        EXPECT_EQ(bytes[n] & 0x3F, n % 64) << n;
    }
    // Q byte 0 = 0x01 lies in symbols 0-7 (MSB first), Q byte 1 = 0x12 in symbols 8-15.
    std::array<int, 16> qBits { 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0 };
    for (int n = 0; n < 16; ++n)
        EXPECT_EQ((bytes[n] >> 6) & 1, qBits[n]) << n;
    channel.setP(false);
    for (int n = 0; n < 96; ++n)
        EXPECT_EQ(bytes[n] & 0x80, 0) << n;
    // Symbol 11 still holds a set Q bit from 0x12 and R-W value 11 after P is cleared.
    EXPECT_EQ(bytes[11] & 0x7F, 0x40 | 11);
}

TEST(PqSubChannel16, PFlagIsByteFifteen)
{
    auto channel = disc::SubChannel::create(disc::SubChannelFormat::Pq16, disc::QMode::Position);
    // In the 16-byte form P takes the whole of byte 15, 0x80 when set, and bytes 12 to 14 after
    // the Q data stay zero.
    channel->setP(true);
    EXPECT_EQ(channel->bytes()[15], 0x80);
    EXPECT_EQ(channel->bytes()[12] | channel->bytes()[13] | channel->bytes()[14], 0);
    channel->setP(false);
    EXPECT_EQ(channel->bytes()[15], 0x00);
}

}
}
