/*
 * Checks that a table of contents turns into the CDDB disc id and the texts of the query and read
 * commands, and that unusable tables are refused. computeCddbDiscId is called first in each id
 * test, and its result feeds cddbQueryCommand, while cddbReadCommand takes a parsed match instead.
 * A refused table must come back as an Invalid error whose text names the cause. The last test
 * checks each id against libdiscid, over fixed tables and over tables drawn from a seeded random
 * generator.
 */
#include "rip/cddb/CddbCommands.h"
#include "rip/cddb/CddbDiscId.h"

#include <discid/discid.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

namespace zd {
namespace {

// ADR/CONTROL bytes as READ TOC reports them: ADR 1 with an audio track, and with a data track.
constexpr std::uint8_t kAudioTrack = 0x10;
constexpr std::uint8_t kDataTrack = 0x14;

// Tracks at 00:02:00, 03:22:00, 06:42:00 and the lead-out at 10:02:00.
disc::DiscToc threeTrackDisc()
{
    // Each LBA is counted after the 150-frame pre-gap, so these starts become the frame offsets
    // 150, 15150 and 30150 checked below.
    return { { { 1, 0, kAudioTrack }, { 2, 15000, kAudioTrack }, { 3, 30000, kAudioTrack } }, 45000 };
}

TEST(CddbDiscId, ThreeTrackDiscGivesItsIdAndQueryText)
{
    auto disc = rip::computeCddbDiscId(threeTrackDisc());
    ASSERT_TRUE(disc.ok()) << disc.error().text;
    // Digit sums 2 + (2+0+2 = 4) + (4+0+2 = 6) = 12, 600 seconds, 3 tracks.
    EXPECT_EQ(disc->id, 0x0c025803u);
    EXPECT_EQ(disc->trackCount, 3);
    EXPECT_EQ(disc->frameOffsets, (std::vector<int> { 150, 15150, 30150 }));
    EXPECT_EQ(disc->leadOutSeconds, 602);
    // The query lists the track count, each frame offset and the lead-out seconds, and the @ in
    // the e-mail turns into + in the greeting.
    EXPECT_EQ(rip::cddbQueryCommand(*disc, "me@example.org"),
        "cmd=cddb+query+0c025803+3+150+15150+30150+602&hello=me+example.org+Zudevadud+1.20&proto=3");
}

TEST(CddbCommands, GreetingTurnsAtAndBlanksIntoPlusFromTheSecondCharacterOn)
{
    // Only characters after the first are replaced, so a leading @ or blank stays while later ones
    // turn into +, and an empty word stays empty.
    EXPECT_EQ(rip::cddbGreetingWord("user@host"), "user+host");
    EXPECT_EQ(rip::cddbGreetingWord("@first stays@"), "@first+stays+");
    EXPECT_EQ(rip::cddbGreetingWord(" a b"), " a+b");
    EXPECT_EQ(rip::cddbGreetingWord(""), "");

    // A one-track disc built by hand, so the command text is tested apart from the id computation.
    rip::CddbDiscId disc { 0x0c025803, 1, { 150 }, 602 };
    // The replacement runs over the whole query text, so the e-mail's blanks change as well.
    EXPECT_EQ(rip::cddbQueryCommand(disc, "@ann smith@host"), "cmd=cddb+query+0c025803+1+150+602&hello=+ann+smith+host+Zudevadud+1.20&proto=3");
}

TEST(CddbCommands, ReadCommandNamesCategoryAndDiscIdAndEndsWithCrLf)
{
    rip::CddbMatch match { "rock 0c025803 Some Artist / Some Album", "rock", "0c025803", "Some Artist", "Some Album" };
    // The read command ends in CR LF, unlike the query text, and applies the greeting rule to the
    // e-mail alone, so a leading @ stays.
    EXPECT_EQ(rip::cddbReadCommand(match, "me@example.org"), "cmd=cddb+read+rock+0c025803&hello=me+example.org+Zudevadud+1.20&proto=3\r\n");
    EXPECT_EQ(rip::cddbReadCommand(match, "@odd mail"), "cmd=cddb+read+rock+0c025803&hello=@odd+mail+Zudevadud+1.20&proto=3\r\n");
}

TEST(CddbDiscId, DataTracksCountAndTrackNumbersNeedNotStartAtOne)
{
    // The data track still counts: the low byte of the id holds 2, the number of entries.
    disc::DiscToc toc { { { 1, 0, kAudioTrack }, { 2, 20000, kDataTrack } }, 90000 };
    auto disc = rip::computeCddbDiscId(toc);
    ASSERT_TRUE(disc.ok());
    EXPECT_EQ(disc->id & 0xFF, 2u);

    // Tracks numbered 5 and 6 are accepted, and the count comes from the number of entries, not
    // from the highest track number.
    disc::DiscToc later { { { 5, 0, kAudioTrack }, { 6, 1000, kAudioTrack } }, 2000 };
    auto laterDisc = rip::computeCddbDiscId(later);
    ASSERT_TRUE(laterDisc.ok());
    EXPECT_EQ(laterDisc->trackCount, 2);
}

TEST(CddbDiscId, UnusableTablesOfContentsAreRefusedWithAReason)
{
    struct Case {
        char const* what;
        disc::DiscToc toc;
        char const* textPart;
    };
    // Ninety-nine tracks 4000 sectors apart end at LBA 392000, and the hundredth would start at
    // 396000; the lead-out 449000 lies past both, so only the track count can fail the second
    // case.
    std::vector<disc::DiscTocTrack> ninetyNine;
    for (int i = 0; i < 99; ++i)
        ninetyNine.push_back({ i + 1, i * 4000, kAudioTrack });
    std::vector<disc::DiscTocTrack> hundred = ninetyNine;
    hundred.push_back({ 100, 99 * 4000, kAudioTrack });

    // Each case breaks one rule, and textPart is a word the error text must hold. The numbers must
    // follow one another from above 0 with no gap, the starts must be non-negative and rising, and
    // the lead-out must lie after the last start and no later than kLastLba.
    Case const cases[] = {
        { "no tracks", { {}, 1000 }, "no tracks" },
        { "100 tracks", { hundred, 449000 }, "at most 99" },
        { "lead-out before the last track", { { { 1, 0 }, { 2, 5000 } }, 4000 }, "lead-out" },
        { "lead-out at the last track", { { { 1, 0 } }, 0 }, "lead-out" },
        { "lead-out beyond 99:59:74", { { { 1, 0 } }, disc::kLastLba + 1 }, "lead-out" },
        { "numbers with a gap", { { { 1, 0 }, { 3, 5000 } }, 9000 }, "out of order" },
        { "track 0", { { { 0, 0 } }, 9000 }, "out of order" },
        { "starts going back", { { { 1, 5000 }, { 2, 100 } }, 9000 }, "impossible address" },
        { "negative start", { { { 1, -10 } }, 9000 }, "impossible address" },
    };
    for (auto const& c : cases) {
        auto disc = rip::computeCddbDiscId(c.toc);
        ASSERT_FALSE(disc.ok()) << c.what;
        EXPECT_EQ(disc.error().kind, ErrorKind::Invalid) << c.what;
        EXPECT_NE(disc.error().text.find(c.textPart), std::string::npos) << c.what << ": " << disc.error().text;
    }
    // The table with 99 tracks passes, so 99 tracks is itself allowed.
    auto full = rip::computeCddbDiscId({ ninetyNine, 449000 });
    ASSERT_TRUE(full.ok()) << full.error().text;
    EXPECT_EQ(full->id & 0xFF, 99u);
}

// libdiscid computes the same id from the same TOC: a second implementation as the reference.
std::string referenceFreedbId(disc::DiscToc const& toc)
{
    // discid_put takes the lead-out at index 0 and each track's start (LBA + 150) at the index of
    // its track number.
    int first = toc.tracks.front().number;
    // Indexes 1 to 99 hold the track starts and index 0 the lead-out, so 100 entries cover every
    // track number.
    int offsets[100] = {};
    offsets[0] = toc.leadOutLba + 150;
    for (disc::DiscTocTrack const& track : toc.tracks)
        offsets[track.number] = track.startLba + 150;
    // The handle from discid_new is released by discid_free whether or not discid_put succeeds.
    DiscId* reference = discid_new();
    std::string id;
    // If libdiscid refuses the table, the empty string is returned, and the comparison in the test
    // then fails.
    if (discid_put(reference, first, toc.tracks.back().number, offsets))
        id = discid_get_freedb_id(reference);
    discid_free(reference);
    return id;
}

TEST(CddbDiscId, AgreesWithLibdiscid)
{
    std::vector<disc::DiscToc> tocs = { threeTrackDisc() };
    tocs.push_back({ { { 1, 0 } }, 1 });                              // one sector long
    tocs.push_back({ { { 1, 32 }, { 2, 17000 }, { 3, 25001 } }, 330000 }); // a first track after a pre-gap
    // The fixed seed draws the same random tables on every run.
    std::mt19937 random(20240610);
    for (int disc = 0; disc < 40; ++disc) {
        disc::DiscToc toc;
        // Each table has 1 to 99 tracks, starts within the first 400 sectors and spaces its tracks
        // 300 to 4000 sectors apart (at least 4 seconds); every fifth table ends on a data track.
        int count = std::uniform_int_distribution<int>(1, 99)(random);
        std::int32_t lba = std::uniform_int_distribution<int>(0, 400)(random);
        for (int track = 1; track <= count; ++track) {
            toc.tracks.push_back({ track, lba, disc % 5 == 0 && track == count ? kDataTrack : kAudioTrack });
            lba += std::uniform_int_distribution<int>(4 * 75, 4000)(random);
        }
        // The lead-out falls one random step after the last track's start, capped at kLastLba. A
        // table whose cap leaves no room after the last start is dropped rather than tested.
        toc.leadOutLba = std::min(lba, disc::kLastLba);
        if (toc.leadOutLba > toc.tracks.back().startLba)
            tocs.push_back(toc);
    }
    for (auto const& toc : tocs) {
        auto disc = rip::computeCddbDiscId(toc);
        ASSERT_TRUE(disc.ok()) << disc.error().text;
        char ours[9];
        // The id is printed as eight lower-case hex digits to match libdiscid's freedb id; nine
        // bytes leave room for the terminator.
        std::snprintf(ours, sizeof ours, "%08x", disc->id);
        EXPECT_EQ(ours, referenceFreedbId(toc)) << toc.tracks.size() << " tracks, lead-out " << toc.leadOutLba;
    }
}

}
}
