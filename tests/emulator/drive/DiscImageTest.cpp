/*
 * Builds CUE sheets and BIN files in a temporary folder and opens them with DiscImage. The layout
 * is compared with what cd-info reports when it is installed, and TOC replies in LBA and MSF form
 * are parsed back. Sectors are read across files, a file named in another letter case is taken
 * when it is the only match, and broken images give exact error texts. The last test reads the
 * image through EmulatedDrive and PassThroughTransport for several reader types and compares every
 * audio byte.
 */
#include "emulator/DiscImage.h"
#include "emulator/EmulatedDrive.h"
#include "emulator/MmcReplies.h"
#include "scsi/sg/PassThroughTransport.h"
#include "support/ScsiFakes.h"
#include "scsi/transport/TocReply.h"
#include "support/Run.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

using namespace zd;
using namespace zd::test;

namespace {

// A disc of three tracks: 300 sectors, a 50-sector pause and 150 sectors, 201 sectors.
std::filesystem::path threeTrackImage(TempDir const& dir)
{
    // 701 sectors in all. INDEX 00 at 00:04:00 is sector 300 and INDEX 01 at 00:04:50 is sector
    // 350, so track 1 spans 0-299, track 2's pause 300-349 and its body 350-499, and track 3
    // 500-700.
    auto bytes = expectedSectors(0, 701);
    dir.write("disc.bin", std::string(bytes.begin(), bytes.end()));
    return dir.write("disc.cue", "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                 "  TRACK 02 AUDIO\n    INDEX 00 00:04:00\n    INDEX 01 00:04:50\n"
                                 "  TRACK 03 AUDIO\n    INDEX 01 00:06:50\n");
}

struct Listed {
    int track;
    std::int32_t lsn;
};

// The tracks and lead-out libcdio finds in a CUE sheet.
std::vector<Listed> cdInfoTracks(std::filesystem::path const& cue)
{
    // The path is shell-quoted for the command line.
    auto result = runCommand("cd-info --no-device-info --no-header --no-cddb --cue-file " + shellQuote(cue.string()));
    std::vector<Listed> found;
    // Matches a line that begins with a track number, a colon and an MM:SS:FF time, and captures
    // the number and the decimal column after the time.
    std::regex line(R"(^\s*(\d+): \d\d:\d\d:\d\d\s+(\d+) )");
    std::istringstream lines(result.output);
    for (std::string text; std::getline(lines, text);) {
        std::smatch match;
        if (std::regex_search(text, match, line))
            found.push_back({ std::stoi(match[1]), std::stoi(match[2]) });
    }
    return found;
}

}

