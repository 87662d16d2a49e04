/*
 * Runs the command-line program as a child process in a scratch folder to check burning onto the
 * emulated recorder: the image it writes, its cue sheet and subchannel file, the speed it reports,
 * and what it leaves behind on simulation and on failure. Each fixture first points the
 * Misc/ImageDir setting into the scratch folder and writes two WAV inputs of different rates and
 * channel counts, so every image a burn produces lands in dir/images. The printed 'Image: ' line
 * is the only route from a burn to the cue sheet path that the checks read.
 */
#include "support/Run.h"
#include "support/TempDir.h"
#include "support/WavFile.h"

#include <gtest/gtest.h>

using namespace zd::test;

namespace {

// Runs the program from inside dir with its settings kept in dir/config, so relative input names
// resolve there and no test sees another test's settings; every path is shell-quoted because the
// whole line goes to a shell.
CommandResult cli(TempDir const& dir, std::string const& arguments)
{
    return runCommand("cd " + shellQuote(dir.path().string()) + " && ZUDEVADUD_CONFIG_DIR=" + shellQuote((dir / "config").string()) + " "
        + shellQuote((binDir() / "zudevadud-cli").string()) + " " + arguments);
}

// Returns the rest of the line after 'Image: ' (7 characters, hence the offsets), or empty when
// the burn printed no such line; if the output ends without a newline, end is npos and substr
// takes everything to the end.
std::string imageOf(CommandResult const& result)
{
    auto at = result.output.find("Image: ");
    if (at == std::string::npos)
        return {};
    auto end = result.output.find('\n', at);
    return result.output.substr(at + 7, end - at - 7);
}

// Drops the last four characters, so the path must end in a dot and three letters: 'x/disc.cue'
// with '.bin' gives 'x/disc.bin'.
std::string withExtension(std::string path, std::string const& extension)
{
    return path.substr(0, path.size() - 4) + extension;
}

// The audio bytes of a WAV file the program wrote (after its 44-byte header).
std::string wavData(std::filesystem::path const& path) { return readFile(path).substr(44); }

class CliBurn : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp stops the test before its body runs if the setting cannot be stored.
        ASSERT_EQ(cli(dir, "settings set Misc/ImageDir " + shellQuote((dir / "images").string())).exitStatus, 0);
        // Three seconds and 500 frames of stereo at 44100 Hz, so the track does not end on a whole
        // second.
        dir.write("a.wav", wavBytes(44100, 2, rampSamples(44100 * 3 + 500, 2, 1, 3)));
        // Two seconds of mono at 22050 Hz, so the burn must convert rate and channels before the
        // disc data can match the decoded feed.
        dir.write("b.wav", wavBytes(22050, 1, rampSamples(22050 * 2, 1, 7, 5)));
    }
    TempDir dir;
};

}

TEST_F(CliBurn, BurnedAudioIsWhatTheFeedsProduce)
{
    // Both modes run in the same folder one after the other, so each burn is checked against the
    // image path read from its own output.
    for (char const* mode : { "", "--raw " }) {
        auto burn = cli(dir, std::string("burn ") + mode + "--cd-text --title 'Test Disc' --artist 'Tester' a.wav b.wav");
        ASSERT_EQ(burn.exitStatus, 0) << burn.output;
        std::string cue = imageOf(burn);
        ASSERT_FALSE(cue.empty()) << burn.output;

        // The decode command writes the same feed the burn reads, so its output is the reference
        // that the disc bytes must equal.
        ASSERT_EQ(cli(dir, "decode a.wav -o fa.wav").exitStatus, 0);
        ASSERT_EQ(cli(dir, "decode b.wav -o fb.wav").exitStatus, 0);
        std::string disc = readFile(withExtension(cue, ".bin"));
        std::string a = wavData(dir / "fa.wav");
        std::string b = wavData(dir / "fb.wav");
        // There is no gap or padding between tracks: the disc data is exactly track 1 followed by
        // track 2.
        ASSERT_EQ(disc.size(), a.size() + b.size()) << mode;
        EXPECT_TRUE(disc.substr(0, a.size()) == a) << mode << "track 1 as the feed made it";
        EXPECT_TRUE(disc.substr(a.size()) == b) << mode << "track 2 as the feed made it";

        std::string sheet = readFile(cue);
        EXPECT_NE(sheet.find("TITLE \"Test Disc\""), std::string::npos) << sheet;
        EXPECT_NE(sheet.find("TRACK 02 AUDIO"), std::string::npos);
        // Raw mode writes 96 bytes of subchannel for each 2352-byte sector, so the .sub size
        // follows from the sector count of the .bin.
        if (std::string(mode) == "--raw ")
            EXPECT_EQ(readFile(withExtension(cue, ".sub")).size(), disc.size() / 2352 * 96);

        // The drive now plays the disc it wrote.
        auto toc = cli(dir, "toc");
        EXPECT_EQ(toc.exitStatus, 0) << toc.output;
        EXPECT_NE(toc.output.find("Tracks 1 to 2"), std::string::npos) << toc.output;
    }
}

