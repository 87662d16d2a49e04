// The MMC and raw-mode cue sheet builders, each checked entry by entry and then by the
// validator that the recorder emulation and the raw-mode encoder use.
#include "disc/cuesheet/CueSheetBuilders.h"
#include "disc/cuesheet/CueSheetValidator.h"
#include "disc/plan/DiscPlan.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace zd {
namespace {

using Bytes = std::array<int, 8>;

// Turns each entry into eight ints in field order (control/ADR, track, index, data form, SCMS,
// minute, second, frame), so that a whole sheet compares against a literal table in one EXPECT_EQ.
std::vector<Bytes> entriesOf(disc::CueSheet const& sheet)
{
    std::vector<Bytes> out;
    for (disc::CueEntry const& e : sheet)
        out.push_back({ e.ctlAdr, e.track, e.index, e.dataForm, e.scms, e.minute, e.second, e.frame });
    return out;
}

// Only the length is set; every other field keeps its default.
disc::PlannedTrack audioTrack(int frames)
{
    disc::PlannedTrack track;
    track.length = disc::Msf::fromFrames(frames);
    return track;
}

// EXPECT_TRUE is used rather than ASSERT_TRUE because gtest's ASSERT macros may only appear in
// functions that return void.
disc::DiscPlan planOf(std::vector<int> const& frames)
{
    disc::DiscPlan plan;
    for (int f : frames)
        EXPECT_TRUE(plan.appendTrack(audioTrack(f)).ok());
    return plan;
}

TEST(MmcCueSheet, OneTrackWithCdTextHasLeadInRwForm)
{
    // With CD-TEXT from the host, the lead-in entry's data form is 0x41 instead of the 0x01 that a
    // recorder-made lead-in gets. The lead-out falls at 150 + 1000 = 1150 frames, that is 15 × 75
    // + 25, or 00:15:25.
    auto sheet = disc::buildMmcCueSheet(planOf({ 1000 }), disc::LeadInRw::CdTextFromHost);
    ASSERT_TRUE(sheet.ok());
    std::vector<Bytes> expected {
        { 0x01, 0x00, 0x00, 0x41, 0x00, 0, 0, 0 },
        { 0x01, 1, 0, 0x00, 0x00, 0, 0, 0 },
        { 0x01, 1, 1, 0x00, 0x00, 0, 2, 0 },
        { 0x01, 0xAA, 1, 0x01, 0x00, 0, 15, 25 },
    };
    EXPECT_EQ(entriesOf(*sheet), expected);
    // Four entries of 8 bytes each give 32 bytes.
    EXPECT_EQ(disc::cueSheetBytes(*sheet).size(), 32u);
    // Disc type 0 and a null log are passed, so a failure would only show in the returned result.
    EXPECT_TRUE(disc::validateCueSheet(disc::cueSheetBytes(*sheet), 0, nullptr).ok());
}

TEST(MmcCueSheet, PlainLayoutHasTracksPlusThreeEntriesWithoutPauses)
{
    // Only track 1 gets an INDEX 00 entry (the 150 frames before 00:02:00), and tracks without a
    // pre-gap get none. So the sheet holds three tracks plus lead-in, track 1's pause and
    // lead-out. The last time is 3601 frames, that is 48 × 75 + 1.
    auto sheet = disc::buildMmcCueSheet(planOf({ 1000, 2000, 451 }), disc::LeadInRw::ByRecorder);
    ASSERT_TRUE(sheet.ok());
    std::vector<Bytes> expected {
        { 0x01, 0x00, 0x00, 0x01, 0x00, 0, 0, 0 },
        { 0x01, 1, 0, 0, 0, 0, 0, 0 },
        { 0x01, 1, 1, 0, 0, 0, 2, 0 },
        { 0x01, 2, 1, 0, 0, 0, 15, 25 },  // 150 + 1000
        { 0x01, 3, 1, 0, 0, 0, 42, 0 },   // 150 + 3000
        { 0x01, 0xAA, 1, 0x01, 0, 0, 48, 1 }, // 150 + 3451
    };
    EXPECT_EQ(entriesOf(*sheet), expected);
}

TEST(MmcCueSheet, CatalogIsrcPausesMarksAndFlags)
{
    disc::DiscPlan plan;
    ASSERT_TRUE(plan.setCatalogNumber("0123456789012").ok());
    disc::PlannedTrack first = audioTrack(1000);
    first.isrc = "USABC9912345";
    first.flags = disc::trackflags::kCopyPermitted | disc::trackflags::kPreEmphasis;
    first.indexMarks = { disc::Msf::fromFrames(75), disc::Msf::fromFrames(300) };
    ASSERT_TRUE(plan.appendTrack(first).ok());
    disc::PlannedTrack second = audioTrack(2000);
    second.pregap = 150;
    second.flags = disc::trackflags::kFourChannels;
    ASSERT_TRUE(plan.appendTrack(second).ok());

    auto sheet = disc::buildMmcCueSheet(plan, disc::LeadInRw::ByRecorder);
    ASSERT_TRUE(sheet.ok());
    // The catalog fills two ADR 2 entries: 7 digits, then 6 digits and a zero. The 12 ISRC
    // characters fill two ADR 3 entries that carry the track's control 0x3. Index marks become
    // indexes 2 and 3 at 150 plus their offset, so 75 gives 225 = 00:03:00 and 300 gives 450 =
    // 00:06:00. Four channels give control 0x8, and track 2's 150-frame pre-gap moves its index 0
    // to 1000 = 00:13:25.
    std::vector<Bytes> expected {
        { 0x02, '0', '1', '2', '3', '4', '5', '6' },
        { 0x02, '7', '8', '9', '0', '1', '2', 0 },
        { 0x01, 0, 0, 0x01, 0, 0, 0, 0 },
        { 0x33, 1, 'U', 'S', 'A', 'B', 'C', '9' },
        { 0x33, 1, '9', '1', '2', '3', '4', '5' },
        { 0x31, 1, 0, 0, 0, 0, 0, 0 },
        { 0x31, 1, 1, 0, 0, 0, 2, 0 },
        { 0x31, 1, 2, 0, 0, 0, 3, 0 },   // 150 + 75
        { 0x31, 1, 3, 0, 0, 0, 6, 0 },   // 150 + 300
        { 0x81, 2, 0, 0, 0, 0, 13, 25 }, // 150 + 1000 - 150
        { 0x81, 2, 1, 0, 0, 0, 15, 25 },
        { 0x01, 0xAA, 1, 0x01, 0, 0, 42, 0 },
    };
    EXPECT_EQ(entriesOf(*sheet), expected);
    // (5 with a catalog number) + track 1: 1 + 2 ISRC + 2 marks + track 2: 1 + 1 pre-gap.
    EXPECT_EQ(sheet->size(), 5u + 5u + 2u);
    auto summary = disc::validateCueSheet(disc::cueSheetBytes(*sheet), 0, nullptr);
    ASSERT_TRUE(summary.ok()) << summary.error().text;
    EXPECT_EQ(summary->catalogNumber, "0123456789012");
    // The lead-in comes after the two catalog entries, so it is entry 2.
    EXPECT_EQ(summary->leadInEntry, 2);
}

// A data track's control 0x4 also reaches the catalog entries (0x42) and the lead-in (0x41), but
// the lead-out stays 0x01.
TEST(MmcCueSheet, DataTrackSetsControlOfCatalogAndLeadIn)
{
    disc::DiscPlan plan;
    ASSERT_TRUE(plan.setCatalogNumber("1111111111111").ok());
    disc::PlannedTrack data = audioTrack(600);
    data.type = disc::PlannedTrackType::Data;
    data.isrc = "USABC9912345"; // an ISRC belongs to audio tracks only
    data.flags = disc::trackflags::kPreEmphasis | disc::trackflags::kCopyPermitted;
    ASSERT_TRUE(plan.appendTrack(data).ok());
    auto sheet = disc::buildMmcCueSheet(plan, disc::LeadInRw::ByRecorder);
    ASSERT_TRUE(sheet.ok());
    // Six entries: two for the catalog, then lead-in, index 0, index 1 and lead-out, so the data
    // track's ISRC is not written.
    ASSERT_EQ(sheet->size(), 6u);
    EXPECT_EQ((*sheet)[0].ctlAdr, 0x42);
    EXPECT_EQ((*sheet)[2].ctlAdr, 0x41);
    // Entry 3 is the track's index 0: 0x40 for data plus 0x20 for copy permitted. Pre-emphasis is
    // dropped.
    EXPECT_EQ((*sheet)[3].ctlAdr, 0x61); // data + copy permitted, no pre-emphasis
    EXPECT_EQ((*sheet)[5].ctlAdr, 0x01);
}

TEST(DiscPlan, AppendingRecomputesPositionsAndCopiesTheTrack)
{
    disc::DiscPlan plan;
    disc::PlannedTrack track = audioTrack(1000);
    // The start lies inside the track: position(0) runs from 10 to 1000, the track length, and
    // track 2 begins at 1000, not at 1010.
    track.start = disc::Msf::fromFrames(10);
    ASSERT_TRUE(plan.appendTrack(track).ok());
    track.length = disc::Msf::fromFrames(500);
    track.start = {};
    ASSERT_TRUE(plan.appendTrack(track).ok());
    track.length = disc::Msf::fromFrames(1); // the caller's copy; the layout keeps its own
    EXPECT_EQ(plan.track(1).length.frames(), 500);
    EXPECT_EQ(plan.position(0).start, 10);
    EXPECT_EQ(plan.position(0).end, 1000);
    EXPECT_EQ(plan.position(1).number, 2);
    EXPECT_EQ(plan.position(1).start, 1000);
    EXPECT_EQ(plan.position(1).end, 1500);
    // 1000 + 500 = 1500 frames, which is 20 seconds.
    EXPECT_EQ(plan.length(), (disc::Msf { 0, 20, 0 }));
}

// Each bad track must be refused and must leave the plan empty. A mark at 100 in a 100-frame track
// counts as outside. Marks take indexes from 2 on, so 99 marks would need index 100; the track is
// 40000 frames long so that every mark fits.
TEST(DiscPlan, RefusesWhatNoCueSheetCanDescribe)
{
    struct Case {
        char const* what;
        disc::PlannedTrack track;
    };
    disc::PlannedTrack empty = audioTrack(0);
    disc::PlannedTrack startOutside = audioTrack(100);
    startOutside.start = disc::Msf::fromFrames(100);
    disc::PlannedTrack markOutside = audioTrack(100);
    markOutside.indexMarks = { disc::Msf::fromFrames(100) };
    disc::PlannedTrack marksBackwards = audioTrack(1000);
    marksBackwards.indexMarks = { disc::Msf::fromFrames(200), disc::Msf::fromFrames(100) };
    disc::PlannedTrack tooManyMarks = audioTrack(40000);
    for (int k = 1; k <= 99; ++k)
        tooManyMarks.indexMarks.push_back(disc::Msf::fromFrames(k * 10));
    disc::PlannedTrack badIsrc = audioTrack(100);
    badIsrc.isrc = "US-ABC-99-12345";
    disc::PlannedTrack negativePause = audioTrack(100);
    negativePause.pregap = -1;
    for (Case const& c : { Case { "no frames", empty }, Case { "start outside", startOutside }, Case { "mark outside", markOutside },
             Case { "marks backwards", marksBackwards }, Case { "99 marks", tooManyMarks }, Case { "bad ISRC", badIsrc },
             Case { "negative pause", negativePause } }) {
        disc::DiscPlan plan;
        EXPECT_FALSE(plan.appendTrack(c.track).ok()) << c.what;
        EXPECT_EQ(plan.trackCount(), 0) << c.what;
    }

    // 99 tracks are the limit, and a catalog number must be 13 digits.
    disc::DiscPlan full;
    for (int i = 0; i < 99; ++i)
        ASSERT_TRUE(full.appendTrack(audioTrack(300)).ok());
    EXPECT_FALSE(full.appendTrack(audioTrack(300)).ok());
    EXPECT_FALSE(full.setCatalogNumber("12345").ok());
    EXPECT_FALSE(full.setCatalogNumber("123456789012a").ok());
}

TEST(MmcCueSheet, NinetyNineTracksWithPausesValidate)
{
    disc::DiscPlan plan;
    for (int i = 0; i < 99; ++i) {
        disc::PlannedTrack track = audioTrack(300 + i);
        track.pregap = 150;
        ASSERT_TRUE(plan.appendTrack(track).ok());
    }
    auto sheet = disc::buildMmcCueSheet(plan, disc::LeadInRw::ByRecorder);
    ASSERT_TRUE(sheet.ok());
    // Lead-in, track 1's index 0, lead-out, 99 index 1 entries, and 98 index 0 entries for tracks
    // 2 to 99: 200 in all.
    EXPECT_EQ(sheet->size(), 3u + 99u + 98u);
    auto summary = disc::validateCueSheet(disc::cueSheetBytes(*sheet), 0, nullptr);
    ASSERT_TRUE(summary.ok()) << summary.error().text;
    EXPECT_EQ(summary->lastTrack, 99);
}

TEST(MmcCueSheet, DiscBeyondNinetyNineMinutesFails)
{
    disc::DiscPlan plan;
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(plan.appendTrack(audioTrack(60 * 4500)).ok());
    EXPECT_FALSE(disc::buildMmcCueSheet(plan, disc::LeadInRw::ByRecorder).ok());
}

// The second case has tracks without and with a shorter pause: the audio is written without
// gaps, so index 1 still falls on each track's first sector and only index 0 moves.
TEST(RawCueSheet, EntriesFollowTheAudioAndThePauses)
{
    struct Case {
        std::vector<int> frames;
        std::vector<int> pregaps;
        std::vector<Bytes> expected;
    };
    // In the first case, track 2's index 0 falls at 150 + 1000 − 150 = 1000 = 00:13:25. In the
    // second, track 2 has no pause and so gets no index 0; track 3 has index 1 at 150 + 3000 =
    // 3150 = 00:42:00, index 0 at 3075 = 00:41:00, and the lead-out at 3650 = 00:48:50.
    std::vector<Case> cases {
        { { 1000, 2000 }, { 150, 150 }, {
            { 0x01, 0, 0, 0x01, 0, 0, 0, 0 },
            { 0x01, 1, 0, 0, 0, 0, 0, 0 },
            { 0x01, 1, 1, 0, 0, 0, 2, 0 },
            { 0x01, 2, 0, 0, 0, 0, 13, 25 },
            { 0x01, 2, 1, 0, 0, 0, 15, 25 },
            { 0x01, 0xAA, 1, 0x01, 0, 0, 42, 0 },
        } },
        { { 1000, 2000, 500 }, { 150, 0, 75 }, {
            { 0x01, 0, 0, 0x01, 0, 0, 0, 0 },
            { 0x01, 1, 0, 0, 0, 0, 0, 0 },
            { 0x01, 1, 1, 0, 0, 0, 2, 0 },
            { 0x01, 2, 1, 0, 0, 0, 15, 25 },
            { 0x01, 3, 0, 0, 0, 0, 41, 0 },
            { 0x01, 3, 1, 0, 0, 0, 42, 0 },
            { 0x01, 0xAA, 1, 0x01, 0, 0, 48, 50 },
        } },
    };
    for (Case const& c : cases) {
        auto sheet = disc::buildRawCueSheet(c.frames, c.pregaps);
        ASSERT_TRUE(sheet.ok());
        EXPECT_EQ(entriesOf(*sheet), c.expected);
        EXPECT_TRUE(disc::validateCueSheet(disc::cueSheetBytes(*sheet), 0, nullptr).ok());
    }
}

TEST(RawCueSheet, NinetyNineTracksWithAPauseEachValidate)
{
    std::vector<int> frames(99, 4500);
    std::vector<int> pregaps(99, 150);
    auto sheet = disc::buildRawCueSheet(frames, pregaps);
    ASSERT_TRUE(sheet.ok());
    // Lead-in, track 1's pause and lead-out, plus 99 index 1 entries and 98 index 0 entries.
    EXPECT_EQ(sheet->size(), 3u + 99u + 98u);
    EXPECT_LE(sheet->size(), 300u);
    EXPECT_TRUE(disc::validateCueSheet(disc::cueSheetBytes(*sheet), 0, nullptr).ok());
}

TEST(RawCueSheet, RefusesLayoutsWithoutAValidSheet)
{
    struct Case {
        char const* what;
        std::vector<int> frames;
        std::vector<int> pregaps;
    };
    // A 150-frame pause after a 150-frame track would put track 2's index 0 at 150, the same time
    // as track 1's index 1. The pause list must be as long as the track list.
    for (Case const& c : {
             Case { "no tracks", {}, {} },
             Case { "100 tracks", std::vector<int>(100, 300), std::vector<int>(100, 150) },
             Case { "track of 0 frames", { 1000, 0, 1000 }, { 150, 150, 150 } },
             Case { "negative frames", { -5 }, { 150 } },
             Case { "pause as long as the previous track", { 150, 1000 }, { 150, 150 } },
             Case { "negative pause", { 1000, 1000 }, { 150, -1 } },
             Case { "pauses missing", { 1000, 1000 }, { 150 } },
             Case { "beyond 99:59:74", { 449850 }, { 150 } },
         }) {
        EXPECT_FALSE(disc::buildRawCueSheet(c.frames, c.pregaps).ok()) << c.what;
    }
    EXPECT_TRUE(disc::buildRawCueSheet(std::vector<int> { 449849 }, std::vector<int> { 150 }).ok());
}

}
}
