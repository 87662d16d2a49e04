// The raw-mode driver: the sub-channel format it settles on, every sector from the first lead-in
// sector to the last lead-out sector with its Q data read back by the independent Q decoder, the
// CD-TEXT in the lead-in's R-W bits, progress, and the message of each failing step.
#include "disc/cdtext/CdTextDecoder.h"
#include "burn/driver/RawDriver.h"
#include "burn/driver/ScriptedRecorder.h"
#include "disc/subchannel/QDecoder.h"
#include "core/strings/Language.h"
#include "emulator/FaultPlan.h"

#include <gtest/gtest.h>

#include <map>

using namespace zd;
using namespace zd::test;

namespace {

// WRITE(10) opcode from MMC. Every sector the raw driver sends goes through it, lead-in and
// lead-out included, so the tests count and filter commands by it.
constexpr std::uint8_t kWrite10 = 0x2A;

// The recorder holds its driver through the base interface. The reference dynamic_cast throws
// std::bad_cast for any other driver kind, so this is only used on recorders built as Raw.
burn::RawDriver& raw(ScriptedRecorder& recorder) { return dynamic_cast<burn::RawDriver&>(*recorder.driver); }

// Audio byte of the test pattern at an address and offset. The uint8_t cast wraps the sum: lba 1,
// offset 2 gives 31 + 14 + 1 = 46. Neighbouring sectors differ, so RawSectorCheck can tell a
// sector written at the wrong address.
std::uint8_t patternByte(int lba, int offset) { return static_cast<std::uint8_t>(lba * 31 + offset * 7 + 1); }

// Builds frames of 2352 audio bytes starting at firstLba, each filled by patternByte with its own
// address. This is exactly what RawSectorCheck expects inside the program area.
std::vector<std::uint8_t> pattern(int firstLba, int frames)
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(frames) * 2352);
    for (int f = 0; f < frames; ++f) {
        for (int i = 0; i < 2352; ++i)
            bytes[static_cast<std::size_t>(f) * 2352 + static_cast<std::size_t>(i)] = patternByte(firstLba + f, i);
    }
    return bytes;
}

// Reads every raw block the recorder receives: addresses must follow each other, every Q CRC
// must check, and the audio must be silence outside the program area and the pattern inside.
struct RawSectorCheck {
    // programSectors is the program-area length counted from address 0. leadInSectors is counted
    // from the first address written: with a 150-sector lead-in starting at -300, sectors -300 to
    // -151 are lead-in and -150 to -1 are pre-gap.
    RawSectorCheck(int bytesPerBlock, int programSectors, int leadInSectors)
        : blockSize(bytesPerBlock)
        , programEnd(programSectors)
        , leadInLength(leadInSectors)
    {
    }

    // Bytes per block as sent: 2352 of audio plus 16 bytes of P-Q or 96 bytes of P-W sub-channel.
    int blockSize { 0 };
    int programEnd { 0 };
    // Empty until the first WRITE(10) arrives; that address becomes the reference for telling
    // lead-in sectors apart.
    std::optional<int> firstAddress;
    // After each command, holds the address one past its last sector, so at the end it is where
    // writing stopped.
    int nextAddress { 0 };
    // Counts commands that do not start at nextAddress or whose data length is not sectors times
    // blockSize.
    int gaps { 0 };
    int badCrc { 0 };
    int badAudio { 0 };
    // Counts mode-1 Q frames outside the lead-in whose absolute time is not the MSF of the
    // sector's own address.
    int badTime { 0 };
    std::map<int, int> sectorsOfTrack; // Q track number (0 lead-in, 0xAA lead-out) to sectors
    std::vector<std::uint8_t> leadInRw;  // R-W symbols of the lead-in proper
    int rwOutsideLeadIn { 0 };
    int leadInLength { 0 };

