/*
 * Runs the layout and search commands in a scratch folder. Layout reads audio files and playlists,
 * prints the track list with lengths and saves it as M3U; search lists MP3 files found under a
 * folder. The checks cover the printed lines, the exact text of the saved playlist, and the exit
 * status when some inputs cannot be added.
 */
#include "support/Run.h"
#include "support/TempDir.h"
#include "support/WavFile.h"

#include <gtest/gtest.h>

using namespace zd::test;

namespace {

// Runs from inside dir with settings kept in dir/config, so relative arguments resolve in the
// scratch folder.
CommandResult cli(TempDir const& dir, std::string const& arguments)
{
    return runCommand("cd " + shellQuote(dir.path().string()) + " && ZUDEVADUD_CONFIG_DIR=" + shellQuote((dir / "config").string()) + " "
        + shellQuote((binDir() / "zudevadud-cli").string()) + " " + arguments);
}

}

TEST(CliLayout, AddsFilesAndPlaylistsAndSavesThem)
{
    TempDir dir;
    dir.write("ten.wav", wavBytes(44100, 2, rampSamples(441000, 2)));
    dir.write("mono.wav", wavBytes(22050, 1, rampSamples(220500, 1)));
    dir.write("notes.txt", "not audio");
    // The entry uses a backslash and is relative to the playlist's folder; the URL line is not a
    // file and does not become a track.
    dir.write("lists/in.m3u", "#EXTM3U\n..\\mono.wav\nHTTP://radio/stream\n");

    auto result = cli(dir, "layout ten.wav lists/in.m3u notes.txt --save out.m3u");
    // The unsupported text file is reported, yet the two good tracks are still listed and saved.
    EXPECT_EQ(result.exitStatus, 1) << "a file that cannot be added makes the exit status 1";
    EXPECT_NE(result.output.find("  1    00:11  ten  (" + (dir / "ten.wav").string() + ")"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("Total Tracks:2  Total Length: 00:22"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("File format of file " + (dir / "notes.txt").string() + " is not supported."), std::string::npos);
    // Each ten-second file is listed as 11 seconds, and the playlist entry is joined to the
    // playlist's folder as written, keeping the '..'.
    EXPECT_EQ(readFile(dir / "out.m3u"), "#EXTM3U\n#EXTINF:11, Unknown Artist - ten\n" + (dir / "ten.wav").string()
            + "\n#EXTINF:11, Unknown Artist - mono\n" + (dir / "lists/../mono.wav").string() + "\n");

    auto again = cli(dir, "layout out.m3u --toc");
    EXPECT_EQ(again.exitStatus, 0) << again.output;
    // --toc prints the entries one after another with no newline between them, and a single
    // newline at the end.
    EXPECT_EQ(again.output, "01  Unknown Artist - ten  [00:11]02  Unknown Artist - mono  [00:11]\n");
}

TEST(CliLayout, MissingPlaylistAndBadOptions)
{
    TempDir dir;
    auto missing = cli(dir, "layout gone.pls");
    EXPECT_EQ(missing.exitStatus, 1);
    EXPECT_NE(missing.output.find("Can't open file " + (dir / "gone.pls").string() + "."), std::string::npos) << missing.output;
    EXPECT_EQ(cli(dir, "layout").exitStatus, 2);
    // A save name that does not end in .m3u is rejected as a usage error.
    EXPECT_EQ(cli(dir, "layout x.wav --save out.txt").exitStatus, 2);
}

TEST(CliSearch, FindsMp3FilesAboveTheSizeLimit)
{
    TempDir dir;
    // 70000 bytes is over the size limit and is shown with an estimated length of about five
    // seconds; the 100-byte file is under it.
    dir.write("music/a/big.mp3", std::string(70000, '\0'));
    dir.write("music/small.MP3", std::string(100, '\0'));
    // A folder named relative to the current one gives whole paths, as layout and decode print
    // them, and the text is matched against the whole path.
    auto search = cli(dir, "search music");
    EXPECT_EQ(search.exitStatus, 0);
    EXPECT_NE(search.output.find("~00:05  big  (" + (dir / "music/a/big.mp3").string() + ")"), std::string::npos) << search.output;
    EXPECT_EQ(search.output.find("small"), std::string::npos);
    // Upper-case text still matches the lower-case path, so the match ignores case.
    auto byPath = cli(dir, "search music --text " + shellQuote(dir.path().filename().string() + "/MUSIC/A/BIG"));
    EXPECT_NE(byPath.output.find("big  ("), std::string::npos) << byPath.output;

    // --list also includes files below the size limit.
    auto listing = cli(dir, "search music --list");
    EXPECT_NE(listing.output.find("small  (" + (dir / "music/small.MP3").string() + ")"), std::string::npos) << listing.output;

    auto nothing = cli(dir, "search music --text nomatch");
    EXPECT_NE(nothing.output.find("No mp3 file has been found."), std::string::npos);
    EXPECT_EQ(cli(dir, "search").exitStatus, 2);
    // A folder that does not exist gets a prompt instead of a listing.
    EXPECT_NE(cli(dir, "search nowhere").output.find("Please specify a directory to search."), std::string::npos);
}
