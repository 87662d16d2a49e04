/*
 * Runs the probe command on files made by external tools and on broken files. It checks the title,
 * tags, length and format block printed for each file, and the error line printed in place of
 * them. The exit status is 1 when any input fails while the others are still reported, and 2 when
 * no file is given.
 */
#include "support/Run.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace zd::test;

namespace {

// Settings come from the given folder, and the test's files sit there too.
CommandResult probe(TempDir const& config, std::string const& arguments)
{
    return runCommand("ZUDEVADUD_CONFIG_DIR=" + shellQuote(config.path().string()) + " "
        + shellQuote((binDir() / "zudevadud-cli").string()) + " probe " + arguments);
}

bool contains(std::string const& text, std::string const& part) { return text.find(part) != std::string::npos; }

}

TEST(CliProbe, FilesMadeByLameSoxAndFfmpeg)
{
    // The test needs all three encoders and is skipped, not failed, when any is missing.
    if (!haveProgram("lame") || !haveProgram("sox") || !haveProgram("ffmpeg"))
        GTEST_SKIP() << "lame, sox or ffmpeg is not installed";
    TempDir dir;
    auto wav = dir / "Mono Tone.wav";
    // Ten seconds of a 440 Hz sine, mono, 16-bit at 22050 Hz.
    ASSERT_EQ(runCommand("sox -R -D -r 22050 -c 1 -n -b 16 " + shellQuote(wav.string()) + " synth 10 sine 440").exitStatus, 0);
    auto lame = dir / "lame.mp3";
    // lame writes title, artist and album tags, with non-ASCII letters in the title.
    ASSERT_EQ(runCommand("lame --quiet --resample 44.1 -b 128 --tt 'Grüße' --ta Band --tl Record " + shellQuote(wav.string()) + " "
                  + shellQuote(lame.string())).exitStatus, 0);
    auto ffmpeg = dir / "ffmpeg.mp3";
    // ffmpeg writes four seconds of mono MP3 at 32000 Hz with no tags.
    ASSERT_EQ(runCommand("ffmpeg -v error -f lavfi -i sine=frequency=500:sample_rate=32000:duration=4 -ac 1 -c:a libmp3lame -b:a 64k "
                  + shellQuote(ffmpeg.string())).exitStatus, 0);

    auto result = probe(dir, shellQuote(wav.string()) + " " + shellQuote(lame.string()) + " " + shellQuote(ffmpeg.string()));
    ASSERT_EQ(result.exitStatus, 0) << result.output;
    std::string const& out = result.output;
    // A WAV has no tags: the title is the file name without its extension, and artist and album
    // are blank.
    EXPECT_TRUE(contains(out, wav.string() + "\n  title   Mono Tone\n  artist  \n  album   \n  length  00:11 (measured)\n"
                                             "  format  22050hz, 16 Bits,  Single channel\n")) << out;
    // lame resampled 10 s to 44100 Hz: 384 frames of 1152 samples are 10.03 s.
    EXPECT_TRUE(contains(out, lame.string() + "\n  title   Grüße\n  artist  Band\n  album   Record\n  length  00:11 (measured)\n"
                                              "  format  Version 1\tLayer III\n          128kbit\t\t")) << out;
    // The ffmpeg file's line with its sample rate and channel mode.
    EXPECT_TRUE(contains(out, "          32000Hz\t\tSingle channel\n")) << out;

    // --estimate prints a length marked with '~' and '(estimated)' instead of a measured one.
    auto estimate = probe(dir, "--estimate " + shellQuote(lame.string()));
    ASSERT_EQ(estimate.exitStatus, 0) << estimate.output;
    EXPECT_TRUE(contains(estimate.output, "  length  ~00:")) << estimate.output;
    EXPECT_TRUE(contains(estimate.output, "(estimated)")) << estimate.output;
}

TEST(CliProbe, FailuresPrintTheirTextAndSetTheExitStatus)
{
    TempDir dir;
    // Text under an .mp3 name, an Ogg header the program does not read, and a missing file each
    // fail with a different message.
    auto text = dir.write("notes.mp3", "just some text\n");
    auto other = dir.write("song.ogg", "OggS");
    auto result = probe(dir, shellQuote(text.string()) + " " + shellQuote(other.string()) + " " + shellQuote((dir / "gone.wav").string()));
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(contains(result.output, text.string() + "\n  error   No MPEG audio stream was found. (File: " + text.string() + ")\n")) << result.output;
    EXPECT_TRUE(contains(result.output, "  error   File format of file " + other.string() + " is not supported.\n")) << result.output;
    EXPECT_TRUE(contains(result.output, "  error   Can't open file " + (dir / "gone.wav").string() + ".\n")) << result.output;

    auto json = probe(dir, "--json " + shellQuote(text.string()));
    EXPECT_EQ(json.exitStatus, 1);
    // JSON output is an array of objects, each starting with its path.
    EXPECT_TRUE(contains(json.output, "[\n  {\"path\": ")) << json.output;
    EXPECT_TRUE(contains(json.output, "\"error\": \"No MPEG audio stream was found. (File: ")) << json.output;

    EXPECT_EQ(probe(dir, "").exitStatus, 2);
}