    // Called for each WRITE(10) with its CDB and data. Faults are only accumulated in counters
    // rather than failing at once, so a test can assert all of them after the whole burn.
    void operator()(scsi::Cdb const& cdb, std::span<std::uint8_t const> data)
    {
        // LBA is CDB bytes 2-5, big-endian. The cast to int32_t gives back negative lead-in
        // addresses such as -11634.
        int lba = static_cast<std::int32_t>(cdb.bigEndian(2, 4));
        int sectors = static_cast<int>(cdb.bigEndian(7, 2));
        if (!firstAddress) {
            firstAddress = lba;
            nextAddress = lba;
        }
        // A gap is only counted. The blocks are still checked, and nextAddress is resynchronised
        // below.
        if (lba != nextAddress || data.size() != static_cast<std::size_t>(sectors * blockSize))
            ++gaps;
        for (int s = 0; s < sectors; ++s) {
            int address = lba + s;
            auto block = data.subspan(static_cast<std::size_t>(s * blockSize), static_cast<std::size_t>(blockSize));
            // Negative addresses (lead-in and pre-gap) and addresses at or past programEnd
            // (lead-out) must hold all-zero audio.
            bool program = address >= 0 && address < programEnd;
            for (int i = 0; i < 2352; ++i) {
                // The loop stops at the first differing byte, so badAudio counts sectors, not
                // bytes.
                if (block[static_cast<std::size_t>(i)] != (program ? patternByte(address, i) : 0)) {
                    ++badAudio;
                    break;
                }
            }
            // Sub-channel follows the 2352 audio bytes: 16 bytes in the P-Q format, 96 in P-W.
            auto subChannel = block.subspan(2352);
            auto q = disc::decodeQ(subChannel);
            if (!q || !q->crcValid) {
                ++badCrc;
                // A sector whose Q does not decode or fails its CRC is neither counted per track
                // nor time-checked.
                continue;
            }
            ++sectorsOfTrack[q->track];
            // Lead-in Q (track 0) is skipped here; only mode-1 Q elsewhere must carry the sector's
            // absolute time.
            if (q->adr == 1 && q->track != 0 && q->absolute != disc::Msf::fromLba(address))
                ++badTime;
            // R-W exists only in the 96-byte format. The low six bits of each byte are the R-W
            // symbol; the top two are P and Q.
            if (subChannel.size() == 96) {
                // Position relative to the first sector written. In the whole-burn test, address
                // -200 is 100 sectors in and so still lead-in.
                bool inLeadIn = address - *firstAddress < leadInLength;
                for (auto symbol : subChannel) {
                    if (inLeadIn)
                        leadInRw.push_back(symbol & 0x3F);
                    else if (symbol & 0x3F)
                        ++rwOutsideLeadIn;
                }
            }
        }
        // Set even after a gap, so one misplaced command is counted once, not again for every
        // command after it.
        nextAddress = lba + sectors;
    }
};

}

