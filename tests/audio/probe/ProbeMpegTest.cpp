#include "audio/probe/MpegScan.h"
#include "audio/probe/ProbeMpeg.h"
#include "audio/tags/TrackTags.h"

#include "MpegBytes.h"
#include "support/Run.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <random>

#include <sys/stat.h>

using namespace zd;
using namespace zd::test;

namespace {

std::string readErrorText(std::filesystem::path const& path)
{
    return "File read error while decoding. (File: " + path.string() + ")\n";
}

std::string noStreamText(std::filesystem::path const& path)
{
    return "No MPEG audio stream was found. (File: " + path.string() + ")\n";
}

Result<core::LayoutEntry> probe(std::filesystem::path const& path, int resyncLimit = core::kMinDecoderWatchDog)
{
    return audio::probeMpeg(core::AddRequest { path, "", "", true }, resyncLimit);
}

std::string const cbr100 = repeat(layer3Frame(9), 100); // 100 frames of 417 bytes at 128 kbit/s

}

TEST(ProbeMpeg, HundredFramesOfCbrAudio)
{
    TempDir dir;
    auto path = dir.write("Band - Song.mp3", cbr100);
    auto entry = probe(path);
    ASSERT_TRUE(entry) << entry.error().text;
    EXPECT_EQ(entry->title, "Band - Song");
    EXPECT_EQ(entry->type, core::SourceType::Mpeg);
    EXPECT_EQ(entry->measured, core::LengthKind::Measured);
    EXPECT_EQ(entry->formatInfo, "Version 1\tLayer III\n128kbit\t\t100frames\n44100Hz\t\tstereo");
    // 100 × 1152 × 4 = 460800 bytes: two whole seconds, plus one.
    EXPECT_EQ(entry->cdBytes, 529200u);

    core::LayoutEntry again;
    again.path = path.string();
    again.title = "kept";
    auto length = audio::measureMpeg(again);
    ASSERT_TRUE(length) << length.error().text;
    // 460800 bytes are 195.92 CD frames, rounded up to 196 × 2352.
    EXPECT_EQ(*length, 460992u);
    EXPECT_EQ(again.cdBytes, 529200u);
    EXPECT_EQ(again.title, "kept");
    EXPECT_EQ(again.type, core::SourceType::Mpeg);
    EXPECT_EQ(again.measured, core::LengthKind::Measured);
    EXPECT_EQ(again.formatInfo, entry->formatInfo);
}

TEST(ProbeMpeg, FrameStreams)
{
    struct Case {
        char const* what;
        std::string bytes;
        std::int64_t frames;
        char const* formatInfo;
    };
    std::string alternating;
    for (int i = 0; i < 50; ++i)
        alternating += layer3Frame(9) + layer3Frame(11);
    Case const cases[] = {
        { "a Xing frame is neither counted nor used for the bit rate", xingFrame(5) + cbr100, 100,
            "Version 1\tLayer III\n128kbit\t\t100frames\n44100Hz\t\tstereo" },
        { "changing bit rates show VBR and the average", alternating, 100, "Version 1\tLayer III\nVBR 160kbit\t100frames\n44100Hz\t\tstereo" },
        { "padded frames: the padding byte is passed over", repeat(layer3Frame(9, Padding::On), 10) + layer3Frame(9), 11,
            "Version 1\tLayer III\n128kbit\t\t11frames\n44100Hz\t\tstereo" },
        { "single channel", repeat(layer3Frame(5, Padding::Off, 3), 20), 20, "Version 1\tLayer III\n64kbit\t\t20frames\n44100Hz\t\tSingle channel" },
        { "Xing frame of a single-channel stream", xingFrame(5, 3) + repeat(layer3Frame(5, Padding::Off, 3), 20), 20,
            "Version 1\tLayer III\n64kbit\t\t20frames\n44100Hz\t\tSingle channel" },
        { "junk before the first frame", std::string(1000, '\xFF') + cbr100, 100, "Version 1\tLayer III\n128kbit\t\t100frames\n44100Hz\t\tstereo" },
        { "ID3v1 tag at the end", cbr100 + "TAG" + std::string(125, ' '), 100, "Version 1\tLayer III\n128kbit\t\t100frames\n44100Hz\t\tstereo" },
        { "last frame cut short", cbr100 + layer3Frame(9).substr(0, 200), 100, "Version 1\tLayer III\n128kbit\t\t100frames\n44100Hz\t\tstereo" },
        { "a Xing frame at the very end is audio", layer3Frame(9) + xingFrame(9), 2, "Version 1\tLayer III\n128kbit\t\t2frames\n44100Hz\t\tstereo" },
    };
    TempDir dir;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        auto path = dir.write("stream.mp3", c.bytes);
        auto scan = audio::scanMpeg(path, 0, core::kMinDecoderWatchDog);
        if (!scan) {
            ADD_FAILURE() << scan.error().text;
            continue;
        }
        EXPECT_EQ(scan->frames, c.frames);
        EXPECT_EQ(audio::mpegFormatInfo(*scan), c.formatInfo);
    }
}

