/*
 * Tests ImportState over a RecordingSystem playing generated images. The tests cover track rows
 * and selection totals, both disc ids, the INI cache and CDDB reads, broken tables of contents,
 * data tracks, the play, stop and eject commands, and closing with a running worker. Broken drive
 * answers come from faults planned on the emulated drive, and the recorded command blocks show
 * which commands the state sent.
 */
#include "ImportFixtures.h"

#include "rip/cache/CacheDiscId.h"
#include "rip/cddb/CddbDiscId.h"
#include "rip/cddb/CddbLookup.h"
#include "scsi/transport/CommandBlocks.h"

#include <gtest/gtest.h>

namespace zd {
namespace {

using test::RecordingSystem;
using test::TempDir;
using test::TrackSpec;

// One row of the track list, as the three texts the list shows.
struct Row {
    std::string number, title, length;
    bool operator==(Row const&) const = default;
};

std::vector<Row> rowsOf(rip::ImportState const& state)
{
    std::vector<Row> rows;
    for (auto const& track : state.tracks())
        rows.push_back({ rip::trackNumberText(track.row), state.names().rowTitles.at(static_cast<std::size_t>(track.row)), rip::trackLengthText(track.sectors()) });
    return rows;
}

// A READ TOC reply with logical addresses: the descriptors (track, ADR/CONTROL, address) as given.
std::vector<std::uint8_t> tocReplyBytes(int first, int last, std::vector<std::tuple<int, int, std::int32_t>> const& descriptors)
{
    // Bytes 0 and 1 give the length after themselves, big-endian. Example: three descriptors make
    // 28 bytes, length 26. Bytes 0 and 3 of each descriptor stay zero, and bytes 4 to 7 hold the
    // address big-endian.
    std::vector<std::uint8_t> reply(4 + 8 * descriptors.size());
    reply[0] = static_cast<std::uint8_t>((reply.size() - 2) >> 8);
    reply[1] = static_cast<std::uint8_t>(reply.size() - 2);
    reply[2] = static_cast<std::uint8_t>(first);
    reply[3] = static_cast<std::uint8_t>(last);
    for (std::size_t i = 0; i < descriptors.size(); ++i) {
        auto [track, control, lba] = descriptors[i];
        auto* d = reply.data() + 4 + 8 * i;
        d[1] = static_cast<std::uint8_t>(control);
        d[2] = static_cast<std::uint8_t>(track);
        for (int b = 0; b < 4; ++b)
            d[4 + b] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(lba) >> (24 - 8 * b));
    }
    return reply;
}

TEST(ImportState, RowsTotalsAndIdsOfTheThreeTrackDisc)
{
    TempDir dir;
    // Three sparse tracks of 15000 sectors each; 15000 / 75 = 200 seconds, the 03:20 of every row.
    auto system = std::make_shared<RecordingSystem>(test::writeDisc(dir, "disc", { { 15000, false, true }, { 15000, false, true }, { 15000, false, true } }));
    auto state = test::openImport(system, dir / "Cdplayer.ini");
    ASSERT_TRUE(state);
    EXPECT_EQ(state->deviceNames(), (std::vector<std::string> { "READER  CD-ROM          (1:0:0)" }));
    // Until refresh reads a table of contents, the state reports no disc.
    EXPECT_EQ(state->selectionTotals(), "No Audio CD Found.");

    state->refresh();
    EXPECT_EQ(state->tocProblem(), "");
    EXPECT_EQ(rowsOf(*state), (std::vector<Row> { { "01", "Track 01", "03:20" }, { "02", "Track 02", "03:20" }, { "03", "Track 03", "03:20" } }));
    EXPECT_EQ(state->names().windowTitle, "Import Audio CD Tracks");
    EXPECT_EQ(state->selectionTotals(), "No tracks selected.");
    state->setTicked(0, true);
    state->setTicked(2, true);
    // Two ticked rows of 200 seconds each make 400 seconds, the 06:40.
    EXPECT_EQ(state->selectionTotals(), "Total 2 tracks selected, Length : 06:40: 0");

    // Both disc ids come from the MSF table: 00:02:00, 03:22:00, 06:42:00, lead-out 10:02:00.
    EXPECT_EQ(state->cacheDiscId(), 0x094200u);
    auto cddb = rip::computeCddbDiscId(state->discToc());
    ASSERT_TRUE(cddb.ok());
    EXPECT_EQ(cddb->id, 0x0c025803u);
    // Reading the table twice gives both address forms; bit 0x02 of byte 1 in READ TOC asks for
    // MSF.
    EXPECT_EQ(system->commands(scsi::mmc::kReadToc).size(), 2u);
    EXPECT_EQ(system->commands(scsi::mmc::kReadToc)[1].bytes[1], 0x02) << "the second table is read with MSF addresses";
}

TEST(ImportState, CacheFillsTheRowsOnlyWhenSwitchedOnAndCddbReadsAreKept)
{
    TempDir dir;
    auto cue = test::writeDisc(dir, "disc", { { 15000, false, true }, { 15000, false, true }, { 15000, false, true } });
    // The section name is the cache id 0x094200 in hex, and key 1 sets the title of the second
    // row, so the keys count from 0.
    auto cacheFile = dir.write("Cdplayer.ini", "[94200]\nTitle=Greatest\n1=Second Song\n");

    auto off = test::openImport(std::make_shared<RecordingSystem>(cue), cacheFile, rip::CacheUse::Off);
    off->refresh();
    // Switching the cache off skips only the lookup; the id is still computed and the rows keep
    // their default titles.
    EXPECT_EQ(off->cacheDiscId(), 0x094200u) << "the id is computed with the cache off";
    EXPECT_EQ(off->names().rowTitles[1], "Track 02");
    EXPECT_EQ(off->names().windowTitle, "Import Audio CD Tracks");

    auto on = test::openImport(std::make_shared<RecordingSystem>(cue), cacheFile);
    on->refresh();
    // The cache entry has no artist, so the window title shows an empty part before " / ".
    EXPECT_EQ(on->names().windowTitle, "Import Audio CD Tracks - ( / Greatest)");
    EXPECT_EQ(on->names().rowTitles, (std::vector<std::string> { "Track 01", "Second Song", "Track 03" }));
    EXPECT_EQ(on->names().album, "Greatest");

    // A 210 reply gives "Band / Record" as artist and album and a title for track 0 only.
    ASSERT_TRUE(on->applyCddbRead(rip::decideAfterRead({ 210, "Band / Record", { { 0, "Opening" } } })).ok());
    EXPECT_EQ(on->names().artist, "Band");
    on->refresh();
    // After refresh the names come from the cache again: row 0 has the CDDB title, so the read was
    // stored, and row 1 keeps its older cached title.
    EXPECT_EQ(on->names().rowTitles, (std::vector<std::string> { "Opening", "Second Song", "Track 03" })) << "the read went to the cache";
    EXPECT_EQ(on->names().windowTitle, "Import Audio CD Tracks - (Band / Record)");
}

TEST(ImportState, TablesOfContentsWithoutUsableTracksLeaveTheListEmpty)
{
    struct Case {
        char const* what;
        std::vector<std::uint8_t> reply;
    };
    std::vector<Case> cases {
        { "no tracks", tocReplyBytes(1, 0, { { 0xAA, 0x10, 100 } }) },
        { "lead-out before the last track", tocReplyBytes(1, 2, { { 1, 0x10, 0 }, { 2, 0x10, 500 }, { 0xAA, 0x10, 400 } }) },
        { "a cut reply", { 0x00, 0x12, 1, 2 } },
        { "nothing", {} },
    };
    TempDir dir;
    auto cue = test::writeDisc(dir, "disc", { { 40 } });
    for (auto const& c : cases) {
        // A fresh system for each case, so a planned fault never carries over into the next one.
        auto system = std::make_shared<RecordingSystem>(cue);
        auto state = test::openImport(system, dir / "Cdplayer.ini");
        // The drive's reply data to READ TOC is swapped for the case's bytes.
        system->drive().planFault(emulator::Fault::replaceData(scsi::mmc::kReadToc, c.reply));
        state->refresh();
        EXPECT_TRUE(state->tracks().empty()) << c.what;
        EXPECT_NE(state->tocProblem(), "") << c.what;
        EXPECT_EQ(state->selectionTotals(), "No Audio CD Found.") << c.what;
        auto plan = state->prepareExtraction();
        ASSERT_FALSE(plan.ok()) << c.what;
        EXPECT_EQ(plan.error().text, "No item found, please insert an Audio CD or refresh TOC.");
    }

    // An open tray: the drive answers NOT READY, and the list empties.
    auto system = std::make_shared<RecordingSystem>(cue);
    auto state = test::openImport(system, dir / "Cdplayer.ini");
    state->refresh();
    ASSERT_EQ(state->tracks().size(), 1u);
    // Eject alone empties the list; no refresh call is needed for it.
    state->eject();
    EXPECT_TRUE(state->tracks().empty());
    EXPECT_NE(state->tocProblem().find("medium not present"), std::string::npos) << state->tocProblem();
}

TEST(ImportState, NinetyNineTracks)
{
    TempDir dir;
    // 99 sparse tracks of 80 sectors each: 7920 sectors, that is 105 seconds and 45 frames, hence
    // 01:45:45; one track of 80 / 75 seconds shows as 00:01.
    std::vector<TrackSpec> tracks(99, TrackSpec { 80, false, true });
    auto state = test::openImport(std::make_shared<RecordingSystem>(test::writeDisc(dir, "full", tracks)), dir / "Cdplayer.ini");
    state->refresh();
    ASSERT_EQ(state->tracks().size(), 99u);
    EXPECT_EQ(rowsOf(*state).back(), (Row { "99", "Track 99", "00:01" }));
    for (int row = 0; row < 99; ++row)
        state->setTicked(row, true);
    EXPECT_EQ(state->selectionTotals(), "Total 99 tracks selected, Length : 01:45:45") << "7920 sectors";
    auto plan = state->prepareExtraction();
    ASSERT_TRUE(plan.ok());
    EXPECT_EQ(plan->jobs.size(), 99u);
    // The last job starts at 98 * 80 = 7840 and ends at the disc's end, 7920.
    EXPECT_EQ(plan->jobs.back().startSector, 98 * 80);
    EXPECT_EQ(plan->jobs.back().endSector, 99 * 80);
}

TEST(ImportState, ADiscOfDataTracksOnlySaysItHoldsNoAudio)
{
    TempDir dir;
    auto system = std::make_shared<RecordingSystem>(test::writeDisc(dir, "data", { { 30, true } }));
    auto state = test::openImport(system, dir / "Cdplayer.ini");
    state->refresh();
    ASSERT_EQ(state->tracks().size(), 1u);
    // The totals text comes from the free function over the tracks, so a data track alone counts
    // as no audio CD.
    EXPECT_EQ(rip::selectionTotalsText(state->tracks()), "No Audio CD Found.");
    auto plan = state->prepareExtraction();
    ASSERT_FALSE(plan.ok());
    // The data-only message comes even though no row is ticked.
    EXPECT_EQ(plan.error().text, "No Audio CD Found. The disc holds data tracks only.");
}

TEST(ImportState, DataTracksAreListedButNotExtracted)
{
    TempDir dir;
    auto system = std::make_shared<RecordingSystem>(test::writeDisc(dir, "mixed", { { 30, true }, { 20 }, { 15 } }));
    auto state = test::openImport(system, dir / "Cdplayer.ini");
    state->refresh();
    ASSERT_EQ(state->tracks().size(), 3u);
    EXPECT_EQ(state->tracks()[0].content, disc::TrackContent::Data);
    EXPECT_EQ(state->tracks()[1].content, disc::TrackContent::Audio);
    // The emulated drive reports the data track as ADR 1 / CONTROL 4 (0x14): the cache id's rule
    // (bit 0x40) counts it, 00:02:00 (0x0200), with 00:02:30 (0x021E) and 00:02:50 (0x0232).
    EXPECT_EQ(state->cacheDiscId(), 0x0200u + 0x021Eu + 0x0232u);

    state->setTicked(0, true);
    auto onlyData = state->prepareExtraction();
    ASSERT_FALSE(onlyData.ok());
    // Ticking only the data track fails, and the message names its track number.
    EXPECT_EQ(onlyData.error().text, "Track 01 is a data track: only audio tracks can be extracted.");

    state->setTicked(1, true);
    state->setTicked(2, true);
    // A 300-character title is cut to kImportTextLimit in the job, as checked below.
    state->setRowTitle(2, std::string(300, 'x'));
    auto plan = state->prepareExtraction();
    ASSERT_TRUE(plan.ok());
    // The ticked data row is reported in dataRows, and only the two audio rows get jobs.
    EXPECT_EQ(plan->dataRows, (std::vector<int> { 0 }));
    ASSERT_EQ(plan->jobs.size(), 2u);
    EXPECT_EQ(plan->jobs[0].row, 1);
    // The data track covers sectors 0 to 29, so 30 is the first sector a warm-up may read for
    // either audio job.
    EXPECT_EQ(plan->jobs[0].warmUpFloor, 30) << "the warm-up stays out of the data track";
    EXPECT_EQ(plan->jobs[1].warmUpFloor, 30);
    EXPECT_EQ(plan->jobs[1].title.size(), rip::kImportTextLimit);
    // The two calls to prepareExtraction so far, the failing one included, sent one stop each.
    EXPECT_EQ(system->commands(scsi::mmc::kStartStopUnit).size(), 2u) << "each Extract stops audio play first";

    for (int row = 0; row < 3; ++row)
        state->setTicked(row, false);
    auto none = state->prepareExtraction();
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error().text, "Please select at least one track.");
}

