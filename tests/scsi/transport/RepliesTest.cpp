#include "scsi/transport/Inquiry.h"
#include "scsi/transport/ModePage.h"
#include "scsi/transport/Sense.h"
#include "scsi/transport/TocReply.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zd;

TEST(Sense, FixedAndDescriptorFormatsGiveKeyAndCodes)
{
    std::vector<std::uint8_t> fixed = { 0x70, 0, 0x02, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x3A, 0x01 };
    auto sense = scsi::SenseData::fromBytes(fixed);
    EXPECT_EQ(sense.key, 0x02);
    EXPECT_EQ(sense.asc, 0x3A);
    EXPECT_EQ(sense.ascq, 0x01);
    EXPECT_EQ(sense.additionalLength, 10);
    EXPECT_EQ(scsi::senseLogLine(sense), "Error: sense key = 02,sense code = 3a,qual_code = 01\r\n");
    EXPECT_EQ(scsi::describeSense(sense), "sense 02/3A/01 (medium not present)");

    std::vector<std::uint8_t> descriptor = { 0x72, 0x05, 0x24, 0x00, 0, 0, 0, 0 };
    sense = scsi::SenseData::fromBytes(descriptor);
    EXPECT_EQ(sense.key, 0x05);
    EXPECT_EQ(sense.asc, 0x24);

    // Sense shorter than the fields reads as zeros, never beyond the data.
    sense = scsi::SenseData::fromBytes(std::vector<std::uint8_t> { 0x70, 0, 0x06 });
    EXPECT_EQ(sense.key, 0x06);
    EXPECT_EQ(sense.asc, 0);
}

TEST(Inquiry, TextsComeFromTheirFieldsAndShortDataIsAnError)
{
    std::vector<std::uint8_t> data(36, ' ');
    data[0] = 0x05;
    std::string const ids = "PLEXTORCD-R   PX-W4824A1.07";
    std::copy(ids.begin(), ids.begin() + 7, data.begin() + 8);
    std::copy(ids.begin() + 7, ids.begin() + 23, data.begin() + 16);
    std::copy(ids.begin() + 23, ids.end(), data.begin() + 32);
    auto parsed = scsi::parseInquiry(data);
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(parsed->deviceType, 5);
    EXPECT_EQ(parsed->vendor, "PLEXTOR ");
    EXPECT_EQ(parsed->product, "CD-R   PX-W4824A");
    EXPECT_EQ(parsed->revision, "1.07");

    data[20] = 0; // a NUL ends the text
    EXPECT_EQ(scsi::parseInquiry(data)->product, "CD-R");

    auto shortData = scsi::parseInquiry(std::span(data).first(20));
    ASSERT_FALSE(shortData.ok());
    EXPECT_EQ(shortData.error().text, "INQUIRY returned 20 bytes, 36 are needed");
}

TEST(ModePage, PageFollowsTheBlockDescriptorAndIsCut)
{
    // Header with an 8-byte block descriptor, then page 2A of 12 bytes.
    std::vector<std::uint8_t> reply = { 0, 26, 0, 0, 0, 0, 0, 8, 1, 2, 3, 4, 5, 6, 7, 8,
        0x2A, 10, 0x3F, 0x01, 0, 0, 0, 0, 0, 0, 0, 0 };
    auto page = scsi::parseModeSense10(reply, 32);
    ASSERT_TRUE(page.ok()) << page.error().text;
    EXPECT_EQ(page->page.size(), 12u); // page byte 1 + 2, below the wanted 32
    EXPECT_EQ(page->page[3], 0x01);
    ASSERT_TRUE(page->blockDescriptor.has_value());
    EXPECT_EQ((*page->blockDescriptor)[7], 8);
    EXPECT_EQ(page->header[1], 26);

    EXPECT_EQ(scsi::parseModeSense10(reply, 4)->page.size(), 4u);

    // A page length beyond the data sent is cut at the data.
    reply[17] = 200;
    EXPECT_EQ(scsi::parseModeSense10(reply, 250)->page.size(), 12u);

    // A mode data length that leaves no page, a descriptor longer than the reply.
    EXPECT_FALSE(scsi::parseModeSense10(std::vector<std::uint8_t> { 0, 10, 0, 0, 0, 0, 0, 0, 0x2A, 2 }, 32).ok());
    EXPECT_FALSE(scsi::parseModeSense10(std::vector<std::uint8_t> { 0, 200, 0, 0, 0, 0, 0, 100, 0, 0 }, 32).ok());
    EXPECT_FALSE(scsi::parseModeSense10(std::vector<std::uint8_t> { 0, 200, 0 }, 32).ok());
}