TEST(ProbeMpeg, AFileOfOneFrameIsAudio)
{
    // A single frame, alone, followed only by an ID3v1 tag or after an Info frame, is a (very
    // short) stream.
    std::string id3v1 = "TAG" + std::string(125, ' ');
    TempDir dir;
    for (std::string const& bytes : { layer3Frame(9), layer3Frame(9) + id3v1, xingFrame(9) + layer3Frame(9) }) {
        auto path = dir.write("one.mp3", bytes);
        auto entry = probe(path);
        ASSERT_TRUE(entry) << entry.error().text;
        EXPECT_EQ(entry->formatInfo, "Version 1\tLayer III\n128kbit\t\t1frames\n44100Hz\t\tstereo");
        EXPECT_EQ(entry->cdBytes, 176400u); // 1152 samples, rounded up to a whole second
    }
}

TEST(ProbeMpeg, ResyncLimitBoundsTheSearchForTheFirstFrame)
{
    // 0xFF bytes look like frame starts, so the Xing scan stops on them and the frame search
    // has to skip each one.
    TempDir dir;
    int const limit = core::kMinDecoderWatchDog;
    auto within = dir.write("within.mp3", std::string(std::size_t(limit), '\xFF') + cbr100);
    auto scan = audio::scanMpeg(within, 0, limit);
    ASSERT_TRUE(scan) << scan.error().text;
    EXPECT_EQ(scan->frames, 100);

    auto beyond = dir.write("beyond.mp3", std::string(std::size_t(limit) + 1, '\xFF') + cbr100);
    auto entry = probe(beyond, limit);
    ASSERT_FALSE(entry);
    EXPECT_EQ(entry.error().text, noStreamText(beyond));

    // The same run of junk between frames ends the measurement too: the stream breaks off.
    auto middle = dir.write("middle.mp3", cbr100 + std::string(std::size_t(limit) + 1, '\xFF') + cbr100);
    entry = probe(middle, limit);
    ASSERT_FALSE(entry);
    EXPECT_EQ(entry.error().text, readErrorText(middle));
}

TEST(ProbeMpeg, ZerosAreGivenUpOnAtTheResyncLimit)
{
    // A sparse file of 8 GiB zeros holds no frame candidate at all: the search for the first
    // frame must end at the resync limit, not read the file to its end (minutes of work).
    TempDir dir;
    auto zeros = dir / "zeros.mp3";
    std::filesystem::resize_file(dir.write("zeros.mp3", ""), std::uintmax_t(8) << 30);
    auto entry = probe(zeros);
    ASSERT_FALSE(entry);
    EXPECT_EQ(entry.error().text, noStreamText(zeros));
}

