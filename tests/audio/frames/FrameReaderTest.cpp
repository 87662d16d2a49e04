#include "audio/frames/FrameReader.h"
#include "audio/frames/InputFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

using namespace zd;

namespace {

std::string patternBytes(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

}

TEST(FrameReader, RefillsOnlyBelow2500BytesAndKeepsTheRest)
{
    test::TempDir dir;
    std::string content = patternBytes(130000);
    auto file = audio::InputFile::open(dir.write("a.bin", content));
    ASSERT_TRUE(file);
    auto reader = audio::FrameReader::create(*file);
    ASSERT_TRUE(reader);
    ASSERT_TRUE(reader->refill());
    EXPECT_EQ(reader->available(), 60000u);

    reader->advance(57500); // 2500 left: no refill yet
    ASSERT_TRUE(reader->refill());
    EXPECT_EQ(reader->available(), 2500u);
    EXPECT_EQ(reader->cursorOffset(), 57500);

    reader->advance(1); // 2499 left: the rest moves to the start and the buffer fills up
    ASSERT_TRUE(reader->refill());
    EXPECT_EQ(reader->available(), 60000u);
    EXPECT_EQ(reader->cursorOffset(), 57501);
    EXPECT_EQ(std::string(reinterpret_cast<char const*>(reader->cursor()), 60000), content.substr(57501, 60000));

    // Towards the end of the file a refill adds what is left, then nothing.
    reader->advance(59000);
    ASSERT_TRUE(reader->refill());
    EXPECT_EQ(reader->available(), 130000u - 116501u);
    EXPECT_TRUE(reader->reachedEndOfFile());
    reader->advance(1000000);
    ASSERT_TRUE(reader->refill());
    EXPECT_EQ(reader->available(), 0u);
    EXPECT_EQ(reader->cursorOffset(), 130000);
}

TEST(FrameReader, StartsAtTheFilePositionAndReportsReadErrors)
{
    test::TempDir dir;
    std::string content = patternBytes(5000);
    auto file = audio::InputFile::open(dir.write("b.bin", content));
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->seek(1234));
    auto reader = audio::FrameReader::create(*file);
    ASSERT_TRUE(reader);
    ASSERT_TRUE(reader->refill());
    EXPECT_EQ(reader->cursorOffset(), 1234);
    EXPECT_EQ(reader->available(), 5000u - 1234u);
    EXPECT_EQ(reader->cursor()[0], static_cast<std::uint8_t>(content[1234]));

    // A folder would open for reading on Linux and then fail to read: it is refused at once.
    auto folder = audio::InputFile::open(dir.path());
    ASSERT_FALSE(folder);
    EXPECT_NE(folder.error().text.find("not a regular file"), std::string::npos);

    EXPECT_FALSE(audio::InputFile::open(dir / "missing.mp3"));
}