TEST(DiscImage, LayoutMatchesLibcdioAndTocRoundTripsInBothForms)
{
    TempDir dir;
    auto cue = threeTrackImage(dir);
    auto image = emulator::DiscImage::open(cue);
    ASSERT_TRUE(image.ok()) << image.error().text;
    auto const& layout = image->layout();
    ASSERT_EQ(layout.tracks.size(), 3u);
    EXPECT_EQ(layout.tracks[1].startLba, 350);
    EXPECT_EQ(layout.tracks[1].pauseLba, 300);
    EXPECT_EQ(layout.leadOutLba, 701);

    if (haveProgram("cd-info")) {
        auto listed = cdInfoTracks(cue);
        ASSERT_EQ(listed.size(), 4u) << "cd-info lists three tracks and the lead-out";
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(listed[i].track, layout.tracks[i].number);
            EXPECT_EQ(listed[i].lsn, layout.tracks[i].startLba);
        }
        // cd-info lists the lead-out as track 170, which is 0xAA.
        EXPECT_EQ(listed[3].track, 170);
        EXPECT_EQ(listed[3].lsn, layout.leadOutLba);
    } else {
        std::cout << "cd-info (libcdio-utils) is not installed: the cross-check is skipped\n";
    }

    for (auto addressing : { scsi::TocAddressing::Lba, scsi::TocAddressing::Msf }) {
        // Starting track 0 asks for every track and the lead-out.
        auto reply = emulator::tocReply(layout, addressing, 0);
        auto toc = scsi::parseTocReply(reply, addressing);
        ASSERT_TRUE(toc.ok()) << toc.error().text;
        ASSERT_EQ(toc->tracks.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(toc->tracks[i].startLba, layout.tracks[i].startLba);
            // 0x10 is ADR 1 in the high nibble with CONTROL 0, meaning audio.
            EXPECT_EQ(toc->tracks[i].adrControl, 0x10);
        }
        EXPECT_EQ(toc->leadOutLba, 701);
        // Track 2's length runs from its index 1 at 350 to track 3's start at 500.
        EXPECT_EQ(toc->trackLength(1), 500 - 350);
    }
    auto msf = emulator::tocReply(layout, scsi::TocAddressing::Msf, 0);
    // Bytes 4 to 11 are the first 8-byte descriptor after the 4-byte header: reserved, ADR/CONTROL
    // 0x10, track 1, reserved, then 0 and M 0, S 2, F 0.
    EXPECT_EQ(std::vector<int>(msf.begin() + 4, msf.begin() + 12), (std::vector<int> { 0, 0x10, 1, 0, 0, 0, 2, 0 }))
        << "the first track starts at 00:02:00";
    // From track 3 on: one track and the lead-out; past the last track: nothing.
    EXPECT_EQ(emulator::tocReply(layout, scsi::TocAddressing::Lba, 3).size(), 4u + 16u);
    // 4 + 16 is the header plus two descriptors, and 0xAA asks for the lead-out alone. Track 4 is
    // past track 3 and is not 0xAA, so its reply is empty.
    EXPECT_EQ(emulator::tocReply(layout, scsi::TocAddressing::Lba, 0xAA).size(), 4u + 8u);
    EXPECT_TRUE(emulator::tocReply(layout, scsi::TocAddressing::Lba, 4).empty());
}

TEST(DiscImage, SectorsReadBackByteForByteAcrossFiles)
{
    TempDir dir;
    // 30 sectors are split, 10 into a.bin and 20 into sub/b.bin.
    auto all = expectedSectors(0, 30);
    dir.write("a.bin", std::string(all.begin(), all.begin() + 10 * 2352));
    dir.write("sub/b.bin", std::string(all.begin() + 10 * 2352, all.end()));
    // The second FILE line gives a Windows path with drive letter and backslashes.
    auto cue = dir.write("two.cue", "FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                                    "FILE \"C:\\rips\\sub\\b.bin\" BINARY\nTRACK 02 AUDIO\nINDEX 01 00:00:00\n");
    // The second file is named with another system's folders: it is looked for beside the sheet.
    std::filesystem::rename(dir / "sub" / "b.bin", dir / "b.bin");
    auto image = emulator::DiscImage::open(cue);
    ASSERT_TRUE(image.ok()) << image.error().text;
    // Track 2's INDEX 01 00:00:00 counts from the start of its own file, after a.bin's 10 sectors.
    EXPECT_EQ(image->layout().tracks[1].startLba, 10);
    std::vector<std::uint8_t> out(20 * 2352);
    // Sectors 5 to 24 span both files.
    ASSERT_TRUE(image->readSectors(5, 20, out));
    EXPECT_EQ(out, expectedSectors(5, 20));
    // 25 + 6 = 31 sectors runs past the lead-out at 30.
    EXPECT_FALSE(image->readSectors(25, 6, out).ok()) << "past the lead-out";
    EXPECT_FALSE(image->readSectors(-1, 1, out).ok());
}

TEST(DiscImage, AFileNamedInAnotherLetterCaseIsFoundAndNoted)
{
    // Sheets made on systems whose names ignore case ("CDDA.BIN" for cdda.bin; libcdio's own
    // test images are like this): the one file that matches without regard to case is taken.
    TempDir dir;
    auto bytes = expectedSectors(0, 300);
    dir.write("cdda.bin", std::string(bytes.begin(), bytes.end()));
    auto image = emulator::DiscImage::open(dir.write("disc.cue", "FILE \"CDDA.BIN\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"));
    ASSERT_TRUE(image.ok()) << image.error().text;
    EXPECT_EQ(image->layout().leadOutLba, 300);
    ASSERT_EQ(image->notes().size(), 1u);
    EXPECT_EQ(image->notes()[0], "The CUE sheet names \"CDDA.BIN\"; cdda.bin in " + dir.path().string() + " is taken for it (the names differ in letter case).");

    // Two files that match that way leave the choice open: the sheet is refused as before.
    dir.write("Cdda.bin", std::string(bytes.begin(), bytes.end()));
    auto twoMatches = emulator::DiscImage::open(dir / "disc.cue");
    ASSERT_FALSE(twoMatches.ok());
    EXPECT_NE(twoMatches.error().text.find("names \"CDDA.BIN\", which does not exist"), std::string::npos) << twoMatches.error().text;
}