TEST(ImportState, PlayStopAndEjectSendTheirCommands)
{
    TempDir dir;
    // Tracks start at 0, 100 and 4500.
    auto system = std::make_shared<RecordingSystem>(test::writeDisc(dir, "disc", { { 100 }, { 4400 }, { 30 } }));
    auto state = test::openImport(system, dir / "Cdplayer.ini");
    state->refresh();
    state->play({ 0, 1 });
    auto plays = system->commands(scsi::mmc::kPlayAudio12);
    ASSERT_EQ(plays.size(), 2u);
    // 4500 is 100 + 4400, where the second selected row's track ends.
    EXPECT_EQ(plays[1], scsi::playAudioCdb(100, 4500)) << "the last selected row is the one that plays";
    state->stop();
    state->eject();
    auto stops = system->commands(scsi::mmc::kStartStopUnit);
    // Play sent no START STOP UNIT, so the two found are exactly the stop and the eject.
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_EQ(stops[0], scsi::stopCdb());
    EXPECT_EQ(stops[1], scsi::ejectCdb());
    EXPECT_EQ(system->drive().tray(), emulator::TrayState::Open);
}

TEST(ImportState, ClosingCancelsAndWaitsForTheWorker)
{
    TempDir dir;
    auto state = test::openImport(std::make_shared<RecordingSystem>(test::writeDisc(dir, "disc", { { 10 } })), dir / "Cdplayer.ini");
    // The thread stands in for the worker: once cancel is signalled it marks itself finished. If
    // close did not set the cancel event, the join below would never return.
    state->workerFinished().reset();
    std::thread worker([&] {
        state->cancelEvent().wait();
        state->workerFinished().set();
    });
    state->close();
    worker.join();
    EXPECT_TRUE(state->cancelEvent().isSet());
}

}
}
