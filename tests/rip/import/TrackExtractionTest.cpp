/*
 * Tests TrackExtraction end to end over a Rig: a generated disc in a recording drive with rows
 * ticked and a prepared plan. The checks compare the READ CD ranges sent, the WAV files written
 * and the events reported. Cancels come from the progress hook of RecordedEvents, which runs on
 * the extraction's own thread. Drive faults and a fixed free-space probe drive the failure paths.
 * The pure helpers are tested on their own with worked cases: title cleaning, unique names, the
 * disc folder, the free-space rule and the progress texts.
 */
#include "ImportFixtures.h"

#include "rip/cddb/CddbLookup.h"
#include "rip/import/TrackExtraction.h"
#include "rip/import/TrackFileNames.h"
#include "scsi/transport/CommandBlocks.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace zd {
namespace {

using test::RecordingSystem;
using test::SectorRange;
using test::TempDir;
using test::TrackSpec;

// A free-space probe that ignores the path; nullopt means the free space is unknown.
struct FixedFreeSpace final : rip::FreeSpaceProbe {
    std::optional<std::uint64_t> bytes;
    explicit FixedFreeSpace(std::optional<std::uint64_t> available = std::nullopt) : bytes(available) { }
    std::optional<std::uint64_t> availableBytes(std::filesystem::path const&) const override { return bytes; }
};

// Stores each callback's argument. onProgress runs inside progress, on the extraction's thread, so
// a test can cancel or block at a chosen report.
struct RecordedEvents final : rip::ExtractionEvents {
    std::vector<std::string> tracks;
    std::vector<rip::ExtractionProgress> progressed;
    std::vector<rip::ExtractedFile> files;
    std::optional<rip::ExtractionResult> finishedWith;
    std::function<void()> onProgress;

    void currentTrack(std::string const& title) override { tracks.push_back(title); }
    void progress(rip::ExtractionProgress const& progress) override
    {
        progressed.push_back(progress);
        if (onProgress)
            onProgress();
    }
    void fileExtracted(rip::ExtractedFile const& file) override { files.push_back(file); }
    void finished(rip::ExtractionResult const& result) override { finishedWith = result; }
};

// A disc in the drive with every track ticked (or the rows given), ready to extract.
struct Rig {
    // Member order matters: members are built in declaration order, the system needs dir and
    // tracks, and the state needs the system.
    TempDir dir;
    std::vector<TrackSpec> tracks;
    std::shared_ptr<RecordingSystem> system;
    std::unique_ptr<rip::ImportState> state;
    RecordedEvents events;

    explicit Rig(std::vector<TrackSpec> specs, std::vector<int> rows = {})
        : tracks(std::move(specs))
        , system(std::make_shared<RecordingSystem>(test::writeDisc(dir, "disc", tracks)))
        , state(test::openImport(system, dir / "Cdplayer.ini"))
    {
        state->refresh();
        // No rows given, including an explicit {}, ticks every track.
        if (rows.empty()) {
            for (std::size_t row = 0; row < tracks.size(); ++row)
                rows.push_back(static_cast<int>(row));
        }
        for (int row : rows)
            state->setTicked(row, true);
    }

    std::filesystem::path tempDir() const { return dir / "rips"; }
    // The folder name is discFolder of the temp dir and the id 0x3a2f10 used in extract, "DISC#"
    // followed by the id in uppercase hex.
    std::filesystem::path folder() const { return tempDir() / "DISC#3A2F10"; }

    rip::ExtractionResult extract(rip::FreeSpaceProbe const& space = FixedFreeSpace {}, std::string tempDirText = {})
    {
        auto plan = state->prepareExtraction();
        EXPECT_TRUE(plan.ok());
        // prepareExtraction sends commands of its own, so clearing the log afterwards leaves
        // audioReads with only the extraction's reads.
        system->forget();
        // The default temp dir gets a trailing slash; a given text is passed as it stands. "_"
        // replaces characters that cannot appear in file names.
        rip::ExtractionSettings settings { tempDirText.empty() ? tempDir().string() + "/" : tempDirText, "_", 0x3a2f10 };
        rip::TrackExtraction job(plan->jobs, state->transport(), settings, events, space);
        return job.run();
    }