TEST(ProbeMpeg, WhatIsNoRegularFileIsRefusedUnread)
{
    // /dev/zero never ends and a pipe without a writer never answers: neither is read.
    TempDir dir;
    std::filesystem::create_symlink("/dev/zero", dir / "zero.mp3");
    ASSERT_EQ(::mkfifo((dir / "pipe.mp3").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder.mp3");
    for (char const* name : { "zero.mp3", "pipe.mp3", "folder.mp3" }) {
        auto path = dir / name;
        auto entry = probe(path);
        ASSERT_FALSE(entry) << name;
        EXPECT_EQ(entry.error().text, "Can't open file " + path.string() + ". It is not a regular file.");
        EXPECT_TRUE(audio::readTrackTags(path).texts.title.empty());
    }
}

TEST(ProbeMpeg, FilesWithoutAudioAreSaidToHoldNoStream)
{
    std::string tagOnly = "ID3\x04";
    tagOnly += std::string("\0\0\0\0\x01\x00", 6); // a 128-byte tag of zeros
    tagOnly += std::string(128, '\0');
    std::string tagPastEnd = "ID3\x04";
    tagPastEnd += std::string("\0\0\0\x7F\x7F\x7F", 6);
    std::mt19937 random(4);
    std::string noise(300000, '\0');
    for (auto& byte : noise)
        byte = char(random());
    struct Case {
        char const* what;
        std::string bytes;
    };
    Case const cases[] = {
        { "empty file", "" },
        { "a few bytes", "\xFF\xFB" },
        { "text", std::string(5000, 'a') + "\n" },
        { "only an ID3 tag", tagOnly },
        { "ID3v2 size pointing past the end", tagPastEnd + cbr100 },
        { "only a Xing frame", xingFrame(9) },
        { "JPEG start", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11) + std::string(3000, '\0') },
        // Random bytes hold a few scattered headers by chance; audio is a chain of frames.
        { "random bytes", noise },
        // One frame is audio only when it is all the file holds.
        { "one frame after other bytes", std::string(500, 'a') + layer3Frame(9) },
        { "one frame before other bytes", layer3Frame(9) + std::string(500, 'a') },
        { "one frame cut short", layer3Frame(9).substr(0, 300) },
    };
    TempDir dir;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        auto path = dir.write("bad.mp3", c.bytes);
        auto entry = probe(path);
        if (entry) {
            ADD_FAILURE() << "measured " << entry->cdBytes << ": " << entry->formatInfo;
            continue;
        }
        EXPECT_EQ(entry.error().text, noStreamText(path));
        core::LayoutEntry existing;
        existing.path = path.string();
        existing.cdBytes = 176400;
        auto length = audio::measureMpeg(existing);
        EXPECT_FALSE(length);
        EXPECT_EQ(existing.cdBytes, 176400u);
    }

    auto missing = probe(dir / "missing.mp3");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().text, "Can't open file " + (dir / "missing.mp3").string() + ".");
}

TEST(ProbeMpeg, DamagedTagIsProbedFromTheAudio)
{
    // A tag whose frames are garbage: the texts stay empty, the audio behind it still counts.
    std::string body = "TIT2\x7F\x7F\x7F\x7Fgarbage";
    body.resize(100, '\xFF');
    std::string tag = "ID3\x03";
    tag += std::string("\0\0\0\0\0\x64", 6) + body;
    TempDir dir;
    auto path = dir.write("Damaged.mp3", tag + cbr100);
    auto entry = probe(path);
    ASSERT_TRUE(entry) << entry.error().text;
    EXPECT_EQ(entry->title, "Damaged");
    EXPECT_EQ(entry->artist, "");
    EXPECT_EQ(entry->cdBytes, 529200u);
}

