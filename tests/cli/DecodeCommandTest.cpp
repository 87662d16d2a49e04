/*
 * Runs the decode command, which writes the samples a burn would read from each input as a 44100
 * Hz stereo 16-bit WAV. Checks cover the sizes and bytes it writes, the names it picks when there
 * are several outputs, writing to standard output, and that a failed run leaves no file. Sizes are
 * counted in 176400-byte seconds of CD audio (44100 frames of two 16-bit samples) after a 44-byte
 * header.
 */
#include "support/Run.h"
#include "support/TempDir.h"
#include "support/WavFile.h"

#include <gtest/gtest.h>

using namespace zd::test;

namespace {

// Runs from inside dir with settings kept in dir/config, so relative paths in the arguments
// resolve in the scratch folder.
CommandResult cli(TempDir const& dir, std::string const& arguments)
{
    return runCommand("cd " + shellQuote(dir.path().string()) + " && ZUDEVADUD_CONFIG_DIR=" + shellQuote((dir / "config").string()) + " "
        + shellQuote((binDir() / "zudevadud-cli").string()) + " " + arguments);
}

}

TEST(CliDecode, WritesWhatTheBurnFeedsProduce)
{
    TempDir dir;
    // One second and 100 frames, so the output needs a second block that is padded.
    auto samples = rampSamples(44100 + 100, 2);
    dir.write("cd.wav", wavBytes(44100, 2, samples));
    dir.write("half.wav", wavBytes(22050, 1, rampSamples(22050, 1)));

    auto one = cli(dir, "decode cd.wav -o out.wav");
    ASSERT_EQ(one.exitStatus, 0) << one.output;
    std::string written = readFile(dir / "out.wav");
    // One full second and a zero-padded last second, after the 44-byte header.
    ASSERT_EQ(written.size(), 44u + 2 * 176400);
    // Only the header is compared: a WAV of 2 * 88200 zero samples, two seconds of stereo,
    // declares the same length as the padded output.
    EXPECT_EQ(written.substr(0, 44), wavBytes(44100, 2, std::vector<std::int16_t>(2 * 88200)).substr(0, 44));
    // The source samples come through unchanged at the start of the data.
    EXPECT_EQ(written.substr(44, samples.size() * 2), wavBytes(44100, 2, samples).substr(44));

    // With several inputs, -o names a folder and each output keeps its input's name there.
    auto several = cli(dir, "decode cd.wav half.wav -o folder");
    ASSERT_EQ(several.exitStatus, 0) << several.output;
    EXPECT_TRUE(std::filesystem::exists(dir / "folder/cd.wav"));
    EXPECT_EQ(readFile(dir / "folder/half.wav").size(), 44u + 2 * 176400) << "one second of source, then the silent last block";

    auto joined = cli(dir, "decode cd.wav half.wav --join -o all.wav");
    ASSERT_EQ(joined.exitStatus, 0) << joined.output;
    // Joined, the two outputs of two seconds each make four seconds in one file.
    EXPECT_EQ(readFile(dir / "all.wav").size(), 44u + 4 * 176400);
}

TEST(CliDecode, FailureLeavesNoFile)
{
    TempDir dir;
    dir.write("cd.wav", wavBytes(44100, 2, rampSamples(1000, 2)));
    auto result = cli(dir, "decode cd.wav gone.mp3 --join -o all.wav");
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.output.find("Can't open file " + (dir / "gone.mp3").string() + "."), std::string::npos) << result.output;
    EXPECT_FALSE(std::filesystem::exists(dir / "all.wav"));
    // The hidden .part file that the output is first written to is removed as well.
    EXPECT_FALSE(std::filesystem::exists(dir / ".all.wav.part"));
    // A missing -o and a --start that is not a number are usage errors with status 2.
    EXPECT_EQ(cli(dir, "decode cd.wav").exitStatus, 2);
    EXPECT_EQ(cli(dir, "decode cd.wav -o x.wav --start soon").exitStatus, 2);
}

TEST(CliDecode, PlayerFeedFailuresFailTheCommand)
{
    TempDir dir;
    std::string eightBit = wavBytes(44100, 2, rampSamples(1000, 2));
    // Byte 34 of the 44-byte header holds the bits per sample; 8 gives a format the player's feed
    // rejects.
    eightBit[34] = 8;
    dir.write("eight.wav", eightBit);
    struct Case {
        char const* input;
        std::string message;
    };
    Case const cases[] = {
        { "missing.wav", "Can't open file " + (dir / "missing.wav").string() + "." },
        { "eight.wav", "Not supported wave format of file " + (dir / "eight.wav").string() },
    };
    for (auto const& c : cases) {
        // --start selects the player's feed instead of the burn feed, and its failures must also
        // give status 1 and leave no output file.
        auto result = cli(dir, std::string("decode --start 0 ") + c.input + " -o x.wav");
        EXPECT_EQ(result.exitStatus, 1) << c.input << ": " << result.output;
        EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
        EXPECT_FALSE(std::filesystem::exists(dir / "x.wav")) << c.input;
    }

    // The player's feed does not normalize: a gain would be printed and never applied.
    dir.write("cd.wav", wavBytes(44100, 2, rampSamples(1000, 2)));
    auto both = cli(dir, "decode --normalize --start 1 cd.wav -o x.wav");
    EXPECT_EQ(both.exitStatus, 2);
    EXPECT_NE(both.output.find("--normalize and --start do not go together"), std::string::npos) << both.output;
}

TEST(CliDecode, SameNamesStayApartAndStandardOutputGetsTheWav)
{
    TempDir dir;
    dir.write("a/same.wav", wavBytes(44100, 2, rampSamples(1000, 2)));
    dir.write("b/same.wav", wavBytes(22050, 1, rampSamples(1000, 1)));
    auto several = cli(dir, "decode a/same.wav b/same.wav -o out");
    ASSERT_EQ(several.exitStatus, 0) << several.output;
    auto first = readFile(dir / "out/same.wav");
    // A second input with the same name gets ' (2)' before its extension instead of overwriting
    // the first.
    auto second = readFile(dir / "out/same (2).wav");
    EXPECT_NE(first, second) << "the second input did not overwrite the first";

    auto piped = cli(dir, "decode a/same.wav -o - > piped.wav");
    ASSERT_EQ(piped.exitStatus, 0) << piped.output;
    EXPECT_EQ(readFile(dir / "piped.wav"), first);
    // -o - means standard output, not a file named '-', and it is refused when there is more than
    // one input.
    EXPECT_FALSE(std::filesystem::exists(dir / "-"));
    EXPECT_EQ(cli(dir, "decode a/same.wav b/same.wav -o -").exitStatus, 2);
}