// Type 1 gives 2368-byte blocks with P-Q sub-channel; types 2 and 3 give 2448 bytes with 96 of
// P-W. Without CD-TEXT the driver tries 1, 3, 2; with CD-TEXT it tries 3, 2, 1, falling back to
// P-Q only when no P-W type is taken.
TEST(RawDriver, SubChannelFormatFromTheBlockTypesTheRecorderTakes)
{
    struct Case {
        std::set<int> accepted;
        bool cdText;
        std::vector<int> tried;
        int blockSize; // 0: refused
    };
    Case const cases[] = {
        { { 1, 2, 3 }, false, { 1 }, 2368 },
        { { 2, 3 }, false, { 1, 3 }, 2448 }, // type 1 refused, 3 accepted
        { { 2 }, false, { 1, 3, 2 }, 2448 },
        { {}, false, { 1, 3, 2 }, 0 },
        { { 1, 2, 3 }, true, { 3 }, 2448 }, // CD-TEXT needs the R-W bits
        { { 1 }, true, { 3, 2, 1 }, 2368 },
    };
    for (auto const& c : cases) {
        ScriptedRecorder recorder(scsi::RecorderDriverKind::Raw);
        recorder.setTracks({ 1000 });
        recorder.acceptedBlockTypes = c.accepted;
        recorder.plan.writeCdText = c.cdText;
        Burn burn;
        bool prepared = recorder.prepare(burn.events, burn.error, burn.cancel);
        std::vector<int> tried;
        // 0x55 is MODE SELECT(10). Its data starts with an 8-byte header, so page 5 begins at
        // offset 8: byte 2 holds the write type, byte 4 the data block type.
        for (auto const& select : recorder.withOpcode(0x55)) {
            tried.push_back(select.data.at(8 + 4));
            // 0x23 is write type 3 (raw) with bit 0x20 kept; a test write adds 0x10.
            EXPECT_EQ(select.data.at(8 + 2), 0x23) << "write type 3, LS_V kept";
            EXPECT_EQ(select.data.at(8 + 3), 0x00);
        }
        EXPECT_EQ(tried, c.tried);
        if (c.blockSize == 0) {
            EXPECT_FALSE(prepared);
            // When every block type is refused, prepare fails with this text.
            EXPECT_EQ(burn.error, core::langString(core::StringId::WriteParametersFailed));
            continue;
        }
        ASSERT_TRUE(prepared) << burn.error;
        EXPECT_EQ(raw(recorder).blockSize(), c.blockSize);
        EXPECT_EQ(raw(recorder).subChannelFormat(), c.blockSize == 2448 ? disc::SubChannelFormat::Pw96 : disc::SubChannelFormat::Pq16);
        // The warning is logged only when CD-TEXT is asked for but the recorder takes only the P-Q
        // format.
        bool warned = !burn.events.withPrefix("log! The recorder takes only 16 bytes").empty();
        EXPECT_EQ(warned, c.cdText && c.blockSize == 2368) << "CD-TEXT that cannot be written is said";
        // 0x54 is SEND OPC INFORMATION, sent once in a real write.
        EXPECT_EQ(recorder.withOpcode(0x54).size(), 1u) << "SEND OPC after the write parameters";
    }
}

// 97:26:66 is frame (97×60+26)×75+66 = 438516. The lead-in therefore runs 450000 − 438516 = 11484
// frames up to 100:00:00, and the 150-frame pre-gap follows it.
TEST(RawDriver, LeadInOfADiscStartingAt97_26_66)
{
    ScriptedRecorder recorder(scsi::RecorderDriverKind::Raw);
    recorder.setTracks({ 1000 });
    recorder.plan.simulate = true;
    recorder.keepWriteData = false;
    RawSectorCheck check(2368, 1000, 11484);
    // std::ref makes the recorder call this very object rather than a copy, so the counters read
    // after start are filled.
    recorder.onWrite = std::ref(check);
    Burn burn;
    ASSERT_TRUE(recorder.prepare(burn.events, burn.error, burn.cancel)) << burn.error;
    EXPECT_EQ(recorder.prepared->leadInLength, 11484);
    EXPECT_EQ(recorder.prepared->leadOutLength, 6750);
    // In a simulated write, page byte 2 carries the test-write bit: 0x33 = 0x23 | 0x10.
    EXPECT_TRUE(recorder.withOpcode(0x54).empty()) << "no SEND OPC INFORMATION in a test write";
    EXPECT_EQ(recorder.withOpcode(0x55).at(0).data.at(8 + 2), 0x33) << "Test Write";
    ASSERT_TRUE(recorder.start(burn.events, burn.error, burn.cancel)) << burn.error;

    // start writes lead-in plus first pre-gap: 11484 + 150 = 11634 frames from LBA -11634,
    // stopping just before address 0.
    auto writes = recorder.withOpcode(kWrite10);
    ASSERT_EQ(writes.size(), 466u) << "11634 frames: 465 writes of 25 and one of 9";
    EXPECT_EQ(writes.front().lba(), -11634);
    EXPECT_EQ(writes.back().lba(), -9);
    EXPECT_EQ(writes.back().sectors(), 9);
    EXPECT_EQ(check.nextAddress, 0);
    EXPECT_EQ(check.gaps, 0);
    EXPECT_EQ(check.badCrc, 0);
    EXPECT_EQ(check.badAudio, 0);
    // Q track 0 marks the lead-in; the 150 pre-gap sectors already carry track 1.
    EXPECT_EQ(check.sectorsOfTrack[0], 11484);
    EXPECT_EQ(check.sectorsOfTrack[1], 150) << "the first pre-gap belongs to track 1";

    // Progress events read "lead-in done/total": two before the writes, one per write, and a
    // closing 1000/1. The total 11779 is 11634 plus 11634 / 80, which is 145 in integer division.
    auto progress = burn.events.withPrefix("lead-in");
    ASSERT_EQ(progress.size(), 2u + 466u + 1u);
    EXPECT_EQ(progress[0], "lead-in 100/15");
    EXPECT_EQ(progress[1], "lead-in 80/10");
    EXPECT_EQ(progress[2], "lead-in 170000/11779") << "(11634 / 80) x 1000 + 25000 over 11634 + 11634 / 80";
    // After the last write, done equals 1000 × total.
    EXPECT_EQ(progress[467], "lead-in 11779000/11779");
    EXPECT_EQ(progress.back(), "lead-in 1000/1");
}

