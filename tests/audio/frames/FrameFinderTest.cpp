#include "audio/frames/FrameFinder.h"
#include "audio/frames/MpegFileStart.h"
#include "../decoder/EncodedFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

using namespace zd;

namespace {

struct Walk {
    int frames { 0 };
    int samplesPerChannel { 0 };
    int channels { 0 };
    std::int64_t skipped { 0 };
};

Walk walkFile(std::filesystem::path const& path, int resyncLimit = 409600)
{
    Walk walk;
    auto file = audio::openAtFirstFrame(path, resyncLimit);
    EXPECT_TRUE(file);
    if (!file)
        return walk;
    auto reader = audio::FrameReader::create(*file);
    EXPECT_TRUE(reader);
    audio::FrameFinder finder(*reader, resyncLimit);
    for (;;) {
        auto found = finder.next();
        EXPECT_TRUE(found) << found.error().text;
        if (!found || !*found)
            break;
        walk.skipped += finder.skippedInRow();
        walk.frames++;
        walk.samplesPerChannel += (*found)->header.samples();
        walk.channels = (*found)->header.channels();
        finder.consume(static_cast<std::size_t>(audio::fullFrameLength((*found)->header, (*found)->length)));
    }
    return walk;
}

// Samples per channel that mpg123 decodes from the file, with no gapless trimming.
long referenceSamples(std::filesystem::path const& path, int channels)
{
    auto out = test::fixtureDir() / (path.filename().string() + ".ref.raw");
    test::runCommand("mpg123 -q --no-gapless -s -e s16 " + test::shellQuote(path.string()) + " > " + test::shellQuote(out.string()));
    return static_cast<long>(std::filesystem::file_size(out) / (2 * static_cast<unsigned>(channels)));
}

}

// Every frame of real encoder output follows the previous one directly, and the frames found
// hold exactly as many samples as an independent decoder produces (which also skips the
// Xing/Info frame, and reads past the ID3v2 tag).
TEST(FrameFinder, WalksEncodedFilesFrameByFrame)
{
    ZD_REQUIRE_PROGRAM("lame");
    ZD_REQUIRE_PROGRAM("twolame");
    ZD_REQUIRE_PROGRAM("mpg123");
    struct Case {
        char const* name;
        std::string tool;
        std::string options;
        int rate;
        int channels;
        int missingFrames; // frames the reference decodes that the header rules do not accept
    };
    Case const cases[] = {
        { "cbr.mp3", "lame", "--quiet --resample 44.1 -m j -b 128", 44100, 2, 0 },
        { "vbr_tagged.mp3", "lame", "--quiet --resample 44.1 -V 4 --add-id3v2 --tt Title", 44100, 2, 0 },
        { "lsf_mono.mp3", "lame", "--quiet --resample 22.05 -m m -b 32", 22050, 1, 0 },
        { "mpeg25.mp3", "lame", "--quiet --resample 8 -m m -b 16 -t", 8000, 1, 0 },
        { "free.mp3", "lame", "--quiet --resample 48 --freeformat -b 200 -t", 48000, 2, 1 }, // the last free-format frame has no next header
        { "layer2.mp2", "twolame", "--quiet -m j -b 192", 44100, 2, 0 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto path = test::encode(c.name, c.tool, c.options, test::signalWav(c.rate, c.channels));
        ASSERT_FALSE(path.empty());
        Walk walk = walkFile(path);
        EXPECT_GT(walk.frames, 10);
        EXPECT_EQ(walk.skipped, 0);
        EXPECT_EQ(walk.channels, c.channels);
        EXPECT_EQ(walk.samplesPerChannel + c.missingFrames * 1152, referenceSamples(path, c.channels));
    }
}

TEST(FrameFinder, GivesUpAfterTheResyncLimit)
{
    test::TempDir dir;
    std::string frames;
    for (int i = 0; i < 4; ++i)
        frames += std::string("\xFF\xFB\x90\x00", 4) + std::string(413, '\0');

    auto within = dir.write("within.mp3", std::string(5000, 'x') + frames);
    EXPECT_EQ(walkFile(within, 5000).frames, 4);

    auto beyond = audio::InputFile::open(dir.write("beyond.mp3", std::string(5001, 'x') + frames));
    ASSERT_TRUE(beyond);
    auto reader = audio::FrameReader::create(*beyond);
    ASSERT_TRUE(reader);
    audio::FrameFinder finder(*reader, 5000);
    auto found = finder.next();
    ASSERT_FALSE(found);
    EXPECT_EQ(found.error().position, 5001);
}

TEST(FrameFinder, RefillsForAFrameLongerThanTheRefillThreshold)
{
    // MPEG-2.5 Layer II at 160 kbit/s and 8 kHz with padding: 2881 bytes. After the junk only
    // 2800 bytes of the first buffer remain, which is above the usual refill threshold.
    std::string frames;
    for (int i = 0; i < 5; ++i)
        frames += std::string("\xFF\xE5\xEA\x00", 4) + std::string(2877, '\0');
    test::TempDir dir;
    EXPECT_EQ(walkFile(dir.write("long.mp2", std::string(57200, 'x') + frames)).frames, 5);
}
