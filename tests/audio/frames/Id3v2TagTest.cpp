/*
 * Tests ID3v2 tag sizing. id3v2TagSize reads a 10-byte header from memory and returns the whole
 * tag's length, or 0 when there is no acceptable tag. readId3v2TagSize does the same at the start
 * of an open file.
 */
#include "audio/frames/Id3v2Tag.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

using namespace zd;

TEST(Id3v2Tag, SizeFromTheTenByteHeader)
{
    struct Case {
        char const* name;
        std::string bytes;
        std::int64_t size;
    };
    using namespace std::string_literals;
    // Sizes are synchsafe, seven bits per byte, so 0x02 0x01 is 2 × 128 + 1 = 257. The v2.4 flag
    // 0x10 adds a 10-byte footer. A size byte with its top bit set, an unknown version, a wrong
    // magic or a short buffer all give 0.
    Case const cases[] = {
        { "v2.3, synchsafe 0x101", "ID3\x03\x00\x00\x00\x00\x02\x01"s, 10 + 257 },
        { "v2.4 with footer", "ID3\x04\x00\x10\x00\x00\x00\x7F"s, 10 + 127 + 10 },
        { "largest size", "ID3\x04\x00\x00\x7F\x7F\x7F\x7F"s, 10 + 0x0FFFFFFF },
        { "size byte with its top bit set", "ID3\x03\x00\x00\x00\x00\x80\x00"s, 0 },
        { "version 0xFF", "ID3\xFF\x00\x00\x00\x00\x00\x01"s, 0 },
        { "not a tag", "TAG\x03\x00\x00\x00\x00\x00\x01"s, 0 },
        { "cut short", "ID3\x03\x00\x00\x00\x00\x00"s, 0 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(audio::id3v2TagSize(reinterpret_cast<std::uint8_t const*>(c.bytes.data()), c.bytes.size()), c.size);
    }
}

TEST(Id3v2Tag, ReadsTheStartOfAFile)
{
    test::TempDir dir;
    // The size bytes 0x01 0x00 give 128, and the 10 header bytes make 138.
    auto tagged = audio::InputFile::open(dir.write("t.mp3", std::string("ID3\x03\x00\x00\x00\x00\x01\x00", 10) + std::string(128, '\0') + "\xFF\xFB"));
    ASSERT_TRUE(tagged);
    auto size = audio::readId3v2TagSize(*tagged);
    ASSERT_TRUE(size);
    EXPECT_EQ(*size, 138);

    auto bare = audio::InputFile::open(dir.write("b.mp3", "\xFF\xFB\x90\x00"));
    ASSERT_TRUE(bare);
    auto none = audio::readId3v2TagSize(*bare);
    ASSERT_TRUE(none);
    EXPECT_EQ(*none, 0);
}