// Lead-in start 99:58:00 is frame 449850, leaving 150 frames of lead-in; with the pre-gap, writing
// starts at -300. Tracks of 400 and 300 frames make 700 program sectors. The lead-out is 6750
// frames because the start is past 80:00:00.
TEST(RawDriver, EverySectorOfAWholeBurnInBothFormats)
{
    for (int blockType : { 1, 3 }) {
        ScriptedRecorder recorder(scsi::RecorderDriverKind::Raw);
        recorder.setLeadInStart({ 99, 58, 0 }); // a lead-in of 150 sectors keeps the test small
        recorder.setTracks({ 400, 300 });
        recorder.acceptedBlockTypes = { blockType };
        recorder.keepWriteData = false;
        RawSectorCheck check(blockType == 1 ? 2368 : 2448, 700, 150);
        recorder.onWrite = std::ref(check);
        Burn burn;
        ASSERT_TRUE(prepareAndStart(recorder, burn))
            << burn.error;
        // The program area goes in 25-frame commands, each at the address the driver expects next.
        // 700 is a multiple of 25, so no short write occurs.
        for (int lba = 0; lba < 700; lba += 25) {
            auto audio = pattern(lba, 25);
            ASSERT_TRUE(recorder.driver->writeSectors(lba, audio.data(), audio.size(), burn.cancel)) << lba;
        }
        // finish writes the lead-out from this address on.
        recorder.leadOutStart = 700;
        // Clears earlier events so that only the progress of finish is counted below.
        burn.events.calls.clear();
        ASSERT_TRUE(recorder.finish(burn.events, burn.error, burn.cancel)) << burn.error;

        EXPECT_EQ(*check.firstAddress, -300) << blockType;
        EXPECT_EQ(check.nextAddress, 700 + 6750);
        EXPECT_EQ(check.gaps, 0);
        EXPECT_EQ(check.badCrc, 0);
        EXPECT_EQ(check.badAudio, 0);
        EXPECT_EQ(check.badTime, 0);
        EXPECT_EQ(check.sectorsOfTrack[0], 150);
        // Track 1's pre-gap plus both tracks: 150 + 700 sectors whose Q names track 1 or 2.
        EXPECT_EQ(check.sectorsOfTrack[1] + check.sectorsOfTrack[2], 150 + 700);
        EXPECT_EQ(check.sectorsOfTrack[0xAA], 6750);
        EXPECT_EQ(check.rwOutsideLeadIn, 0);

        // 6750 lead-out frames make 270 writes of 25, each followed by one progress event, then a
        // closing 1000/1.
        auto closing = burn.events.withPrefix("closing");
        ASSERT_EQ(closing.size(), 270u + 1u);
        EXPECT_EQ(closing.front(), "closing 25000/6900");
        EXPECT_EQ(closing[269], "closing 6750000/6900");
        EXPECT_EQ(closing.back(), "closing 1000/1");
        EXPECT_EQ(burn.events.withPrefix("flush").size(), 1u);
        auto tail = recorder.opcodes();
        // The last three commands are SYNCHRONIZE CACHE, TEST UNIT READY and START STOP UNIT.
        EXPECT_EQ(std::vector<int>(tail.end() - 3, tail.end()), (std::vector<int> { 0x35, 0x00, 0x1B }));
    }
}