    std::string sectors(std::int32_t lba, std::int32_t count) const
    {
        auto bytes = test::discSectors(tracks, lba, count);
        // The expected bytes as a string, for comparing with file contents read back.
        return { bytes.begin(), bytes.end() };
    }
};

std::set<std::string> namesIn(std::filesystem::path const& folder)
{
    std::set<std::string> names;
    // Lists only the direct entries of the folder, without descending.
    for (auto const& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

void expectZeroSizeHeader(std::filesystem::path const& file, std::size_t audioBytes)
{
    auto bytes = test::readFile(file);
    ASSERT_EQ(bytes.size(), 44 + audioBytes) << file;
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    // A file cut short holds its audio bytes, but its header still says 36 and 0. Those are the
    // sizes of a file with no audio, so the file does not look complete.
    EXPECT_EQ(test::le32(bytes, 4), 36u) << "the header declares no audio";
    EXPECT_EQ(test::le32(bytes, 40), 0u);
}

TEST(TrackExtraction, WarmUpReadsHeaderAndAudioOfEachTrack)
{
    // Tracks at 0, 5, 30 and 15000; the last one is 23 sectors long.
    Rig rig({ { 5 }, { 25 }, { 14970, false, true }, { 23 } }, { 1, 3 });
    ASSERT_TRUE(rig.state->applyCddbRead(rip::decideAfterRead({ 210, "Band / Record", { { 1, "AC/DC: Live?" } } })).ok());
    auto result = rig.extract();
    ASSERT_EQ(result.outcome, rip::ExtractionOutcome::Done) << result.message << result.detail;

    // Reads take at most 10 sectors. The warm-up reads the 10 sectors before the track start, but
    // not below sector 0: for the track at 5 it starts at 0. Row 3's warm-up is 14990 to 14999.
    EXPECT_EQ(test::audioReads(*rig.system), (std::vector<SectorRange> { { 0, 10 }, { 5, 10 }, { 15, 10 }, { 25, 5 },
                                                  { 14990, 10 }, { 15000, 10 }, { 15010, 10 }, { 15020, 3 } }));

    // The CDDB title of row 1 is cleaned for the file name, while the events keep it as written.
    auto first = rig.folder() / "AC_DC_ Live_.wav";
    auto last = rig.folder() / "Track 04.wav";
    EXPECT_EQ(result.files, (std::vector<rip::ExtractedFile> { { first, "Band", "Record" }, { last, "Band", "Record" } }));
    EXPECT_EQ(rig.events.files, result.files);
    EXPECT_EQ(rig.events.tracks, (std::vector<std::string> { "AC/DC: Live?", "Track 04" }));
    ASSERT_TRUE(rig.events.finishedWith);
    EXPECT_EQ(rig.events.finishedWith->outcome, rip::ExtractionOutcome::Done);

    auto bytes = test::readFile(last);
    // 23 sectors of 2352 bytes are 54096 audio bytes, and the RIFF size is 54096 + 36 = 54132.
    ASSERT_EQ(bytes.size(), 44u + 54096u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(test::le32(bytes, 4), 54132u);
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(test::le32(bytes, 16), 16u);
    EXPECT_EQ(test::le16(bytes, 20), 1u);
    EXPECT_EQ(test::le16(bytes, 22), 2u);
    EXPECT_EQ(test::le32(bytes, 24), 44100u);
    // 176400 = 44100 samples * 2 channels * 2 bytes, with a block of 4 bytes.
    EXPECT_EQ(test::le32(bytes, 28), 176400u);
    EXPECT_EQ(test::le16(bytes, 32), 4u);
    EXPECT_EQ(test::le16(bytes, 34), 16u);
    EXPECT_EQ(bytes.substr(36, 4), "data");
    EXPECT_EQ(test::le32(bytes, 40), 54096u);
    EXPECT_TRUE(bytes.substr(44) == rig.sectors(15000, 23)) << "the audio is the image's sectors byte for byte";
    EXPECT_TRUE(test::readFile(first).substr(44) == rig.sectors(5, 25));

    // Progress counts the sectors of both tracks (48): after each read, up to 1000.
    std::vector<int> permille;
    for (auto const& p : rig.events.progressed)
        permille.push_back(p.permille);
    // The six values are 10, 20, 25, 35, 45 and 48 of 48 sectors, in permille and rounded down;
    // the warm-up reads add nothing.
    EXPECT_EQ(permille, (std::vector<int> { 208, 416, 520, 729, 937, 1000 }));
}

TEST(TrackExtraction, WarmUpStaysOutOfAPrecedingDataTrack)
{
    Rig rig({ { 30, true }, { 20 } }, { 1 });
    auto result = rig.extract();
    ASSERT_EQ(result.outcome, rip::ExtractionOutcome::Done) << result.message << result.detail;
    EXPECT_EQ(test::audioReads(*rig.system), (std::vector<SectorRange> { { 30, 10 }, { 30, 10 }, { 40, 10 } }));
    EXPECT_TRUE(test::readFile(result.files.at(0).path).substr(44) == rig.sectors(30, 20));
}

TEST(TrackExtraction, CancelDuringTheSecondTrackKeepsTheFirstFile)
{
    Rig rig({ { 30 }, { 30 } }, {});
    auto plan = rig.state->prepareExtraction();
    ASSERT_TRUE(plan.ok());
    rip::ExtractionSettings settings { rig.tempDir().string(), "_", 0x3a2f10 };
    FixedFreeSpace space;
    rip::TrackExtraction job(plan->jobs, rig.state->transport(), settings, rig.events, space);
    rig.events.onProgress = [&] {
        // The second title is announced before the second track's first read, so the cancel comes
        // after that read, and 10 sectors reach the second file.
        if (rig.events.tracks.size() == 2)
            job.cancel();
    };
    job.start();
    ASSERT_TRUE(job.waitFinished(std::chrono::seconds(20)));

    EXPECT_EQ(job.result().outcome, rip::ExtractionOutcome::Cancelled);
    // A cancelled run never calls finished, unlike a failure.
    EXPECT_FALSE(rig.events.finishedWith) << "a cancel ends without a message";
    ASSERT_EQ(rig.events.files.size(), 1u);
    auto first = test::readFile(rig.folder() / "Track 01.wav");
    EXPECT_EQ(test::le32(first, 40), 30u * 2352u);
    EXPECT_TRUE(first.substr(44) == rig.sectors(0, 30));
    // The second file holds its one read, but its header still declares no audio.
    expectZeroSizeHeader(rig.folder() / "Track 02.wav", 10 * 2352);
}

// A cancel from another thread (the dialog's Cancel button) is seen before the next read: the
// worker, held inside its first progress report, reads nothing more once it goes on, and its
// finished signal follows at once.
TEST(TrackExtraction, CancelFromAnotherThreadStopsBeforeTheNextRead)
{
    Rig rig({ { 300 } }, {});
    auto plan = rig.state->prepareExtraction();
    ASSERT_TRUE(plan.ok());
    rip::ExtractionSettings settings { rig.tempDir().string(), "_", 0x3a2f10 };
    FixedFreeSpace space;
    rip::TrackExtraction job(plan->jobs, rig.state->transport(), settings, rig.events, space);
    core::Event reported;
    core::Event proceed;
    rig.events.onProgress = [&] {
        reported.set();
        proceed.wait();
    };
    // The log is cleared before start, since this test builds the job itself instead of using
    // extract().
    rig.system->forget();
    job.start();
    reported.wait();
    // The worker is held in its first report, so a zero wait must find it still running.
    EXPECT_FALSE(job.waitFinished(std::chrono::milliseconds(0)));
    job.cancel();
    proceed.set();
    ASSERT_TRUE(job.waitFinished(std::chrono::seconds(20)));
    EXPECT_EQ(job.result().outcome, rip::ExtractionOutcome::Cancelled);
    EXPECT_EQ(rig.events.progressed.size(), 1u);
    // The warm-up of the track at 0 and the first read both start at sector 0.
    EXPECT_EQ(test::audioReads(*rig.system), (std::vector<SectorRange> { { 0, 10 }, { 0, 10 } })) << "the warm-up and one read";
}

TEST(TrackExtraction, FailuresEndWithTheirMessageAndLeaveNoFileLooksComplete)
{
    Rig midway({ { 30 }, { 30 } }, {});
    // Reads: warm-up and 3 reads of track 1, warm-up and the first read of track 2, then the
    // second read of track 2 fails on every one of the 5 attempts.
    midway.system->drive().planFault(emulator::Fault::failedTransfer(scsi::mmc::kReadCd, 7, 5));
    auto result = midway.extract();
    EXPECT_EQ(result.outcome, rip::ExtractionOutcome::Failed);
    EXPECT_EQ(result.message, "Error while ripping CD audio");
    // Track 2 starts at 30, so its second read begins at sector 40.
    EXPECT_NE(result.detail.find("Reading 10 sectors from sector 40 failed"), std::string::npos) << result.detail;
    ASSERT_TRUE(midway.events.finishedWith);
    EXPECT_EQ(midway.events.finishedWith->message, result.message);
    EXPECT_EQ(result.files.size(), 1u);
    EXPECT_EQ(midway.events.files, result.files);
    EXPECT_EQ(test::le32(test::readFile(midway.folder() / "Track 01.wav"), 40), 30u * 2352u);
    // Track 1 is complete; track 2 got its first 10 sectors under a header that declares no audio.
    expectZeroSizeHeader(midway.folder() / "Track 02.wav", 10 * 2352);

    // A scratch: the drive ends the read with a medium error on every attempt. That is no audio:
    // the extraction stops with the sense, instead of writing the buffer as if it held music.
    Rig scratched({ { 30 } }, {});
    // The third READ CD fails: the warm-up and the first read succeed, so only one read of 10
    // sectors is written.
    scratched.system->drive().planFault(emulator::Fault::checkCondition(scsi::mmc::kReadCd, 3, scsi::SenseData::make(3, 0x11, 0), 5));
    result = scratched.extract();
    EXPECT_EQ(result.outcome, rip::ExtractionOutcome::Failed);
    EXPECT_EQ(result.message, "Error while ripping CD audio");
    EXPECT_NE(result.detail.find("sense 03/11/00"), std::string::npos) << result.detail;
    expectZeroSizeHeader(scratched.folder() / "Track 01.wav", 10 * 2352);

    Rig warmUp({ { 30 } }, {});
    warmUp.system->drive().planFault(emulator::Fault::failedTransfer(scsi::mmc::kReadCd, 1, 5));
    result = warmUp.extract();
    EXPECT_EQ(result.message, "Error while ripping CD audio");
    // The failing warm-up is the first READ CD. The file is already created with its header, but
    // no file is reported.
    EXPECT_TRUE(result.files.empty());
    expectZeroSizeHeader(warmUp.folder() / "Track 01.wav", 0);

    Rig blocked({ { 30 } }, {});
    blocked.dir.write("plain-file", "not a folder");
    // The temp dir lies under a plain file, so creating the disc folder fails.
    result = blocked.extract(FixedFreeSpace {}, (blocked.dir / "plain-file" / "rips").string());
    EXPECT_EQ(result.message, "Can't create file.");
    // The folder's own failure, in the system's words.
    EXPECT_NE(result.detail.find("Can't create the folder " + (blocked.dir / "plain-file/rips/DISC#3A2F10/").string() + ": Not a directory"),
        std::string::npos) << result.detail;
    // The folder fails before any sector is read.
    EXPECT_TRUE(test::audioReads(*blocked.system).empty());

    Rig full({ { 30 }, { 30 } }, {});
    // Two tracks of 30 sectors need 60 * 2352 = 141120 bytes. Only audio bytes are counted, no
    // headers, and free space equal to the need is not enough.
    result = full.extract(FixedFreeSpace { 60 * 2352 });
    EXPECT_TRUE(result.message.starts_with("Disc space is not enough for writing the temp wave files in ")) << result.message;
    EXPECT_TRUE(result.message.ends_with(": 141120 bytes are needed, 141120 bytes are free.")) << result.message;
    EXPECT_TRUE(test::audioReads(*full.system).empty());
    // The check runs before the temp dir is made, so nothing is left on disk.
    EXPECT_FALSE(std::filesystem::exists(full.tempDir()));
    EXPECT_EQ(full.extract(FixedFreeSpace { 60 * 2352 + 1 }).outcome, rip::ExtractionOutcome::Done);
}

TEST(TrackExtraction, FreeSpaceRule)
{
    constexpr std::uint64_t gib = std::uint64_t { 1 } << 30;
    struct Case {
        std::uint64_t needed;
        std::optional<std::uint64_t> available;
        char const* tempDir;
        char const* failure; // empty: enough
    };
    // Unknown free space passes. The gibibyte cases show that 4 GiB free counts as enough even
    // against 5 GiB needed, while one byte less fails. Large amounts print in MB of a million
    // bytes with one decimal, for example 5 * 2^30 as 5368.7. The temp dir text appears as given.
    for (auto const& c : std::vector<Case> {
             { 1000, std::nullopt, "/rips/", "" },
             { 1000, 1001, "/rips/", "" },
             { 1000, 1000, "/rips/", "Disc space is not enough for writing the temp wave files in /rips/: 1000 bytes are needed, 1000 bytes are free." },
             { 5 * gib, 4 * gib, "/rips/", "" },
             { 5 * gib, 4 * gib - 1, "rips/", "Disc space is not enough for writing the temp wave files in rips/: 5368.7 MB are needed, 4295.0 MB are free." },
             { 1, 0, "/r", "Disc space is not enough for writing the temp wave files in /r: 1 bytes are needed, 0 bytes are free." },
         }) {
        auto status = rip::checkFreeSpace(c.needed, c.available, c.tempDir);
        EXPECT_EQ(status.ok() ? std::string() : status.error().text, c.failure) << c.needed;
    }
    TempDir dir;
    auto here = rip::StatvfsFreeSpace().availableBytes(dir / "not" / "yet" / "made");
    ASSERT_TRUE(here.has_value()) << "a folder still to be made is measured on its nearest parent";
    EXPECT_GT(*here, 0u);
}

TEST(TrackExtraction, NoTitleWritesOutsideTheDiscFolder)
{
    // The last title is replaced below: 150 copies of a two-byte sequence, 300 bytes in all.
    std::vector<std::string> titles { "../../escape", "/etc/passwd", "..", ".hidden", "Same", "same", "a\nb\x01", "", "\xC3\xA9" };
    titles.back() = "";
    for (int i = 0; i < 150; ++i)
        titles.back() += "\xC3\xA9";
    Rig rig(std::vector<TrackSpec>(titles.size(), TrackSpec { 3 }));
    for (std::size_t row = 0; row < titles.size(); ++row)
        rig.state->setRowTitle(static_cast<int>(row), titles[row]);
    // A link left where a file will go is replaced, not written through.
    auto victim = rig.dir.write("victim", "keep");
    std::filesystem::create_directories(rig.folder());
    // The link sits at the name the title "Same" will get.
    std::filesystem::create_symlink(victim, rig.folder() / "Same.wav");

    auto result = rig.extract();
    ASSERT_EQ(result.outcome, rip::ExtractionOutcome::Done) << result.message << result.detail;
    std::string longName;
    for (int i = 0; i < 100; ++i)
        longName += "\xC3\xA9";
    // Slashes and control characters become "_". Leading dots go, and ".." and the empty title
    // fall back to "Track NN" by row. "same" clashes with "Same" regardless of case and gets "
    // (2)". The long title keeps 100 copies, 200 bytes.
    EXPECT_EQ(namesIn(rig.folder()), (std::set<std::string> { "_.._escape.wav", "_etc_passwd.wav", "Track 03.wav", "hidden.wav", "Same.wav",
                                         "same (2).wav", "a_b_.wav", "Track 08.wav", longName + ".wav" }));
    EXPECT_EQ(namesIn(rig.tempDir()), (std::set<std::string> { "DISC#3A2F10" }));
    // Nothing is written outside the disc folder, and no extra entries appear beside it.
    EXPECT_EQ(namesIn(rig.dir.path()), (std::set<std::string> { "disc.bin", "disc.cue", "rips", "victim" }));
    EXPECT_EQ(test::readFile(victim), "keep");
    // The link at Same.wav was replaced by a regular file, so the file it pointed to still reads
    // "keep".
    EXPECT_FALSE(std::filesystem::is_symlink(rig.folder() / "Same.wav"));
}

TEST(TrackFileNames, CleaningAndUniqueNames)
{
    struct Case {
        char const* title;
        char const* replacement;
        std::string name;
    };
    for (auto const& c : std::vector<Case> {
             { "AC/DC: Live?", "_", "AC_DC_ Live_" },
             { "*:?\"|/\\<>", "_", "_________" },
             { "*:?\"|/\\<>", "-", "---------" },
             { "AC/DC", "", "ACDC" },
             { "AC/DC", "/", "AC_DC" },
             { "AC/DC", "\n", "AC_DC" },
             { " . Song ", "_", "Song" },
             { "...", "_", "" },
             { "Tab\there", "_", "Tab_here" },
         }) {
        EXPECT_EQ(rip::cleanFileTitle(c.title, c.replacement), c.name) << c.title;
    }
    std::string odd = "a";
    for (int i = 0; i < 150; ++i)
        odd += "\xC3\xA9";
    // 1 + 2 * 99 = 199 bytes; a 100th two-byte sequence would need 201, which is over the 200-byte
    // limit seen above.
    EXPECT_EQ(rip::cleanFileTitle(odd, "_").size(), 199u) << "cut before a character that does not fit";

    rip::TrackFileNames names("_");
    EXPECT_EQ(names.nameFor("Song", 0), "Song");
    // Names clash regardless of case, and the first repeat is numbered (2).
    EXPECT_EQ(names.nameFor("SONG", 1), "SONG (2)");
    EXPECT_EQ(names.nameFor("Song?", 2), "Song_");
    // The third "song" name gets (3); "Song_" counted as a different name.
    EXPECT_EQ(names.nameFor("Song", 3), "Song (3)");
    // ".." cleans to empty, so the name falls back to the track number, index 4 + 1.
    EXPECT_EQ(names.nameFor("..", 4), "Track 05");
    // A real title that equals a fallback name also clashes.
    EXPECT_EQ(names.nameFor("Track 05", 5), "Track 05 (2)");

    EXPECT_EQ(rip::discFolder("/home/u/rips/", 0x3a2f10), "/home/u/rips/DISC#3A2F10/");
    // Trailing slashes collapse to one, and the id is hex with no padding.
    EXPECT_EQ(rip::discFolder("/home/u/rips///", 0), "/home/u/rips/DISC#0/");
    EXPECT_EQ(rip::discFolder("rips", 0xabc), "rips/DISC#ABC/");
}

TEST(ExtractionProgress, PermilleEstimateAndTexts)
{
    EXPECT_EQ(rip::extractionProgress(0, 48, 10), (rip::ExtractionProgress { 0, 10, std::nullopt }));
    // The estimate comes from permille: 500 * 1000 / 208 = 2403.8, rounded down to 2403. With
    // nothing done, no estimate is given, which avoids dividing by zero.
    EXPECT_EQ(rip::extractionProgress(10, 48, 500), (rip::ExtractionProgress { 208, 500, 2403 }));
    EXPECT_EQ(rip::extractionProgress(48, 48, 3000), (rip::ExtractionProgress { 1000, 3000, 3000 }));

    auto start = rip::progressTexts({ 0, 0, std::nullopt });
    EXPECT_EQ(start.elapsed, "00:00");
    EXPECT_EQ(start.estimated, "00:00");
    EXPECT_EQ(start.percent, "0.0%");
    auto later = rip::progressTexts({ 505, 3725000, 7376237 });
    // 3725000 ms is 3725 s, that is 62 minutes and 5 seconds; the estimate's 7376 s is 122:56.
    EXPECT_EQ(later.elapsed, "62:05") << "minutes are not wrapped into hours";
    EXPECT_EQ(later.estimated, "122:56");
    EXPECT_EQ(later.percent, "50.5%");
    // The bar position is permille / 10, rounded down: 505 gives 50.
    EXPECT_EQ(later.barPosition, 50);
}

}
}
