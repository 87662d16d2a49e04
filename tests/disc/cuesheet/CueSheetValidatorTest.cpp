// Each malformed cue sheet is refused with its own text at the right entry, and the text goes
// to the diagnostic log.
#include "disc/cuesheet/CueEntry.h"
#include "disc/cuesheet/CueSheetValidator.h"
#include "support/CaptureLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zd {
namespace {

// Builds a position entry with data form and SCMS at 0. The default 0x01 means control 0 and ADR
// 1.
disc::CueEntry pos(int track, int index, int minute, int second, int frame, int ctlAdr = 0x01)
{
    return { static_cast<std::uint8_t>(ctlAdr), static_cast<std::uint8_t>(track), static_cast<std::uint8_t>(index), 0, 0,
        static_cast<std::uint8_t>(minute), static_cast<std::uint8_t>(second), static_cast<std::uint8_t>(frame) };
}

// Builds an entry of which only the control/ADR byte and the second byte (a track number for ISRC)
// are set, for catalog, ISRC and ADR cases.
disc::CueEntry raw(int ctlAdr, int b1 = 0)
{
    return { static_cast<std::uint8_t>(ctlAdr), static_cast<std::uint8_t>(b1), 0, 0, 0, 0, 0, 0 };
}

// Together these four entries form the smallest sheet that validates: lead-in, track 1's pause at
// 00:00:00, track 1 at 00:02:00 and lead-out at 00:20:00.
disc::CueEntry const kLeadIn = pos(0, 0, 0, 0, 0);
disc::CueEntry const kTrack1Pause = pos(1, 0, 0, 0, 0);
disc::CueEntry const kTrack1 = pos(1, 1, 0, 2, 0);
disc::CueEntry const kLeadOut = pos(0xAA, 1, 0, 20, 0);

struct Case {
    char const* what;
    disc::CueSheet sheet;
    std::string text;
    // Zero-based number of the entry the error is reported at.
    int entry;
};

TEST(CueSheetValidator, EachMalformedSheetFailsWithItsText)
{
    // Times must rise strictly, so equal times fail. A missing lead-in is reported at the entry
    // count, 3 here and 0 for an empty sheet. A lone catalog entry is reported at the pair's first
    // entry. An ISRC after the lead-out, or a lead-in after an ISRC pair, fails first on the order
    // of track numbers.
    std::vector<Case> cases {
        { "time beyond 74 frames", { kLeadIn, pos(1, 0, 0, 0, 75), kTrack1, kLeadOut }, "Illegal time field value at cue sheet entry: 1", 1 },
        { "60 seconds", { kLeadIn, kTrack1Pause, pos(1, 1, 0, 60, 0), kLeadOut }, "Illegal time field value at cue sheet entry: 2", 2 },
        { "100 minutes", { kLeadIn, kTrack1Pause, kTrack1, pos(0xAA, 1, 100, 0, 0) }, "Illegal time field value at cue sheet entry: 3", 3 },
        { "lead-in not first", { kTrack1Pause, kLeadIn, kTrack1, kLeadOut }, "Illegal track number at cue sheet entry: 1", 1 },
        { "second lead-in", { kLeadIn, kTrack1Pause, kTrack1, kLeadIn, kLeadOut }, "Illegal track number at cue sheet entry: 3", 3 },
        { "lead-out not last", { kLeadIn, kTrack1Pause, kLeadOut, kTrack1 }, "Illegal track number at cue sheet entry: 2", 2 },
        { "track 100", { kLeadIn, kTrack1Pause, kTrack1, pos(100, 1, 0, 10, 0), kLeadOut }, "Illegal track number at cue sheet entry: 3", 3 },
        { "tracks 1, 2, 4", { kLeadIn, kTrack1Pause, kTrack1, pos(2, 1, 0, 5, 0), pos(4, 1, 0, 10, 0), kLeadOut },
            "Wrong track number sequence at cue sheet entry: 4", 4 },
        { "track number going back", { kLeadIn, kTrack1Pause, kTrack1, pos(2, 1, 0, 5, 0), pos(1, 2, 0, 10, 0), kLeadOut },
            "Wrong track number sequence at cue sheet entry: 4", 4 },
        { "second entry earlier", { kLeadIn, pos(1, 0, 0, 3, 0), pos(1, 1, 0, 2, 0), kLeadOut }, "Time field does not increase at cue sheet entry: 2", 2 },
        { "equal times", { kLeadIn, kTrack1Pause, kTrack1, pos(2, 1, 0, 2, 0), kLeadOut }, "Time field does not increase at cue sheet entry: 3", 3 },
        { "lead-out before the audio ends", { kLeadIn, kTrack1Pause, kTrack1, pos(0xAA, 1, 0, 1, 74) },
            "Time field does not increase at cue sheet entry: 3", 3 },
        { "index 100", { kLeadIn, kTrack1Pause, pos(1, 100, 0, 2, 0), kLeadOut }, "Illegal index at cue sheet entry: 2", 2 },
        { "catalog not first", { kLeadIn, raw(0x02), raw(0x02), kTrack1, kLeadOut }, "Catalog number must be first cue sheet entry.", 1 },
        { "catalog alone", { raw(0x02), kLeadIn, kTrack1, kLeadOut }, "Missing second catalog number entry.", 0 },
        { "catalog at the end", { raw(0x02) }, "Missing second catalog number entry.", 0 },
        { "ISRC alone", { kLeadIn, raw(0x03, 1), kTrack1, kLeadOut }, "Missing second ISRC code entry.", 1 },
        { "ISRC at the end", { kLeadIn, kTrack1, kLeadOut, raw(0x03, 1) }, "Illegal track number at cue sheet entry: 2", 2 },
        { "ADR 0", { kLeadIn, raw(0x00), kTrack1, kLeadOut }, "Illegal adr field at cue sheet entry: 1.", 1 },
        { "ADR 5", { kLeadIn, kTrack1, raw(0x45), kLeadOut }, "Illegal adr field at cue sheet entry: 2.", 2 },
        { "no lead-in", { kTrack1Pause, kTrack1, kLeadOut }, "Cue sheet contains no lead-in entry.", 3 },
        { "empty", {}, "Cue sheet contains no lead-in entry.", 0 },
        { "no lead-out", { kLeadIn, kTrack1Pause, kTrack1 }, "Cue sheet contains no lead-out entry.", 3 },
        { "no track", { kLeadIn, kLeadOut }, "Cue sheet contains no data track.", 2 },
        { "lead-in after ISRC pair", { raw(0x03, 1), raw(0x03, 1), kLeadIn, kTrack1, kLeadOut }, "Illegal track number at cue sheet entry: 2", 2 },
    };
    for (Case const& c : cases) {
        // A fresh log for each case, so that it holds only that case's line.
        test::CaptureLog log;
        auto result = disc::validateCueSheet(disc::cueSheetBytes(c.sheet), 0, &log);
        ASSERT_FALSE(result.ok()) << c.what;
        EXPECT_EQ(result.error().text, c.text) << c.what;
        EXPECT_EQ(result.error().position, c.entry) << c.what;
        EXPECT_EQ(log.lines, std::vector<std::string> { c.text }) << c.what;
    }
}

TEST(CueSheetValidator, LengthAndDiscType)
{
    disc::CueSheet good { kLeadIn, kTrack1Pause, kTrack1, kLeadOut };
    auto bytes = disc::cueSheetBytes(good);
    test::CaptureLog log;
    // 20 bytes cut the 32-byte sheet in the middle of an entry.
    auto shortSheet = disc::validateCueSheet(bytes.first(20), 0, &log);
    ASSERT_FALSE(shortSheet.ok());
    EXPECT_EQ(shortSheet.error().text, "Illegal cue sheet length.");
    auto cdi = disc::validateCueSheet(bytes, 0x30, &log);
    ASSERT_FALSE(cdi.ok());
    EXPECT_EQ(cdi.error().text, "Illegal disc type.");
    // Each refusal writes its text to the log once.
    EXPECT_EQ(log.lines, (std::vector<std::string> { "Illegal cue sheet length.", "Illegal disc type." }));
    // Disc types 0x00, 0x10 and 0x20 are accepted, and a successful validation logs nothing, so
    // the log keeps its two lines.
    for (int type : { 0x00, 0x10, 0x20 })
        EXPECT_TRUE(disc::validateCueSheet(bytes, type, &log).ok()) << type;
    EXPECT_EQ(log.lines.size(), 2u);
}

TEST(CueSheetValidator, SummaryOfAValidSheet)
{
    // The catalog pair comes first, so the lead-in is entry 2. ISRC entries for track 3 come
    // before its index 0, and the first track is 3, not 1.
    disc::CueSheet sheet { { 0x02, '9', '8', '7', '6', '5', '4', '3' }, { 0x02, '2', '1', '0', '9', '8', '7', 0 }, kLeadIn,
        raw(0x03, 3), raw(0x03, 3), pos(3, 0, 0, 0, 0, 0x11), pos(3, 1, 0, 2, 0, 0x11), pos(3, 2, 0, 4, 0, 0x11),
        pos(4, 1, 0, 10, 0, 0x21), pos(0xAA, 1, 0, 20, 0, 0x41) };
    auto summary = disc::validateCueSheet(disc::cueSheetBytes(sheet), 0x20, nullptr);
    ASSERT_TRUE(summary.ok()) << summary.error().text;
    EXPECT_EQ(summary->leadInEntry, 2);
    EXPECT_EQ(summary->firstTrack, 3);
    // Control values are the control/ADR byte without its ADR nibble: 0x11 gives 0x10, 0x21 gives
    // 0x20, 0x41 gives 0x40.
    EXPECT_EQ(summary->firstTrackControl, 0x10);
    EXPECT_EQ(summary->lastTrack, 4);
    EXPECT_EQ(summary->lastTrackControl, 0x20);
    EXPECT_EQ(summary->leadOutTime, (disc::Msf { 0, 20, 0 }));
    EXPECT_EQ(summary->leadOutControl, 0x40);
    // The seven digits of the first catalog entry and the six of the second are joined, and the
    // trailing zero byte is dropped.
    EXPECT_EQ(summary->catalogNumber, "9876543210987");
}

}
}