TEST(RawDriver, CdTextInTheLeadInsRwBits)
{
    ScriptedRecorder recorder(scsi::RecorderDriverKind::Raw);
    recorder.setLeadInStart({ 99, 58, 0 });
    recorder.plan.tracks = { { 400, 150, "Caf\u00E9 Noir", "Zo\u00EB" }, { 300, 150, "\u201CEncore\u201D", "Ensemble \u0160tefan" } };
    recorder.plan.albumTitle = "Album";
    recorder.plan.albumArtist = "Artist";
    recorder.plan.writeCdText = true;
    recorder.keepWriteData = false;
    // CD-TEXT needs the R-W bits, so the 2448-byte P-W block is expected.
    RawSectorCheck check(2448, 700, 150);
    recorder.onWrite = std::ref(check);
    Burn burn;
    ASSERT_TRUE(prepareAndStart(recorder, burn))
        << burn.error;
    EXPECT_EQ(check.badCrc, 0) << "R-W beside Q leaves the CRC intact";
    EXPECT_EQ(check.rwOutsideLeadIn, 0) << "the pre-gap carries no CD-TEXT";
    // Each of the 150 lead-in sectors gives all 96 sub-channel bytes, reduced to their six R-W
    // bits.
    ASSERT_EQ(check.leadInRw.size(), 150u * 96);
    // The R-W stream is read back into packs by the disc-side decoder, which is separate from the
    // writer.
    auto content = disc::readCdTextPacks(disc::firstPass(disc::packsFromRwBlocks(check.leadInRw)));
    EXPECT_EQ(content.badCrcPacks, 0);
    auto const* block = content.block(0);
    ASSERT_NE(block, nullptr);
    // Pack type 0x80 is the title and 0x81 the performer. Index 0 is the album; 1 and 2 are the
    // tracks.
    EXPECT_EQ(block->text(0x80, 0), "Album");
    EXPECT_EQ(block->text(0x81, 0), "Artist");
    // é and ë exist in Latin-1 and stay single bytes. The curly quotes and Š have no Latin-1 form
    // and become " and S.
    EXPECT_EQ(block->text(0x80, 1), "Caf\xE9 Noir");
    EXPECT_EQ(block->text(0x81, 1), "Zo\xEB");
    EXPECT_EQ(block->text(0x80, 2), "\"Encore\"");
    EXPECT_EQ(block->text(0x81, 2), "Ensemble Stefan");
}

// An all-zero start is below 80:00:00, so the lead-in is 4500 frames. The start is then reported
// as 450000 − 4500 = 445500, which is 99:00:00.
TEST(RawDriver, ADiscWithoutLeadInStartGetsALeadInThatEndsAtThePregap)
{
    ScriptedRecorder recorder(scsi::RecorderDriverKind::Raw);
    recorder.setLeadInStart({ 0, 0, 0 });
    recorder.setTracks({ 1000 });
    recorder.keepWriteData = false;
    RawSectorCheck check(2368, 1000, 4500);
    recorder.onWrite = std::ref(check);
    Burn burn;
    ASSERT_TRUE(prepareAndStart(recorder, burn))
        << burn.error;
    EXPECT_EQ(recorder.prepared->leadInStart, (disc::Msf { 99, 0, 0 })) << "100:00:00 less the 4500 frames of lead-in";
    // Lead-in then pre-gap: −4500 − 150.
    EXPECT_EQ(*check.firstAddress, -4650);
    EXPECT_EQ(check.nextAddress, 0);
    EXPECT_EQ(check.badCrc, 0);
    auto audio = pattern(0, 25);
    EXPECT_TRUE(recorder.driver->writeSectors(0, audio.data(), audio.size(), burn.cancel)) << "the program area follows";
}