TEST(DiscImage, BadImagesAreClearErrors)
{
    TempDir dir;
    // 2352 * 3 + 100 = 7156 bytes.
    dir.write("odd.bin", std::string(2352 * 3 + 100, '\0'));
    auto odd = emulator::DiscImage::open(dir.write("odd.cue", "FILE odd.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"));
    ASSERT_FALSE(odd.ok());
    EXPECT_EQ(odd.error().text, (dir / "odd.bin").string() + " holds 7156 bytes, which is not a whole number of 2352-byte sectors");

    auto missing = emulator::DiscImage::open(dir.write("missing.cue", "FILE gone.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().text, "The CUE sheet " + (dir / "missing.cue").string() + " names \"gone.bin\", which does not exist in " + dir.path().string());

    dir.write("short.bin", std::string(2352 * 10, '\0'));
    // INDEX 01 00:00:10 is sector 10, the first sector past the end of the 10-sector file.
    auto beyond = emulator::DiscImage::open(dir.write("beyond.cue", "FILE short.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 01 00:00:10\n"));
    ASSERT_FALSE(beyond.ok());
    EXPECT_EQ(beyond.error().text, (dir / "beyond.cue").string() + ": track 2 starts at sector 10, after the end of short.bin (10 sectors)");

    auto notThere = emulator::DiscImage::open(dir / "nothing.cue");
    ASSERT_FALSE(notThere.ok());
    // A sheet that does not exist is reported by error kind Io.
    EXPECT_EQ(notThere.error().kind, ErrorKind::Io);

    auto badSheet = emulator::DiscImage::open(dir.write("bad.cue", "TRACK 01 AUDIO\n"));
    ASSERT_FALSE(badSheet.ok());
    EXPECT_EQ(badSheet.error().text, (dir / "bad.cue").string() + ": CUE sheet line 1: TRACK before any FILE");
}

// The whole road of a reader: the transport reads the emulated drive's TOC and audio, and what it
// reads is the image, byte for byte.
TEST(EmulatedReader, TocAndAudioRoundTripThroughTheTransport)
{
    TempDir dir;
    auto drive = emulator::EmulatedDrive::create({}, threeTrackImage(dir));
    for (int readerType : { 0, 1, 3, 10 }) {
        // The transport wraps the emulated drive with a fake device system, once for each reader
        // type listed.
        scsi::PassThroughTransport transport(std::make_shared<FakeDeviceSystem>(), drive, { 5, readerType });
        ASSERT_TRUE(transport.open(0, scsi::DeviceList::All));
        auto lba = transport.readTocReply(scsi::TocAddressing::Lba);
        auto msf = transport.readTocReply(scsi::TocAddressing::Msf);
        ASSERT_TRUE(lba.ok()) << lba.error().text;
        ASSERT_TRUE(msf.ok()) << msf.error().text;
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(lba->tracks[i].startLba, msf->tracks[i].startLba);
        EXPECT_EQ(msf->leadOutLba, 701);

        std::vector<std::uint8_t> disc;
        std::vector<std::uint8_t> chunk(10 * 2352);
        for (std::int32_t sector = 0; sector < 701; sector += 10) {
            // The last chunk is 701 - 700 = 1 sector, and the byte length passed is count * 2352.
            std::int32_t count = std::min(10, 701 - sector);
            ASSERT_TRUE(transport.readAudio({ sector, count, count * 2352, chunk.data() })) << "reader type " << readerType;
            disc.insert(disc.end(), chunk.begin(), chunk.begin() + count * 2352);
        }
        EXPECT_EQ(disc, expectedSectors(0, 701)) << "reader type " << readerType;
    }
}
