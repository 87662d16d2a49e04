/*
 * Checks how a TOC track's ADR/CONTROL byte marks audio or data under both nibble orders drives
 * report. It also checks how DiscToc turns start LBAs and a lead-out into first and last numbers,
 * lengths and MSF times, and that checkToc refuses an empty table.
 */
#include "disc/toc/DiscToc.h"

#include <gtest/gtest.h>

namespace zd {
namespace {

// Track 1 at LBA 0, with only the ADR/CONTROL byte varying.
disc::DiscTocTrack trackWith(std::uint8_t adrControl) { return { 1, 0, adrControl }; }

TEST(DiscToc, DataTracksByTheirControlBit)
{
    // MMC READ TOC: ADR in the high four bits, CONTROL (0x04 data) in the low four.
    EXPECT_EQ(trackWith(0x10).content(), disc::TrackContent::Audio);
    EXPECT_EQ(trackWith(0x11).content(), disc::TrackContent::Audio) << "pre-emphasis";
    EXPECT_EQ(trackWith(0x12).content(), disc::TrackContent::Audio) << "copy permitted";
    EXPECT_EQ(trackWith(0x14).content(), disc::TrackContent::Data);
    EXPECT_EQ(trackWith(0x16).content(), disc::TrackContent::Data);
    // Drives that report CONTROL in the high half, as the Q sub-channel carries it.
    EXPECT_EQ(trackWith(0x41).content(), disc::TrackContent::Data);
    EXPECT_EQ(trackWith(0x01).content(), disc::TrackContent::Audio);
    EXPECT_EQ(trackWith(0x00).content(), disc::TrackContent::Audio);
}

TEST(DiscToc, NumbersLengthsAndTimes)
{
    // Lengths run to the next start, or to the lead-out at 4000. LBA 1000 plus 150 is 1150 frames,
    // 00:15:25, and 4000 plus 150 is 00:55:25.
    disc::DiscToc toc { { { 3, 0, 0x10 }, { 4, 1000, 0x10 }, { 5, 2500, 0x14 } }, 4000 };
    EXPECT_EQ(toc.firstTrack(), 3);
    EXPECT_EQ(toc.lastTrack(), 5);
    EXPECT_EQ(toc.trackLength(0), 1000);
    EXPECT_EQ(toc.trackLength(1), 1500);
    EXPECT_EQ(toc.trackLength(2), 1500);
    EXPECT_EQ(toc.tracks[1].startMsf(), (disc::Msf { 0, 15, 25 }));
    EXPECT_EQ(toc.leadOutMsf(), (disc::Msf { 0, 55, 25 }));
    EXPECT_TRUE(disc::checkToc(toc).ok());

    disc::DiscToc none;
    EXPECT_EQ(none.firstTrack(), 0);
    EXPECT_EQ(none.lastTrack(), 0);
    ASSERT_FALSE(disc::checkToc(none).ok());
    EXPECT_EQ(disc::checkToc(none).error().text, "The table of contents lists no tracks.");
}

}
}