// After start the driver expects address 0; a write at 25 would skip 25 sectors.
TEST(RawDriver, WritesOutOfOrderAreRefused)
{
    ScriptedRecorder recorder(scsi::RecorderDriverKind::Raw);
    recorder.setLeadInStart({ 99, 58, 0 });
    recorder.setTracks({ 1000 });
    Burn burn;
    ASSERT_TRUE(prepareAndStart(recorder, burn));
    auto audio = pattern(25, 25);
    auto before = recorder.withOpcode(kWrite10).size();
    EXPECT_FALSE(recorder.driver->writeSectors(25, audio.data(), audio.size(), burn.cancel));
    EXPECT_EQ(recorder.withOpcode(kWrite10).size(), before) << "nothing reaches the recorder";
    // Instead of sending, the driver logs the asked and the expected address.
    EXPECT_EQ(burn.events.withPrefix("log Sub-channel asked for address 25, the next one is 0").size(), 1u);
}

// Each case plants one fault, then runs prepare, start, a 400-frame program write and finish in
// order, stopping at the first failure. step records the phase that failed.
TEST(RawDriver, EachFailingStepGivesItsMessage)
{
    struct Case {
        char const* what;
        std::optional<emulator::Fault> fault;
        std::vector<int> frames;
        char const* failingStep; // "prepare", "start" or "finish"
        std::string error;
    };
    // Sense 03/0C/00: medium error, write error.
    scsi::SenseData const medium = scsi::SenseData::make(3, 0x0C, 0x00);
    // checkCondition names the opcode and which occurrence of it fails. 0xBB is SET CD SPEED and
    // 0x51 READ DISC INFORMATION. The 2nd WRITE(10) lies in the lead-in. The 30th comes after 12
    // lead-in and pre-gap writes and 16 program writes, so it lies in the lead-out.
    Case const cases[] = {
        { "speed refused", emulator::Fault::checkCondition(0xBB, 1, scsi::SenseData::make(5, 0x24, 0)), { 400 }, "prepare", core::langString(core::StringId::SpeedSelectionFailed) },
        { "no disc information", emulator::Fault::checkCondition(0x51, 1, scsi::SenseData::make(2, 0x3A, 0)), { 400 }, "prepare", core::langString(core::StringId::SessionInfoFailed) },
        { "no raw cue sheet: second pause not shorter than the first track", std::nullopt, { 100, 200 }, "prepare", core::langString(core::StringId::CueSheetCreationFailed) },
        { "lead-in write refused", emulator::Fault::checkCondition(kWrite10, 2, medium), { 400 }, "start", core::langString(core::StringId::LeadInWriteFailed) },
        { "lead-out write refused", emulator::Fault::checkCondition(kWrite10, 30, medium), { 400 }, "finish", core::langString(core::StringId::LeadOutWriteFailed) },
    };
    for (auto const& c : cases) {
        ScriptedRecorder recorder(scsi::RecorderDriverKind::Raw);
        recorder.setLeadInStart({ 99, 58, 0 });
        recorder.setTracks(c.frames);
        if (c.fault)
            recorder.planFault(*c.fault);
        Burn burn;
        std::string step = "prepare";
        bool ok = recorder.prepare(burn.events, burn.error, burn.cancel);
        if (ok) {
            step = "start";
            ok = recorder.start(burn.events, burn.error, burn.cancel);
        }
        if (ok) {
            // 300 frames of lead-in and pre-gap were 12 writes; the program area takes 16 more.
            auto audio = pattern(0, 400);
            ASSERT_TRUE(recorder.driver->writeSectors(0, audio.data(), audio.size(), burn.cancel)) << c.what;
            recorder.leadOutStart = 400;
            step = "finish";
            ok = recorder.finish(burn.events, burn.error, burn.cancel);
        }
        EXPECT_FALSE(ok) << c.what;
        EXPECT_EQ(step, c.failingStep) << c.what;
        EXPECT_EQ(burn.error, c.error) << c.what;
    }
}