TEST_F(CliBurn, SimulationWritesNoImageAndFailuresLeaveNone)
{
    auto simulated = cli(dir, "burn --simulate a.wav");
    ASSERT_EQ(simulated.exitStatus, 0) << simulated.output;
    EXPECT_NE(simulated.output.find("The test of burning audio CD is passed successfully."), std::string::npos);
    // Passes when no images folder exists, or when it exists but is empty.
    EXPECT_FALSE(std::filesystem::exists(dir / "images") && !std::filesystem::is_empty(dir / "images"));

    auto missing = cli(dir, "burn a.wav gone.wav");
    EXPECT_EQ(missing.exitStatus, 1);
    EXPECT_NE(missing.output.find("Can't open file " + (dir / "gone.wav").string()), std::string::npos) << missing.output;
    EXPECT_FALSE(std::filesystem::exists(dir / "images") && !std::filesystem::is_empty(dir / "images"));

    // Exit status 2 marks a rejected command line: a speed that the option does not accept, or no
    // input files at all.
    EXPECT_EQ(cli(dir, "burn --speed 3 a.wav").exitStatus, 2);
    EXPECT_EQ(cli(dir, "burn").exitStatus, 2);
}

// Nobody can put a disc into an emulated drive: once the image it plays is deleted, the import
// says plainly that it is missing, and the next burn takes a blank disc instead of failing.
TEST_F(CliBurn, TheEmulatedRecorderTakesABlankWhenItsImageIsGone)
{
    auto first = cli(dir, "burn a.wav");
    ASSERT_EQ(first.exitStatus, 0) << first.output;
    std::string cue = imageOf(first);
    // Removing the images folder leaves the Misc/ImageDisc setting naming a cue sheet that no
    // longer exists.
    std::filesystem::remove_all(dir / "images");

    auto toc = cli(dir, "toc");
    EXPECT_NE(toc.exitStatus, 0);
    EXPECT_NE(toc.output.find("The disc image " + cue + " is missing"), std::string::npos) << toc.output;
    EXPECT_NE(toc.output.find("Misc/ImageDisc"), std::string::npos) << toc.output;

    auto again = cli(dir, "burn a.wav");
    ASSERT_EQ(again.exitStatus, 0) << again.output;
    EXPECT_NE(again.output.find("a blank disc is in its tray now"), std::string::npos) << again.output;
    EXPECT_TRUE(std::filesystem::exists(imageOf(again))) << again.output;
}

// The command line does what it is told: the speed comes from --speed or the BurnSpeed setting
// (and is printed), and an album title alone writes CD-TEXT.
TEST_F(CliBurn, SpeedFromTheSettingAndTitleImpliesCdText)
{
    auto plain = cli(dir, "burn a.wav");
    ASSERT_EQ(plain.exitStatus, 0) << plain.output;
    // With no --speed and default settings, the printed speed is 4x and is attributed to the
    // setting.
    EXPECT_NE(plain.output.find("Speed: 4x (the BurnSpeed setting)"), std::string::npos) << plain.output;
    EXPECT_EQ(readFile(imageOf(plain)).find("TITLE"), std::string::npos) << "no CD-TEXT unless asked for";

    ASSERT_EQ(cli(dir, "settings set GENERAL/BurnSpeed 5").exitStatus, 0);
    auto titled = cli(dir, "burn --title 'Only A Title' a.wav");
    ASSERT_EQ(titled.exitStatus, 0) << titled.output;
    // A BurnSpeed of 5 is printed as maximum speed.
    EXPECT_NE(titled.output.find("Speed: maximum speed (the BurnSpeed setting)"), std::string::npos) << titled.output;
    EXPECT_NE(readFile(imageOf(titled)).find("TITLE \"Only A Title\""), std::string::npos) << readFile(imageOf(titled));

    auto given = cli(dir, "burn --speed 8 a.wav");
    EXPECT_NE(given.output.find("Speed: 8x\n"), std::string::npos) << given.output;
}

// The emulated recorder knows why it refused (its image folder cannot be made): the error says
// so, in both modes, instead of only the step that failed and a sense line.
TEST_F(CliBurn, TheRecordersReasonComesWithTheError)
{
    // A plain file where a folder is expected makes creating anything beneath it fail with
    // ENOTDIR, whose message text ends the expected reason.
    dir.write("afile", "not a folder");
    ASSERT_EQ(cli(dir, "settings set Misc/ImageDir " + shellQuote((dir / "afile" / "img").string())).exitStatus, 0);
    std::string const reason = "the image folder " + (dir / "afile" / "img").string() + " cannot be created: Not a directory";
    // Each mode fails at a different step, the cue sheet without --raw and the lead-in with it,
    // and the reason follows in parentheses in both.
    for (auto const& [mode, step] : { std::pair { "", "Error while setting cue sheet." }, std::pair { "--raw ", "Error while writing lead-in." } }) {
        auto burn = cli(dir, std::string("burn ") + mode + "a.wav");
        EXPECT_EQ(burn.exitStatus, 1) << burn.output;
        EXPECT_NE(burn.output.find(std::string("zudevadud-cli: ") + step + " (" + reason + ")"), std::string::npos) << burn.output;
    }
}
