/*
 * Burns a two-track disc in raw mode for each data block type, with the host's own P-Q encoder
 * making every sector's sub-channel. It then checks the recorded image: the bin, the cue sheet the
 * drive derives from the Q data, a deinterleaved .sub with correct P flags and Q CRCs, the CD-TEXT
 * file when R-W went into the lead-in, and the audio read back. When cd-info is installed, it also
 * checks how that tool parses the cue sheet.
 */
#include "RecorderHost.h"
#include "support/Run.h"


#include <gtest/gtest.h>

using namespace zd;
using namespace zd::test;

namespace {

// CRC-16 of the Q sub-channel, bit by bit (x^16 + x^12 + x^5 + 1, initial 0), independent of
// the table-driven one the encoders use.
std::uint16_t crcBitwise(std::uint8_t const* bytes, int length)
{
    // Processes bits MSB first: each byte is XORed into the high half, and for each bit the top
    // bit decides whether 0x1021 is XORed in after the shift.
    std::uint16_t crc = 0;
    for (int i = 0; i < length; ++i) {
        crc ^= static_cast<std::uint16_t>(bytes[i] << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

// Packed BCD to an int; for example, 0x59 gives 5×10 + 9 = 59.
int bcd(std::uint8_t byte) { return (byte >> 4) * 10 + (byte & 0x0F); }

// Type 1 gets 16-byte P-Q blocks and the other types 96-byte P-W blocks, following the choice in
// RawJob::prepare.
struct RawCase {
    int dataBlockType;
    bool cdText; // R-W in the lead-in (96-byte blocks only)
};

}

class RawModeRecorder : public ::testing::TestWithParam<RawCase> { };

TEST_P(RawModeRecorder, BurnsAnImageWithItsSubChannel)
{
    RawCase const c = GetParam();
    Recorder recorder;
    auto& host = recorder.host;
    auto& drive = recorder.drive;

    // The raw-mode driver's preparation: speed, disc information, write parameters, cue sheet
    // for its own sub-channel encoder.
    SmallDisc disc { { 200, 130 }, "Raw", "Zudevadud", { "One", "Two" }, { "A", "B" } };
    auto audio = disc.audio();
    ASSERT_TRUE(host.setSpeed(0xFFFF).good());
    RawJob job;
    ASSERT_TRUE(job.prepare(host, disc.trackFrames, c.dataBlockType).good());
    ASSERT_TRUE(host.sendOpc().good());
    auto& encoder = job.encoder;
    disc::DiscPlan plan = makePlan(disc, true);
    disc::CdTextEncoder cdText(plan);
    ASSERT_TRUE(cdText.encode().ok());

    // Lead-in and first pause, program area, lead-out: every sector with its sub-channel.
    ASSERT_EQ(job.firstLba(), -11634);
    // 11484 lead-in sectors plus the 150-sector pause make 11634 sectors ending at LBA -1; with
    // cdText, the lead-in sectors also carry the R-W blocks.
    auto answer = job.writeLeadIn(host, c.cdText ? &cdText.subChannelBlocks() : nullptr);
    ASSERT_TRUE(answer.good()) << answer.sense() << " " << drive->lastRefusal().value_or(emulator::Refusal {}).why;
    ASSERT_TRUE(writeRawSectors(host, encoder, 0, 330, audio).good()) << drive->lastRefusal().value_or(emulator::Refusal {}).why;
    // Empty audio means silence: 6750 lead-out sectors follow the 330 program sectors.
    answer = writeRawSectors(host, encoder, 330, 6750, {});
    ASSERT_TRUE(answer.good()) << answer.sense() << " " << drive->lastRefusal().value_or(emulator::Refusal {}).why;
    ASSERT_TRUE(host.synchronizeCache().good());

    auto image = drive->lastRecordedImage();
    ASSERT_TRUE(image.has_value());
    ASSERT_TRUE(image->subChannel.has_value());
    EXPECT_EQ(image->cdText.has_value(), c.cdText);
    std::string name = image->cue.stem().string();
    auto bin = readFile(image->bin);
    EXPECT_TRUE(bin == std::string(audio.begin(), audio.end()));

    // The cue sheet from the Q data: track 2's pause lies in the last two seconds of track 1.
    std::string texts = c.cdText ? "PERFORMER \"Zudevadud\"\nTITLE \"Raw\"\nCDTEXTFILE \"" + name + ".cdt\"\n" : "";
    std::string trackOne = c.cdText ? "    TITLE \"One\"\n    PERFORMER \"A\"\n" : "";
    std::string trackTwo = c.cdText ? "    TITLE \"Two\"\n    PERFORMER \"B\"\n" : "";
    // Track 2's INDEX 00 is at frame 50 and its INDEX 01 at 2×75 + 50 = 200, so its 150-frame
    // pause is taken from track 1's 200 frames.
    EXPECT_EQ(readFile(image->cue), texts + "FILE \"" + name + ".bin\" BINARY\n  TRACK 01 AUDIO\n" + trackOne
            + "    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n" + trackTwo + "    INDEX 00 00:00:50\n    INDEX 01 00:02:50\n");

    // NAME.sub: 96 bytes a sector, deinterleaved, the Q data as the disc carries it.
    auto sub = readFile(*image->subChannel);
    // Only the 330 program sectors are stored in the .sub, 96 bytes each, whatever block size was
    // written.
    ASSERT_EQ(sub.size(), 330u * 96u);
    for (int lba = 0; lba < 330; ++lba) {
        auto const* s = reinterpret_cast<std::uint8_t const*>(sub.data()) + lba * 96;
        // Q is the second 12-byte group of the deinterleaved 96 bytes.
        auto const* q = s + 12;
        SCOPED_TRACE(lba);
        // The CRC covers Q bytes 0 to 9 and is stored complemented, big-endian, in bytes 10 and
        // 11.
        std::uint16_t crc = static_cast<std::uint16_t>(~crcBitwise(q, 10));
        ASSERT_EQ((q[10] << 8) | q[11], crc) << "Q CRC, stored inverted";
        ASSERT_EQ(q[0], 0x01) << "audio, ADR 1";
        // Track 1 runs from 0 to 49. Track 2's pause (index 0) runs from 50 to 199, counting down
        // to its start at 200, then index 1 counts up. For example, LBA 120 gives track 2, index
        // 0, relative 80.
        int track = lba < 50 ? 1 : 2;
        int index = lba >= 50 && lba < 200 ? 0 : 1;
        int relative = lba < 50 ? lba : lba < 200 ? 200 - lba : lba - 200;
        disc::Msf absolute = disc::Msf::fromLba(lba);
        // The relative time is folded into frames (minutes×4500 + seconds×75 + frames), and bytes
        // 7 to 9 are compared with the absolute MSF.
        ASSERT_EQ((std::vector<int> { bcd(q[1]), bcd(q[2]), bcd(q[3]) * 4500 + bcd(q[4]) * 75 + bcd(q[5]), bcd(q[7]), bcd(q[8]), bcd(q[9]) }),
            (std::vector<int> { track, index, relative, absolute.minute, absolute.second, absolute.frame }));
        // Within a sector, the 12 P bytes must all be 0 or all be 0xFF.
        ASSERT_TRUE(std::all_of(s, s + 12, [&](std::uint8_t b) { return b == s[0] && (b == 0 || b == 0xFF); })) << "P";
        ASSERT_TRUE(std::all_of(s + 24, s + 96, [](std::uint8_t b) { return b == 0; })) << "no R-W in the program area";
    }
    EXPECT_EQ(static_cast<std::uint8_t>(sub[0]), 0xFF) << "P is set where track 1 begins";
    EXPECT_EQ(static_cast<std::uint8_t>(sub[96]), 0x00);

    if (c.cdText) {
        std::string packs;
        for (auto const& pack : cdText.packs())
            packs.append(reinterpret_cast<char const*>(pack.bytes.data()), pack.bytes.size());
        // The .cdt file must equal the encoder's packs joined in order.
        EXPECT_TRUE(readFile(*image->cdText) == packs);
    }

    std::vector<std::uint8_t> read(330 * 2352);
    // Reading the program area back returns the written audio.
    ASSERT_TRUE(host.send(scsi::readAudioCdb(0, 0, 0, 330), {}, read).good());
    EXPECT_TRUE(read == audio);

    // The outside check is skipped, not failed, when the tool is absent.
    if (!haveProgram("cd-info"))
        GTEST_SKIP() << "cd-info (libcdio-utils) is not installed";
    auto listing = runCommand("cd-info --no-device-info --no-header --no-cddb --cue-file " + shellQuote(image->cue.string()));
    // cd-info must list track 2 at LBA 200 and the lead-out at 330.
    EXPECT_NE(listing.output.find("  2: 00:04:50  000200 audio"), std::string::npos) << listing.output;
    EXPECT_NE(listing.output.find("170: 00:06:30  000330 leadout"), std::string::npos) << listing.output;
    EXPECT_EQ(listing.output.find("TITLE: Two") != std::string::npos, c.cdText) << listing.output;
}

// Type 1 without CD-TEXT, type 3 with it, type 2 without; each case is named by its block type.
INSTANTIATE_TEST_SUITE_P(DataBlockTypes, RawModeRecorder, ::testing::Values(RawCase { 1, false }, RawCase { 3, true }, RawCase { 2, false }),
    [](auto const& test) { return "Type" + std::to_string(test.param.dataBlockType); });
