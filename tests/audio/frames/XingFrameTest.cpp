/*
 * Tests skipXingFrame and openAtFirstFrame, which leave an InputFile at the first audio frame of
 * an MPEG file. Both step past junk before the first frame header and past a leading Xing or Info
 * frame. openAtFirstFrame first steps past an ID3v2 tag. Files are built from fixed 4-byte headers
 * and zero-filled frames, with the tag written at the offset set by the version and channel mode.
 */
#include "audio/frames/MpegFileStart.h"
#include "audio/frames/XingFrame.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

using namespace zd;

namespace {

// A frame of `length` bytes with the given header and, when `tag` is set, the tag at `tagAt`.
std::string frame(std::string header, std::size_t length, std::string const& tag = {}, std::size_t tagAt = 0)
{
    // length must be at least the header's size, and the tag is written over the zero fill at
    // tagAt.
    std::string bytes = header + std::string(length - header.size(), '\0');
    if (!tag.empty())
        bytes.replace(tagAt, tag.size(), tag);
    return bytes;
}

// At 128 kbit/s and 44.1 kHz, 144 × 128000 / 44100 = 417.9, so an unpadded frame takes 417 bytes.
std::string const kStereo = "\xFF\xFB\x90\x00";        // MPEG-1 Layer III 128k 44.1k, 417 bytes
std::string const kMono = "\xFF\xFB\x90\xC0";          // the same, single channel
// 72 × 64000 / 22050 = 208.98 gives 208 bytes.
std::string const kLsfMono = "\xFF\xF3\x80\xC0";       // MPEG-2 Layer III 64k 22.05k, 208 bytes
std::string const kLsfStereo = "\xFF\xF3\x80\x00";
std::string const kFree = std::string("\xFF\xFB\x00\x00", 4); // free format

}

TEST(SkipXingFrame, StandsOnTheFirstAudioFrame)
{
    struct Case {
        char const* name;
        std::string content;
        std::int64_t position;
    };
    std::string audio = frame(kStereo, 417);
    // The tag sits after the 4-byte header and the side information. It is at 36 for MPEG-1
    // stereo, 21 for MPEG-1 mono and MPEG-2 stereo, and 13 for MPEG-2 mono. A Xing tag at any
    // other offset leaves the frame counted as audio.
    Case const cases[] = {
        { "frame at the start", audio + audio + audio + audio, 0 },
        { "junk before the frame", std::string(100, 'x') + audio + audio + audio + audio, 100 },
        { "Xing frame skipped", frame(kStereo, 417, "Xing", 36) + audio + audio + audio + audio, 417 },
        { "Info frame skipped", frame(kStereo, 417, "Info", 36) + audio + audio + audio + audio, 417 },
        { "MPEG-1 single channel tag at 21", frame(kMono, 417, "Xing", 21) + audio + audio + audio + audio, 417 },
        { "MPEG-2 single channel tag at 13", frame(kLsfMono, 208, "Xing", 13) + frame(kLsfMono, 208) + audio + audio + audio + audio, 208 },
        { "MPEG-2 two channels tag at 21", frame(kLsfStereo, 208, "Xing", 21) + frame(kLsfStereo, 208) + audio + audio + audio + audio, 208 },
        { "tag at the wrong offset is audio", frame(kStereo, 417, "Xing", 21) + audio + audio + audio + audio, 0 },
        { "free-format Xing frame counts as 4 bytes", frame(kFree, 300, "Xing", 36) + audio + audio + audio + audio, 300 },
        { "Xing frame near the end of the first block", std::string(1399, 'x') + frame(kStereo, 417, "Xing", 36) + audio + audio + audio, 1399 + 417 },
        { "frame in the last 41 bytes of a block is not lost", std::string(1420, 'x') + audio + audio + audio + audio, 1420 },
        { "file shorter than one block", std::string(50, 'x') + audio, 50 },
        { "no frame at all: left at the end", std::string(3000, 'x'), 3000 },
    };
    test::TempDir dir;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = audio::InputFile::open(dir.write("x.mp3", c.content));
        ASSERT_TRUE(file);
        ASSERT_TRUE(audio::skipXingFrame(*file, 409600));
        EXPECT_EQ(file->position(), c.position);
    }
}

TEST(SkipXingFrame, GivesUpOnJunkPastTheSearchLimit)
{
    test::TempDir dir;
    auto file = audio::InputFile::open(dir.write("x.mp3", std::string(100000, 'x') + frame(kStereo, 417)));
    ASSERT_TRUE(file);
    ASSERT_TRUE(audio::skipXingFrame(*file, 2000));
    // Blocks step by 1400 bytes: the first one that starts past the limit ends the search.
    EXPECT_EQ(file->position(), 2800);
}

TEST(SkipXingFrame, OpenSkipsTheId3v2TagFirst)
{
    test::TempDir dir;
    // The tag's body holds a frame look-alike that must not be taken for audio.
    std::string tag = std::string("ID3\x04\x00\x10\x00\x00\x00\x20", 10) + kStereo + std::string(28, '\0') + std::string("3DI\x04\x00\x10\x00\x00\x00\x20", 10);
    std::string content = tag + frame(kStereo, 417, "Xing", 36) + frame(kStereo, 417) + frame(kStereo, 417) + frame(kStereo, 417) + frame(kStereo, 417);
    auto file = audio::openAtFirstFrame(dir.write("t.mp3", content), 409600);
    ASSERT_TRUE(file);
    // The file is left past the 52-byte tag and the 417-byte Xing frame.
    EXPECT_EQ(file->position(), static_cast<std::int64_t>(tag.size() + 417));
}