namespace {

// A TOC of two tracks at 0 and 1000, lead-out at 2500, in LBA form.
std::vector<std::uint8_t> twoTrackToc()
{
    return { 0, 26, 1, 2,
        0, 0x10, 1, 0, 0, 0, 0, 0,
        0, 0x10, 2, 0, 0, 0, 0x03, 0xE8,
        0, 0x10, 0xAA, 0, 0, 0, 0x09, 0xC4 };
}

}

TEST(TocReply, TracksLengthsAndMsf)
{
    auto toc = scsi::parseTocReply(twoTrackToc(), scsi::TocAddressing::Lba);
    ASSERT_TRUE(toc.ok()) << toc.error().text;
    ASSERT_EQ(toc->tracks.size(), 2u);
    EXPECT_EQ(toc->trackLength(0), 1000);
    EXPECT_EQ(toc->trackLength(1), 1500);
    EXPECT_EQ(toc->leadOutLba, 2500);
    EXPECT_EQ(toc->firstTrack(), 1);
    EXPECT_EQ(toc->lastTrack(), 2);
    EXPECT_EQ(toc->tracks[1].startMsf(), (disc::Msf { 0, 15, 25 })); // 1000 + 150 = 15 s 25 f

    std::vector<std::uint8_t> msf = { 0, 18, 1, 1, 0, 0x10, 1, 0, 0, 0, 2, 0, 0, 0x10, 0xAA, 0, 0, 1, 2, 3 };
    toc = scsi::parseTocReply(msf, scsi::TocAddressing::Msf);
    ASSERT_TRUE(toc.ok()) << toc.error().text;
    EXPECT_EQ(toc->tracks[0].startLba, 0);
    EXPECT_EQ(toc->leadOutLba, (60 + 2) * 75 + 3 - 150);
    EXPECT_EQ(toc->leadOutMsf(), (disc::Msf { 1, 2, 3 })) << "the MSF form comes back as the drive sent it";
}

TEST(TocReply, DamagedRepliesAreErrorsWithoutReadingPastTheBuffer)
{
    struct Case {
        char const* what;
        std::vector<std::uint8_t> bytes;
        char const* text;
    };
    auto declaresMore = twoTrackToc();
    declaresMore[0] = 0x03;
    declaresMore[1] = 0x24; // 806 bytes declared in a 28-byte reply
    auto wrongOrder = twoTrackToc();
    wrongOrder[18] = 0;
    wrongOrder[19] = 0; // track 2 starts where track 1 does
    auto noLeadOut = twoTrackToc();
    noLeadOut[22] = 3;
    auto tooFew = twoTrackToc();
    tooFew[3] = 5;          // tracks 1-5 but three descriptors
    Case const cases[] = {
        { "header declares more than the buffer", declaresMore, "the header declares 806 bytes, the reply holds 28" },
        { "tracks out of order", wrongOrder, "track 2 starts at 0, not after the track before" },
        { "lead-out missing", noLeadOut, "descriptor 3 is for track 3, 170 was expected" },
        { "track count against descriptors", tooFew, "3 descriptors for tracks 1 to 5 and the lead-out" },
        { "empty reply of a failed read", std::vector<std::uint8_t>(804, 0), "a data length of 0 does not hold whole descriptors" },
        { "three bytes", { 0, 2, 1 }, "the reply is shorter than its header" },
    };
    for (auto const& c : cases) {
        auto toc = scsi::parseTocReply(c.bytes, scsi::TocAddressing::Lba);
        ASSERT_FALSE(toc.ok()) << c.what;
        EXPECT_EQ(toc.error().text, std::string("The table of contents is damaged: ") + c.text) << c.what;
    }
}
