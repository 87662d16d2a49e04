/*
 * Burns a two-track session at once through the emulated recorder, with CD-TEXT, a pregap, an ISRC
 * and a catalog number, and checks the recorded image. The checks cover the file names, a bin that
 * matches the program audio, the CD-TEXT packs and the exact cue text. It then checks that the
 * drive reports the burned disc as complete, and reads the audio and TOC back through SCSI
 * commands. When cd-info is installed, it also checks that this outside tool lists the same tracks
 * and CD-TEXT.
 */
#include "RecorderHost.h"
#include "support/Run.h"

#include "emulator/recorder/RecorderOptions.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace zd;
using namespace zd::test;

namespace {

SmallDisc demoDisc()
{
    // The escapes are UTF-8; the literal is split before the final e because a hex escape would
    // otherwise take that letter as another digit.
    return { { 200, 130 }, "Zudevadud Demo", "Caf\xC3\xA9 Noir", { "First \"Light\"", "Zweite Stra\xC3\x9F" "e" }, { "Ana", "Bo" } };
}

}

TEST(SessionAtOnceRecorder, BurnsAnImageWithCdTextThatOtherToolsRead)
{
    Recorder recorder;
    auto& host = recorder.host;
    SmallDisc disc = demoDisc();
    // A pause before track 2 inside track 1's audio, an ISRC and a catalog number: the cue
    // sheet's INDEX 00, ISRC and CATALOG lines.
    disc.trackFrames = { 200 };
    disc::DiscPlan layout = makePlan(disc, true);
    disc::PlannedTrack second;
    second.length = disc::Msf::fromFrames(130);
    // 75 frames are one second: track 1 ends at 200 frames (00:02:50), so index 00 of track 2
    // lands at 125 frames, 00:01:50, as the expected cue shows.
    second.pregap = 75;
    second.isrc = "DEZD12600001";
    ASSERT_TRUE(layout.appendTrack(second).ok());
    ASSERT_TRUE(layout.setCatalogNumber("0123456789012").ok());
    layout.addCdTextItem(2, disc::CdTextItem::utf8Text(disc::cdtext::kTitle, 0, disc.titles[1]));
    layout.addCdTextItem(2, disc::CdTextItem::utf8Text(disc::cdtext::kPerformer, 0, disc.artists[1]));
    // Restored to both tracks so disc.audio() covers all 330 frames.
    disc.trackFrames = { 200, 130 };

    auto info = host.discInformation();
    EXPECT_EQ(info[2] & 0x03, 0) << "blank";
    EXPECT_EQ((std::vector<int> { info[17], info[18], info[19], info[21], info[22], info[23] }),
        (std::vector<int> { 97, 26, 66, 79, 59, 74 }));
    // 11484 plus the 150-sector pause gives 11634, matching the lead-in start -11634 that lead-in
    // writes use.
    EXPECT_EQ(host.leadInLength(), 11484);

    auto audio = disc.audio();
    auto answer = burnSessionAtOnce(host, layout, true, audio);
    ASSERT_TRUE(answer.good()) << answer.sense() << " " << host.drive().lastRefusal().value_or(emulator::Refusal {}).why;

    auto image = host.drive().lastRecordedImage();
    ASSERT_TRUE(image.has_value());
    std::string name = image->cue.stem().string();
    // rfind from position 0 can only match at the start, so this is a prefix test on the generated
    // name.
    EXPECT_EQ(name.rfind("Zudevadud 20", 0), 0u) << name;
    EXPECT_EQ(recorder.files(), (std::vector<std::string> { name + ".bin", name + ".cdt", name + ".cue" }))
        << "no temporary files remain";
    EXPECT_EQ(image->tracks, 2);
    EXPECT_EQ(image->sectors, 330);

    auto bin = readFile(image->bin);
    // The pause before LBA 0 is not stored, so the bin holds just the 330 program frames.
    EXPECT_TRUE(bin == std::string(audio.begin(), audio.end())) << "the program area from LBA 0, byte for byte";

    disc::CdTextEncoder encoder(layout);
    ASSERT_TRUE(encoder.encode().ok());
    std::string packs;
    for (auto const& pack : encoder.packs())
        packs.append(reinterpret_cast<char const*>(pack.bytes.data()), pack.bytes.size());
    EXPECT_TRUE(readFile(*image->cdText) == packs) << "the packs as the lead-in carried them, without a header";

    // The two-byte UTF-8 characters appear as single bytes here, and the inner double quotes
    // became single quotes, so each TITLE stays one quoted value.
    EXPECT_EQ(readFile(image->cue), "CATALOG 0123456789012\n"
                                    "PERFORMER \"Caf\xE9 Noir\"\n"
                                    "TITLE \"Zudevadud Demo\"\n"
                                    "CDTEXTFILE \"" + name + ".cdt\"\n"
                                    "FILE \"" + name + ".bin\" BINARY\n"
                                    "  TRACK 01 AUDIO\n"
                                    "    TITLE \"First 'Light'\"\n"
                                    "    PERFORMER \"Ana\"\n"
                                    "    INDEX 01 00:00:00\n"
                                    "  TRACK 02 AUDIO\n"
                                    "    TITLE \"Zweite Stra\xDF" "e\"\n"
                                    "    PERFORMER \"Bo\"\n"
                                    "    ISRC DEZD12600001\n"
                                    "    INDEX 00 00:01:50\n"
                                    "    INDEX 01 00:02:50\n");

    // The drive now holds the closed disc: complete, with a TOC and the audio to read back.
    info = host.discInformation();
    EXPECT_EQ(info[2], 0x0E) << "a complete disc with a complete session";
    EXPECT_EQ(info[6], 2) << "last track";
    std::vector<std::uint8_t> read(330 * 2352);
    auto readBack = host.send(scsi::readAudioCdb(0, 0, 0, 330), {}, read);
    ASSERT_TRUE(readBack.good()) << readBack.sense();
    EXPECT_TRUE(read == audio) << "the reading side plays the burned audio back";
    // 804 bytes hold the 4-byte header plus 100 descriptors of 8 bytes.
    std::vector<std::uint8_t> plan(804);
    ASSERT_TRUE(host.send(scsi::readTocCdb(scsi::TocAddressing::Lba), {}, plan).good());
    // Descriptors follow the 4-byte header at 8-byte steps, so track 2 sits at offset 12 and the
    // lead-out at 20, with bytes 6 and 7 holding the low bytes of the LBA: 0x014A is 330.
    EXPECT_EQ((std::vector<int> { plan[2], plan[3], plan[12 + 6], plan[12 + 7], plan[20 + 6], plan[20 + 7] }),
        (std::vector<int> { 1, 2, 0, 200, 0x01, 0x4A })) << "track 2 at LBA 200, lead-out at 330";

    // Skipping only here keeps all emulator checks above in force without cd-info.
    if (!haveProgram("cd-info"))
        GTEST_SKIP() << "cd-info (libcdio-utils) is not installed";
    auto listing = runCommand("cd-info --no-device-info --no-header --no-cddb --cue-file " + shellQuote(image->cue.string()));
    // cd-info prints MSF with the 150-frame offset: LBA 200 is 350 frames, 00:04:50, and LBA 330
    // is 480 frames, 00:06:30.
    EXPECT_NE(listing.output.find("  1: 00:02:00  000000 audio"), std::string::npos) << listing.output;
    EXPECT_NE(listing.output.find("  2: 00:04:50  000200 audio"), std::string::npos) << listing.output;
    EXPECT_NE(listing.output.find("170: 00:06:30  000330 leadout"), std::string::npos) << listing.output;
    EXPECT_NE(listing.output.find("TITLE: Zudevadud Demo"), std::string::npos) << listing.output;
    EXPECT_NE(listing.output.find("PERFORMER: Caf\xC3\xA9 Noir"), std::string::npos) << listing.output;
    EXPECT_NE(listing.output.find("TITLE: Zweite Stra\xC3\x9F" "e"), std::string::npos) << listing.output;
}