TEST(ProbeMpeg, EstimateFromTheFileSize)
{
    struct Case {
        char const* what;
        std::uint64_t bytes;
        std::uint32_t cdBytes;
    };
    Case const cases[] = {
        // 10000 frames of 417 bytes, 46080000 bytes of CD audio: 261 whole seconds, plus one.
        { "4170000 bytes", 4170000, 46216800 },
        { "empty", 0, 176400 },
        { "one byte short of a frame", 416, 176400 },
        // Beyond 32-bit products the length saturates instead of wrapping round.
        { "a 2 GB file", 2'000'000'000, 24347 * 176400u },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(audio::estimatedCdBytes(c.bytes), c.cdBytes);
    }

    TempDir dir;
    std::string tagPastEnd = "ID3\x04";
    tagPastEnd += std::string("\0\0\0\x7F\x7F\x7F", 6);
    auto path = dir.write("Only A Tag.mp3", tagPastEnd);
    // The tag claims far more than the file holds: no audio, not a wrapped-around length.
    core::LayoutEntry entry = audio::estimateMpeg(path, std::filesystem::file_size(path));
    EXPECT_EQ(entry.cdBytes, 176400u);
    EXPECT_EQ(entry.title, "Only A Tag");
    EXPECT_EQ(entry.measured, core::LengthKind::Estimated);
    EXPECT_EQ(entry.path, path.string());
    EXPECT_FALSE(entry.checked);

    auto plain = dir.write("plain.mp3", cbr100);
    entry = audio::estimateMpeg(plain, 4170000);
    EXPECT_EQ(entry.cdBytes, 46216800u);
}

TEST(ProbeMpeg, FrameCountsAgreeWithMpg123)
{
    // mpg123 decodes every audio frame (not the Xing/Info frame) into samples per frame ×
    // channels samples; dividing its output gives an independent frame count.
    if (!haveProgram("lame") || !haveProgram("sox") || !haveProgram("mpg123"))
        GTEST_SKIP() << "lame, sox or mpg123 is not installed";
    TempDir dir;
    auto wav = dir / "tone.wav";
    ASSERT_EQ(runCommand("sox -R -D -r 44100 -c 2 -n -b 16 " + shellQuote(wav.string()) + " synth 3 sine 440 sine 660").exitStatus, 0);
    struct Made {
        char const* name;
        char const* options;
        char const* formatStart;
        int uncounted; // frames mpg123 decodes that the measurement leaves out
    };
    Made const made[] = {
        { "cbr.mp3", "--resample 44.1 -b 128 --tt Tone --ta Someone", "Version 1\tLayer III\n128kbit\t\t", 0 },
        { "vbr.mp3", "--resample 44.1 -V 2", "Version 1\tLayer III\nVBR ", 0 },
        { "lsf.mp3", "--resample 22.05 -m m -b 32", "Version 2\tLayer III\n32kbit\t\t", 0 },
        { "mpeg25.mp3", "--resample 8 -m m -b 16", "Version 2.5\tLayer III\n16kbit\t\t", 0 },
        { "crc.mp3", "--resample 48 -p -b 192", "Version 1\tLayer III\n192kbit\t\t", 0 },
        // A free-format frame's length is the distance to the next header, so the last frame,
        // which no header follows, has none; its bit rate comes from the length without the
        // padding slot (653 bytes: 199.98 kbit/s).
        { "free.mp3", "--resample 44.1 --freeformat -b 200", "Version 1\tLayer III\n199kbit\t\t", 1 },
    };
    std::vector<std::filesystem::path> files;
    for (auto const& m : made) {
        auto path = dir / m.name;
        ASSERT_EQ(runCommand("lame --quiet " + std::string(m.options) + " " + shellQuote(wav.string()) + " " + shellQuote(path.string())).exitStatus, 0);
        files.push_back(path);
    }
    if (auto shared = sharedDir(); !shared.empty()) {
        for (char const* stream : { "l1-fl1.bit", "l2-fl10.bit", "l3-he_free.bit", "M2L3_bitrate_22_all.bit" })
            files.push_back(shared / "mp3-conformance" / stream);
    }

    for (std::size_t i = 0; i < files.size(); ++i) {
        auto const& path = files[i];
        SCOPED_TRACE(path.filename().string());
        auto entry = probe(path);
        ASSERT_TRUE(entry) << entry.error().text;
        auto scan = audio::scanMpeg(path, audio::readTrackTags(path).id3v2Size, core::kMinDecoderWatchDog);
        ASSERT_TRUE(scan);
        int uncounted = 0;
        if (i < std::size(made)) {
            EXPECT_EQ(entry->formatInfo.rfind(made[i].formatStart, 0), 0u) << entry->formatInfo;
            uncounted = made[i].uncounted;
        }
        if (i == 0) {
            EXPECT_EQ(entry->title, "Tone");
            EXPECT_EQ(entry->artist, "Someone");
        }
        auto decoded = runCommand("mpg123 -q --no-gapless -s -e s16 " + shellQuote(path.string()) + " | wc -c");
        std::int64_t frames = std::stoll(decoded.output) / 2 / (scan->samplesPerFrame * scan->first.channels());
        EXPECT_EQ(scan->frames, frames - uncounted);
    }
}

TEST(ProbeMpeg, DamagedConformanceStreamsAreMeasuredOrRefusedSafely)
{
    // Illegal encodings, cut frames, broken VBR tags, tag-only files: whatever the outcome, the
    // probe stays inside its buffers (the sanitizer build checks) and ends.
    auto folder = sharedDir() / "mp3-conformance" / "robustness";
    if (sharedDir().empty() || !std::filesystem::is_directory(folder))
        GTEST_SKIP() << "the conformance streams are not beside the checkout";
    int files = 0;
    for (auto const& item : std::filesystem::directory_iterator(folder)) {
        auto extension = item.path().extension();
        if (extension != ".bit" && extension != ".mp3")
            continue;
        ++files;
        auto entry = probe(item.path());
        if (entry)
            EXPECT_GT(entry->cdBytes, 0u) << item.path();
        else
            EXPECT_TRUE(entry.error().text == readErrorText(item.path()) || entry.error().text == noStreamText(item.path())) << entry.error().text;
    }
    EXPECT_GT(files, 0);
}
