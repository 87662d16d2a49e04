/*
 * Checks the audio CD constants and the limits built on them: track and index ranges, the 99-track
 * rule, the 99:59:74 disc end and MSF/LBA conversion. It also checks how DiscPlan, both cue-sheet
 * builders and checkToc each word a broken limit.
 */
#include "audio/pcm/CdPcm.h"
#include "disc/CdLimits.h"
#include "disc/Msf.h"
#include "disc/cuesheet/CueSheetBuilders.h"
#include "disc/plan/DiscPlan.h"
#include "disc/toc/DiscToc.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace zd {
namespace {

// The numbers of the Red Book, written out here as the standard states them.
TEST(CdLimits, TheNumbersOfAnAudioCd)
{
    EXPECT_EQ(audio::kCdRate, 44100);
    EXPECT_EQ(audio::kCdChannels, 2);
    // 44100 samples × 2 channels × 2 bytes = 176400 bytes a second. 176400 / 75 = 2352 bytes a
    // sector, which is 588 frames of 4 bytes.
    EXPECT_EQ(audio::kCdSecondBytes, 176400u);
    EXPECT_EQ(audio::kCdSectorSampleFrames, 588);
    EXPECT_EQ(audio::kCdSectorBytes, 2352);
    EXPECT_EQ(audio::kCdSectorsPerSecond, 75);
    EXPECT_EQ(disc::kSectorBytes, 2352);
    EXPECT_EQ(disc::Msf::kFramesPerSecond, 75);
    EXPECT_EQ(disc::Msf::kFramesPerMinute, 4500);
    EXPECT_EQ(disc::Msf::kLbaOffset, 150);
    EXPECT_EQ(disc::kPregapFrames, 150);
    EXPECT_EQ(disc::kMaxTracks, 99);
    EXPECT_EQ(disc::kLeadOutTrack, 0xAA);
    // 99:59:74 is (99·60+59)·75+74 = 449999 frames. Less the 150-frame offset, that is LBA 449849.
    EXPECT_EQ(disc::Msf::fromLba(disc::kLastLba), (disc::Msf { 99, 59, 74 }));
    // 100 minutes of 4500 frames plus 150 gives 450150. 97:26:66 is 438516 frames, and 438516 −
    // 450150 = −11634.
    EXPECT_EQ(disc::kLeadInLbaOffset, 450150);
    // MMC: the lead-in time 97:26:66 is LBA -11634.
    EXPECT_EQ((disc::Msf { 97, 26, 66 }).frames() - disc::kLeadInLbaOffset, -11634);
}

TEST(CdLimits, TrackAndIndexNumbers)
{
    EXPECT_FALSE(disc::isTrackNumber(0));
    EXPECT_TRUE(disc::isTrackNumber(1));
    EXPECT_TRUE(disc::isTrackNumber(99));
    EXPECT_FALSE(disc::isTrackNumber(100));
    // 0xAA is the lead-out's number and lies outside 1 to 99.
    EXPECT_FALSE(disc::isTrackNumber(disc::kLeadOutTrack));
    EXPECT_TRUE(disc::isIndexNumber(0));
    EXPECT_TRUE(disc::isIndexNumber(99));
    EXPECT_FALSE(disc::isIndexNumber(100));
    EXPECT_FALSE(disc::isIndexNumber(-1));
}

TEST(CdLimits, TheNinetyNineTrackRule)
{
    // checkTrackCount accepts zero tracks. Only buildRawCueSheet below rejects an empty disc.
    EXPECT_TRUE(disc::checkTrackCount(0).ok());
    EXPECT_TRUE(disc::checkTrackCount(99).ok());
    auto tooMany = disc::checkTrackCount(100);
    ASSERT_FALSE(tooMany.ok());
    EXPECT_EQ(tooMany.error().kind, ErrorKind::Invalid);
    EXPECT_EQ(tooMany.error().text, "A disc holds at most 99 tracks.");
}

TEST(CdLimits, TheDiscEndsAt99_59_74)
{
    EXPECT_TRUE(disc::checkDiscLength(0).ok());
    // The longest length is 449849 frames and one more is refused. A value past INT_MAX is refused
    // rather than wrapped.
    EXPECT_TRUE(disc::checkDiscLength((99 * 60 + 59) * 75 + 74 - 150).ok());
    auto tooLong = disc::checkDiscLength((99 * 60 + 59) * 75 + 75 - 150);
    ASSERT_FALSE(tooLong.ok());
    EXPECT_EQ(tooLong.error().text, "The disc is longer than 99:59:74.");
    EXPECT_FALSE(disc::checkDiscLength(std::int64_t { INT_MAX } + 1).ok());
}

// Both outcomes become one string, so EXPECT_EQ shows the error text or "(accepted)".
std::string errorText(Status const& status) { return status.ok() ? "(accepted)" : status.error().text; }
template<typename T>
std::string errorText(Result<T> const& result) { return result.ok() ? "(accepted)" : result.error().text; }

disc::PlannedTrack trackOf(int frames)
{
    disc::PlannedTrack track;
    track.length = disc::Msf::fromFrames(frames);
    return track;
}

// The rules are checked in one place, but each caller keeps the words its users have read so far.
TEST(CdLimits, EachCallerWordsTheRulesAsBefore)
{
    disc::DiscPlan full;
    for (int i = 0; i < 99; ++i)
        ASSERT_TRUE(full.appendTrack(trackOf(300)).ok());
    // The hundredth appendTrack is refused in checkTrackCount's words.
    EXPECT_EQ(errorText(full.appendTrack(trackOf(300))), "A disc holds at most 99 tracks.");

    std::vector<int> hundred(100, 300);
    // The raw cue sheet words the rule as a range and refuses 0 as well as 100.
    EXPECT_EQ(errorText(disc::buildRawCueSheet(hundred, hundred)), "A disc holds 1 to 99 tracks, not 100.");
    EXPECT_EQ(errorText(disc::buildRawCueSheet(std::vector<int> {}, std::vector<int> {})), "A disc holds 1 to 99 tracks, not 0.");
    EXPECT_EQ(errorText(disc::buildRawCueSheet(std::vector<int> { 449850 }, std::vector<int> { 150 })), "The disc is longer than 99:59:74.");

    // A plan whose lead-out starts at 99:59:74 fits; one frame more does not.
    disc::DiscPlan longest;
    ASSERT_TRUE(longest.appendTrack(trackOf(449849)).ok());
    EXPECT_TRUE(disc::buildMmcCueSheet(longest, disc::LeadInRw::ByRecorder).ok());
    disc::DiscPlan tooLong;
    ASSERT_TRUE(tooLong.appendTrack(trackOf(449850)).ok());
    EXPECT_EQ(errorText(disc::buildMmcCueSheet(tooLong, disc::LeadInRw::ByRecorder)), "The disc is longer than 99:59:74.");

    disc::DiscToc manyTracks;
    for (int i = 0; i < 100; ++i)
        manyTracks.tracks.push_back({ i + 1, i * 1000, 0x10 });
    manyTracks.leadOutLba = 100 * 1000;
    EXPECT_EQ(errorText(disc::checkToc(manyTracks)), "The table of contents lists 100 tracks; a disc holds at most 99.");
    // 449850 is one past kLastLba, so this lead-out is refused and 449849 passes.
    disc::DiscToc lateLeadOut { { { 1, 0, 0x10 } }, 449850 };
    EXPECT_EQ(errorText(disc::checkToc(lateLeadOut)), "The lead-out of the table of contents (449850) does not follow the last track.");
    lateLeadOut.leadOutLba = 449849;
    EXPECT_TRUE(disc::checkToc(lateLeadOut).ok());
    disc::DiscToc lateTrack { { { 1, 0, 0x10 }, { 2, 449850, 0x10 } }, 449851 };
    // The same bound applies to a track's start, even one before a valid lead-out.
    EXPECT_EQ(errorText(disc::checkToc(lateTrack)), "Track 2 of the table of contents starts at an impossible address (449850).");
}

TEST(Msf, ConvertsLogicalAddressesBothWays)
{
    // The 150-frame offset puts LBA 0 at 00:02:00. LBA 1000 is 1150 frames, that is 15 s (1125)
    // and 25 frames.
    EXPECT_EQ(disc::Msf::fromLba(0), (disc::Msf { 0, 2, 0 }));
    EXPECT_EQ(disc::Msf::fromLba(1000), (disc::Msf { 0, 15, 25 }));
    EXPECT_EQ(disc::Msf::fromLba(-150), (disc::Msf { 0, 0, 0 }));
    EXPECT_EQ((disc::Msf { 1, 2, 3 }).lba(), (60 + 2) * 75 + 3 - 150);
    for (int lba : { 0, 1, 74, 4349, 4350, 100000, 449849 })
        EXPECT_EQ(disc::Msf::fromLba(lba).lba(), lba);
    // No time lies before the disc's start.
    EXPECT_EQ(disc::Msf::fromLba(-151), (disc::Msf {}));
    EXPECT_EQ(disc::Msf::fromFrames(-1), (disc::Msf {}));
    // Any 32-bit address converts without overflow, whatever a faulty drive reports.
    disc::Msf far = disc::Msf::fromLba(INT32_MAX);
    EXPECT_EQ(far.minute, static_cast<int>((INT32_MAX + 150ll) / 4500));
    EXPECT_EQ(far.second, static_cast<int>((INT32_MAX + 150ll) / 75 % 60));
    EXPECT_EQ(far.frame, static_cast<int>((INT32_MAX + 150ll) % 75));
}

}
}
