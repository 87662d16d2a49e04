/*
 * Checks that CUE sheet text is parsed into its file names, disc and track texts, flags, index
 * positions and catalog number, and that each malformed sheet fails with one exact error text.
 */
#include "disc/cue/CueFile.h"

#include <gtest/gtest.h>

using namespace zd;

TEST(CueFile, TracksIndexesFlagsAndTextsOfOneOrMoreFiles)
{
    // The sheet opens with a UTF-8 byte order mark, uses CRLF line ends, leaves one FILE name
    // unquoted and writes the second FILE's keywords in lower case; the parser must accept all of
    // these.
    auto cue = disc::parseCueFile("\xEF\xBB\xBFREM COMMENT x\r\nTITLE \"Disc Title\"\r\nPERFORMER Band\r\n"
                            "FILE \"one file.bin\" BINARY\r\n  TRACK 01 AUDIO\r\n    TITLE \"First\"\r\n    FLAGS DCP PRE\r\n"
                            "    INDEX 01 00:00:00\r\n  TRACK 02 AUDIO\r\n    INDEX 00 01:00:00\r\n    INDEX 01 01:02:00\r\n"
                            "FILE two.bin binary\r\n  track 03 mode1/2352\r\n    index 01 00:00:00\r\n");
    ASSERT_TRUE(cue.ok()) << cue.error().text;
    EXPECT_EQ(cue->files, (std::vector<std::string> { "one file.bin", "two.bin" }));
    EXPECT_EQ(cue->title, "Disc Title");
    EXPECT_EQ(cue->performer, "Band");
    ASSERT_EQ(cue->tracks.size(), 3u);
    EXPECT_EQ(cue->tracks[0].title, "First");
    // FLAGS DCP PRE together give control 0x03.
    EXPECT_EQ(cue->tracks[0].control, 0x03);
    // Index positions are frames counted from the start of the track's file, at 75 frames a
    // second: 01:00:00 is 60 × 75 = 4500, and 01:02:00 adds 2 × 75 = 150 for 4650.
    EXPECT_EQ(*cue->tracks[1].index0, 4500);
    EXPECT_EQ(cue->tracks[1].index1, 4650);
    // A MODE1/2352 track is not audio and carries control 0x04.
    EXPECT_FALSE(cue->tracks[2].audio);
    EXPECT_EQ(cue->tracks[2].control, 0x04);
    // File numbers are zero-based, so 1 is the second FILE, two.bin.
    EXPECT_EQ(cue->tracks[2].file, 1u);

    // A 13-digit CATALOG is kept as written, leading zero included.
    auto catalog = disc::parseCueFile("CATALOG 0123456789012\nFILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
    ASSERT_TRUE(catalog.ok()) << catalog.error().text;
    EXPECT_EQ(catalog->catalog, "0123456789012");

    // A pause at the end of one file before the track's start in the next.
    auto split = disc::parseCueFile("FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 00 00:10:00\n"
                              "FILE b.bin BINARY\nINDEX 01 00:00:00\n");
    ASSERT_TRUE(split.ok()) << split.error().text;
    // Track 2's INDEX 00 lies in a.bin (file 0), while its INDEX 01, and so the track itself, lies
    // in b.bin (file 1).
    EXPECT_EQ(split->tracks[1].index0File, 0u);
    EXPECT_EQ(split->tracks[1].file, 1u);
}

// Faults found while reading a line name that line. For a missing INDEX 01, that is the line of
// the next TRACK. Faults that show only once the whole sheet is read name no line: an overlap, no
// track at all, or a last track without INDEX 01. Track 2 starting at the same time as track 1
// counts as an overlap.
TEST(CueFile, BadSheetsNameTheirLine)
{
    struct Case {
        char const* text;
        char const* error;
    };
    Case const cases[] = {
        { "TRACK 01 AUDIO\n", "CUE sheet line 1: TRACK before any FILE" },
        { "FILE a.wav WAVE\n", "CUE sheet line 1: file type WAVE is not supported; images hold raw BINARY sectors" },
        { "FILE a.bin BINARY\nTRACK 01 MODE1/2048\n", "CUE sheet line 2: track mode MODE1/2048 is not supported; images hold 2352-byte sectors" },
        { "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:60:00\n", "CUE sheet line 3: time 00:60:00 is not mm:ss:ff" },
        { "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:75\n", "CUE sheet line 3: time 00:00:75 is not mm:ss:ff" },
        { "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 03 AUDIO\n", "CUE sheet line 4: track 3 follows track 1" },
        { "FILE a.bin BINARY\nTRACK 01 AUDIO\nTRACK 02 AUDIO\n", "CUE sheet line 3: track 1 has no INDEX 01" },
        { "FILE a.bin BINARY\nTRACK 01 AUDIO\nPREGAP 00:02:00\n", "CUE sheet line 3: PREGAP (silence that is not in the file) is not supported" },
        { "FILE a.bin BINARY\nTRACK 100 AUDIO\n", "CUE sheet line 2: track number 100 is not 1 to 99" },
        { "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 00 00:05:00\nINDEX 01 00:04:00\n", "CUE sheet line 4: INDEX 01 lies before INDEX 00" },
        { "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:05:00\nTRACK 02 AUDIO\nINDEX 01 00:05:00\n", "The CUE sheet's track 2 starts before the end of track 1" },
        { "FILE a.bin BINARY\n", "The CUE sheet lists no track" },
        { "FILE a.bin BINARY\nTRACK 01 AUDIO\n", "The CUE sheet's track 1 has no INDEX 01" },
        { "", "The CUE sheet lists no track" },
        { "CATALOG 12345\nFILE a.bin BINARY\n", "CUE sheet line 1: CATALOG must be 13 digits, not \"12345\"" },
        { "CATALOG 123456789012X\n", "CUE sheet line 1: CATALOG must be 13 digits, not \"123456789012X\"" },
        { "FILE a.bin BINARY\nCATALOG\n", "CUE sheet line 2: CATALOG must be 13 digits, not \"\"" },
    };
    // ASSERT_FALSE ends the test at the first sheet that parses without error, so later cases are
    // not checked after it.
    for (auto const& c : cases) {
        auto cue = disc::parseCueFile(c.text);
        ASSERT_FALSE(cue.ok()) << c.text;
        EXPECT_EQ(cue.error().text, c.error) << c.text;
    }
}
