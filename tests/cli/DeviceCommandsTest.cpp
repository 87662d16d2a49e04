/*
 * Checks the device commands against the emulated drive, a recorder listed after any real drives
 * that plays the cue sheet and raw image named by the Misc/ImageDisc setting. The tests write that
 * image and sheet, point the setting at them, find the drive's index in the JSON listing and pass
 * it to toc, eject and load. They also check the device.txt report, the error on a machine with no
 * writer, and the messages for a malformed image or an unknown device number.
 */
#include "support/Run.h"
#include "support/TempDir.h"
#include "support/WavFile.h"

#include <gtest/gtest.h>

#include <regex>

using namespace zd::test;

namespace {

// There is no cd here: the paths given to the program are absolute, and the config folder also
// holds the test's input files.
CommandResult cli(TempDir const& config, std::string const& arguments)
{
    return runCommand("ZUDEVADUD_CONFIG_DIR=" + shellQuote(config.path().string()) + " "
        + shellQuote((binDir() / "zudevadud-cli").string()) + " " + arguments);
}

// The index of the emulated drive in the device listing (it follows any real drives).
std::string emulatedIndex(TempDir const& config)
{
    auto listed = cli(config, "devices --json");
    std::smatch match;
    // Gives -1 when the emulated drive is not listed, so the command that uses it fails rather
    // than the test crashing.
    if (!std::regex_search(listed.output, match, std::regex(R"("index": (\d+), "name": "ZUDEVADUImage Recorder  \()")))
        return "-1";
    return match[1];
}

// A disc image of two tracks, 450 and 375 sectors of a byte pattern.
void writeImage(TempDir const& dir)
{
    // 825 sectors of 2352 bytes, the two tracks' lengths added together.
    std::string bin(825 * 2352, '\0');
    for (std::size_t i = 0; i < bin.size(); ++i)
        bin[i] = static_cast<char>(i * 7 % 251);
    dir.write("disc.bin", bin);
    // Track 2's index 01 at 6 seconds is sector 450 (6 * 75); its index 00 at 5 seconds marks a
    // one-second pregap, which the table below counts in track 1's 450 sectors.
    dir.write("disc.cue", "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                          "  TRACK 02 AUDIO\n    INDEX 00 00:05:00\n    INDEX 01 00:06:00\n");
}

}

TEST(CliDevices, EmulatedDriveIsListedAndReportedInDeviceTxt)
{
    TempDir config;
    auto result = cli(config, "devices");
    ASSERT_EQ(result.exitStatus, 0) << result.output;
    EXPECT_NE(result.output.find("ZUDEVADUImage Recorder  ("), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("Emulated drive's disc: none (ImageDisc is empty)"), std::string::npos) << result.output;
    auto report = readFile(config / "device.txt");
    // The report names the current device and driver as 1.
    EXPECT_NE(report.find("[Current]\nDevice=1\nDriver=1\n"), std::string::npos) << report;
    EXPECT_NE(report.find("Version=Zudevadud 1.20"), std::string::npos) << report;
    EXPECT_NE(report.find("LangID="), std::string::npos) << report;

    // Turning the emulated drive off gives an empty listing only when no real drive exists.
    if (std::filesystem::exists("/dev/sr0") || std::filesystem::exists("/dev/sg0"))
        GTEST_SKIP() << "this machine has drives: the listing without the emulated drive is not empty";
    ASSERT_EQ(cli(config, "settings set Misc/ImageRecorder 0").exitStatus, 0);
    auto none = cli(config, "devices");
    EXPECT_EQ(none.exitStatus, 1);
    EXPECT_NE(none.output.find("No CD-Writer is Found"), std::string::npos) << none.output;

    // A burn without any writer says so in the program's words.
    config.write("a.wav", wavBytes(44100, 2, rampSamples(4410, 2)));
    auto burn = cli(config, "burn " + shellQuote((config / "a.wav").string()));
    EXPECT_EQ(burn.exitStatus, 1);
    EXPECT_NE(burn.output.find("This command can't be executed because no CD-Writer is found."), std::string::npos) << burn.output;
}

TEST(CliToc, ImageTableOfContentsAndTrayCommands)
{
    TempDir config;
    writeImage(config);
    ASSERT_EQ(cli(config, "settings set Misc/ImageDisc " + shellQuote((config / "disc.cue").string())).exitStatus, 0);
    auto device = emulatedIndex(config);
    auto toc = cli(config, "toc --device " + device);
    ASSERT_EQ(toc.exitStatus, 0) << toc.output;
    // Times add a 150-frame offset: track 2 at sector 450 is 600 frames, 00:08:00, and the
    // lead-out at 825 is 975 frames, 00:13:00.
    EXPECT_NE(toc.output.find("    1  audio          0  00:02:00      450  00:06:00\n"
                              "    2  audio        450  00:08:00      375  00:05:00\n"
                              "Lead-out            825  00:13:00\n"), std::string::npos) << toc.output;

    auto json = cli(config, "toc --json --device " + device);
    ASSERT_EQ(json.exitStatus, 0);
    EXPECT_NE(json.output.find("\"leadOut\": { \"lba\": 825, \"msf\": \"00:13:00\" }"), std::string::npos) << json.output;

    EXPECT_EQ(cli(config, "eject --device " + device).exitStatus, 0);
    EXPECT_EQ(cli(config, "load --device " + device).exitStatus, 0);
}

TEST(CliToc, BadImagesAndDevicesAreClearErrors)
{
    TempDir config;
    // One byte more than a whole sector, so the image size check fails.
    config.write("odd.bin", std::string(2352 + 1, '\0'));
    config.write("odd.cue", "FILE odd.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
    ASSERT_EQ(cli(config, "settings set Misc/ImageDisc " + shellQuote((config / "odd.cue").string())).exitStatus, 0);
    auto device = emulatedIndex(config);
    auto odd = cli(config, "toc --device " + device);
    EXPECT_EQ(odd.exitStatus, 1);
    // The drive reports the medium as not present, then adds why the image cannot be played.
    EXPECT_NE(odd.output.find("sense 02/3A/01 (medium not present)\nthe emulated drive's disc image cannot be played: "
                              + (config / "odd.bin").string() + " holds 2353 bytes, which is not a whole number of 2352-byte sectors"),
        std::string::npos) << odd.output;

    auto missing = cli(config, "toc --device 99");
    EXPECT_EQ(missing.exitStatus, 1);
    EXPECT_NE(missing.output.find("There is no device 99;"), std::string::npos) << missing.output;
    // A --device without its value, and an extra word after eject, are usage errors.
    EXPECT_EQ(cli(config, "toc --device").exitStatus, 2);
    EXPECT_EQ(cli(config, "eject extra").exitStatus, 2);
}
