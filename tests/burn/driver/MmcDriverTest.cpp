// The session-at-once driver: the command sequence of a whole burn, byte by byte, its CD-TEXT
// lead-in, and the message of every step that can fail.
#include "disc/cdtext/CdTextDecoder.h"
#include "disc/cdtext/CdTextRw.h"
#include "burn/driver/ScriptedRecorder.h"
#include "core/strings/Language.h"
#include "emulator/FaultPlan.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace zd;
using namespace zd::test;
using namespace std::chrono_literals;

namespace {

// The WRITE(10) opcode.
constexpr std::uint8_t kWrite10 = 0x2A;

std::vector<std::uint8_t> pattern(int frames)
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(frames) * 2352);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 2352);
    return bytes;
}

// The commands from the first to the last of `opcode`, to see how a step's writes lie.
std::vector<SentCommand> writesBetween(ScriptedRecorder const& recorder, int firstLba, int endLba)
{
    std::vector<SentCommand> found;
    for (auto const& command : recorder.withOpcode(kWrite10)) {
        if (command.lba() >= firstLba && command.lba() < endLba)
            found.push_back(command);
    }
    return found;
}

}

TEST(MmcDriver, WholeBurnCommandByCommand)
{
    ScriptedRecorder recorder;
    // The cue sheet shows LBA n as MSF n+150: track 2 at LBA 1000 is 1150 frames, 00:15:25, and
    // the lead-out at LBA 3000 is 3150 frames, 00:42:00.
    recorder.setTracks({ 1000, 2000 });
    recorder.plan.speed = burn::BurnSpeed::X8;
    recorder.plan.burnProof = true;
    Burn burn;
    ASSERT_TRUE(prepareAndStart(recorder, burn)) << burn.error;
    auto audio = pattern(25);
    ASSERT_TRUE(recorder.driver->writeSectors(0, audio.data(), audio.size(), burn.cancel));
    recorder.leadOutStart = 3000;
    ASSERT_TRUE(recorder.finish(burn.events, burn.error, burn.cancel)) << burn.error;

    // SET CD SPEED, READ DISC INFORMATION, MODE SENSE, MODE SELECT, SEND OPC INFORMATION, READ
    // TRACK INFORMATION, SEND CUE SHEET; after the writes come TEST UNIT READY, SYNCHRONIZE CACHE
    // and START STOP UNIT.
    std::vector<int> expected { 0xBB, 0x51, 0x5A, 0x55, 0x54, 0x52, 0x5D };
    // 15 pre-gap writes of 10 sectors make the 150-sector pre-gap, and one write carries the
    // audio.
    expected.insert(expected.end(), 15 + 1, kWrite10);
    expected.insert(expected.end(), { 0x00, 0x35, 0x1B });
    EXPECT_EQ(recorder.opcodes(), expected);

    EXPECT_EQ(recorder.withOpcode(0xBB).at(0).cdb, (scsi::Cdb { 0xBB, 0, 0xFF, 0xFF, 0x05, 0x88, 0, 0, 0, 0, 0, 0 })) << "BurnSpeed 3 is 8 x 177 kB/s";
    EXPECT_EQ(recorder.withOpcode(0x5A).at(0).cdb, (scsi::Cdb { 0x5A, 0, 0x05, 0, 0, 0, 0, 0, 56 + 108, 0 }));

    // Page 5 goes back with the header as read (lengths and block descriptor cleared) and the
    // session-at-once fields: PS off, BUFE and write type 2, no multi-session, block type 0.
    auto select = recorder.withOpcode(0x55).at(0);
    std::vector<std::uint8_t> parameters { 0, 0, 0x12, 0x34, 0, 0, 0, 0 };
    auto page = ScriptedRecorder::defaultWriteParameters();
    page[0] = 0x05;
    page[2] = 0x62;
    page[3] = 0x04;
    page[4] = 0x00;
    page[8] = 0x00;
    parameters.insert(parameters.end(), page.begin(), page.end());
    // 0x10 is the PF bit; the list length of 60 is the 8-byte header plus the page as returned.
    EXPECT_EQ(select.cdb, (scsi::Cdb { 0x55, 0x10, 0, 0, 0, 0, 0, 0, 60, 0 }));
    EXPECT_EQ(select.data, parameters);

    // Bit 0 of byte 1 asks the recorder to calibrate; a simulation sends no such command.
    EXPECT_EQ(recorder.withOpcode(0x54).at(0).cdb, (scsi::Cdb { 0x54, 0x01, 0, 0, 0, 0, 0, 0, 0, 0 }));
    // Byte 1 = 1 addresses by track number, and track 0xFF asks for the track about to be written.
    EXPECT_EQ(recorder.withOpcode(0x52).at(0).cdb, (scsi::Cdb { 0x52, 0x01, 0, 0, 0, 0xFF, 0, 0, 16, 0 }));

    auto cue = recorder.withOpcode(0x5D).at(0);
    // 40 bytes are five 8-byte cue entries.
    EXPECT_EQ(cue.cdb, (scsi::Cdb { 0x5D, 0, 0, 0, 0, 0, 0, 0, 40, 0 }));
    EXPECT_EQ(cue.data, (std::vector<std::uint8_t> {
                            0x01, 0x00, 0x00, 0x01, 0, 0, 0, 0,   // lead-in, made by the recorder
                            0x01, 0x01, 0x00, 0x00, 0, 0, 0, 0,   // track 1 pause at 00:00:00
                            0x01, 0x01, 0x01, 0x00, 0, 0, 2, 0,   // track 1 at 00:02:00
                            0x01, 0x02, 0x01, 0x00, 0, 0, 15, 25, // track 2 at 00:15:25
                            0x01, 0xAA, 0x01, 0x01, 0, 0, 42, 0,  // lead-out at 00:42:00
                        }));

    // The pre-gap runs from LBA -150 to 0, each write 10 zero sectors of 23520 bytes.
    auto pregap = writesBetween(recorder, -150, 0);
    ASSERT_EQ(pregap.size(), 15u);
    for (std::size_t i = 0; i < pregap.size(); ++i) {
        EXPECT_EQ(pregap[i].lba(), -150 + static_cast<int>(i) * 10);
        EXPECT_EQ(pregap[i].sectors(), 10);
        EXPECT_EQ(pregap[i].data, std::vector<std::uint8_t>(23520, 0));
    }
    auto program = writesBetween(recorder, 0, 3000);
    ASSERT_EQ(program.size(), 1u);
    EXPECT_EQ(program[0].cdb, (scsi::Cdb { 0x2A, 0, 0, 0, 0, 0, 0, 0, 25, 0 }));
    EXPECT_EQ(program[0].data, audio);

    EXPECT_EQ(recorder.withOpcode(0x35).at(0).cdb, (scsi::Cdb { 0x35, 0, 0, 0, 0, 0, 0, 0, 0, 0 }));
    // Byte 4 = 0x02 sets LoEj with Start clear, which ejects the disc.
    EXPECT_EQ(recorder.withOpcode(0x1B).at(0).cdb, (scsi::Cdb { 0x1B, 0, 0, 0, 0x02, 0 })) << "ejected, not loaded again";
    EXPECT_EQ(burn.events.calls, (std::vector<std::string> { "wait", "wait", "flush", "closing 1000/1" }));
    EXPECT_EQ(recorder.prepared->leadInStart, (disc::Msf { 97, 26, 66 })) << "as the disc information gives it";
    // 97:26:66 is frame 438516, and the lead-in runs up to frame 450000, hence 11484 sectors; the
    // lead-out is 90 s × 75 = 6750.
    EXPECT_EQ(recorder.prepared->leadInLength, 11484);
    EXPECT_EQ(recorder.prepared->leadOutLength, 6750);
}

TEST(MmcDriver, SimulationWritesWithoutCalibrationAndLoadsTheDiscAgain)
{
    ScriptedRecorder recorder;
    recorder.setTracks({ 1000 });
    recorder.plan.simulate = true;
    recorder.plan.speed = burn::BurnSpeed::Maximum;
    Burn burn;
    ASSERT_TRUE(prepareAndStart(recorder, burn)) << burn.error;
    recorder.leadOutStart = 1000;
    ASSERT_TRUE(recorder.finish(burn.events, burn.error, burn.cancel)) << burn.error;

    EXPECT_TRUE(recorder.withOpcode(0x54).empty()) << "no SEND OPC INFORMATION in a test write";
    EXPECT_EQ(recorder.withOpcode(0x55).at(0).data.at(8 + 2), 0x32) << "Test Write bit with write type 2";
    EXPECT_EQ(recorder.withOpcode(0xBB).at(0).cdb.bigEndian(4, 2), 0xFFFFu) << "BurnSpeed 5 is the maximum";
    // A simulation ejects (0x02) and then loads again (0x03), so the disc is back in the tray for
    // the real burn.
    auto tray = recorder.withOpcode(0x1B);
    ASSERT_EQ(tray.size(), 2u);
    EXPECT_EQ(tray[0].cdb.bytes[4], 0x02);
    EXPECT_EQ(tray[1].cdb.bytes[4], 0x03);
}

TEST(MmcDriver, CdTextLeadInCarriesTheLayoutsTextsEvenWhenForced)
{
    // The recorder is not known to write CD-TEXT; the user forced it, so it is written.
    ScriptedRecorder recorder(scsi::RecorderDriverKind::Mmc, false);
    recorder.plan.tracks = {
        { 1000, 150, "Rusalka \u2013 Song to the Moon", "Anton\u00EDn Dvo\u0159\u00E1k" },
        { 1200, 150, "\u00C9tude", "Fr\u00E9d\u00E9ric Chopin" },
    };
    recorder.plan.albumTitle = "\u0141\u00F3d\u017A Sessions";
    recorder.plan.albumArtist = "Various";
    recorder.plan.writeCdText = true;
    Burn burn;
    ASSERT_TRUE(prepareAndStart(recorder, burn)) << burn.error;

    // Byte 3 of the lead-in entry is 0x41 with CD-TEXT and 0x01 without.
    EXPECT_EQ(recorder.withOpcode(0x5D).at(0).data.at(3), 0x41) << "lead-in with R-W from the host";
    // The lead-in starts 11484 sectors before LBA -150, at -11634; each sector carries 96 bytes of
    // R-W subchannel.
    auto leadIn = writesBetween(recorder, -11634, -150);
    ASSERT_EQ(leadIn.size(), 44u) << "43 commands of 266 sectors and one of 46 for 11484 sectors";
    std::vector<std::uint8_t> rw;
    int next = -11634;
    for (std::size_t i = 0; i < leadIn.size(); ++i) {
        EXPECT_EQ(leadIn[i].lba(), next);
        EXPECT_EQ(leadIn[i].sectors(), i + 1 < leadIn.size() ? 266 : 46);
        EXPECT_EQ(leadIn[i].data.size(), static_cast<std::size_t>(leadIn[i].sectors()) * 96);
        next += leadIn[i].sectors();
        rw.insert(rw.end(), leadIn[i].data.begin(), leadIn[i].data.end());
    }
    EXPECT_EQ(next, -150);
    // The top two bits of each byte are P and Q, which the host must leave clear.
    EXPECT_EQ(std::count_if(rw.begin(), rw.end(), [](std::uint8_t b) { return (b & 0xC0) != 0; }), 0) << "only R-W bits";

    // The packs read back give the texts in ISO 8859-1, and the blocks repeat in a cycle that
    // starts at the first lead-in sector.
    auto packs = disc::firstPass(disc::packsFromRwBlocks(rw));
    auto content = disc::readCdTextPacks(packs);
    EXPECT_EQ(content.badCrcPacks, 0);
    auto const* block = content.block(0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->language, 0x09);
    EXPECT_EQ(block->text(0x80, 0), "L\xF3" "dz Sessions");
    EXPECT_EQ(block->text(0x81, 0), "Various");
    EXPECT_EQ(block->text(0x80, 1), "Rusalka - Song to the Moon");
    EXPECT_EQ(block->text(0x81, 1), "Anton\xEDn Dvor\xE1k");
    EXPECT_EQ(block->text(0x80, 2), "\xC9tude");
    EXPECT_EQ(block->text(0x81, 2), "Fr\xE9" "d\xE9ric Chopin");
    // The cycle is the number of R-W blocks one pass of the packs fills, times 96 bytes.
    std::size_t cycle = static_cast<std::size_t>(disc::rwBlockCount(static_cast<int>(packs.size()))) * 96;
    ASSERT_GT(cycle, 0u);
    bool repeats = true;
    for (std::size_t i = cycle; i < rw.size() && repeats; ++i)
        repeats = rw[i] == rw[i - cycle];
    EXPECT_TRUE(repeats);

    EXPECT_EQ(writesBetween(recorder, -150, 0).size(), 15u) << "the pre-gap follows the lead-in";
}

TEST(MmcDriver, WithoutTheCdTextChoiceNoLeadInIsWritten)
{
    ScriptedRecorder recorder(scsi::RecorderDriverKind::Mmc, true);
    recorder.setTracks({ 1000 });
    Burn burn;
    ASSERT_TRUE(prepareAndStart(recorder, burn)) << burn.error;
    EXPECT_EQ(recorder.withOpcode(0x5D).at(0).data.at(3), 0x01);
    // Without CD-TEXT nothing is written below LBA -150.
    EXPECT_TRUE(writesBetween(recorder, -20000, -150).empty());
}

TEST(MmcDriver, BusyCueSheetIsSentAgain)
{
    ScriptedRecorder recorder;
    recorder.setTracks({ 1000 });
    // Sense 2/04/08 reports the unit not ready while a long write is in progress; the driver must
    // resend the cue sheet after two such answers, 3 sends in all.
    recorder.planFault(emulator::Fault::checkCondition(0x5D, 1, scsi::SenseData::make(2, 0x04, 0x08), 2));
    Burn burn;
    ASSERT_TRUE(prepareAndStart(recorder, burn)) << burn.error;
    EXPECT_EQ(recorder.drive->commandCount(0x5D), 3);
    EXPECT_EQ(recorder.pauses.lengths, std::vector<std::chrono::milliseconds>(2, 100ms));
}

TEST(MmcDriver, EachFailingStepGivesItsMessage)
{
    struct Case {
        char const* what;
        emulator::Fault fault;
        bool cdText;
        bool prepared; // prepareDisc succeeds, startDisc fails
        std::string error;
        bool senseLogged;
    };
    // Sense key 5 with ASC 0x24 reports an invalid field in the CDB.
    scsi::SenseData const refused = scsi::SenseData::make(5, 0x24, 0x00);
    // The lead-in and pre-gap cases use the same fault and differ only in CD-TEXT: with it the
    // failing WRITE(10) falls in the lead-in, without it in the pre-gap; only the refusals that
    // carry sense data through a write or cue step log it.
    Case const cases[] = {
        { "speed refused", emulator::Fault::checkCondition(0xBB, 1, refused), false, false, core::langString(core::StringId::SpeedSelectionFailed), false },
        { "no disc information", emulator::Fault::checkCondition(0x51, 1, scsi::SenseData::make(2, 0x3A, 0)), false, false, core::langString(core::StringId::SessionInfoFailed), false },
        { "write parameters refused", emulator::Fault::checkCondition(0x55, 1, refused), false, true, core::langString(core::StringId::WriteParametersFailed), false },
        { "page 5 unreadable", emulator::Fault::checkCondition(0x5A, 1, refused), false, true, core::langString(core::StringId::WriteParametersFailed), false },
        { "cue sheet refused", emulator::Fault::checkCondition(0x5D, 1, refused), false, true, core::langString(core::StringId::CueSheetSettingFailed), true },
        { "cue sheet lost", emulator::Fault::failedTransfer(0x5D, 1), false, true, core::langString(core::StringId::CueSheetSettingFailed), false },
        { "CD-TEXT lead-in write refused", emulator::Fault::checkCondition(kWrite10, 3, scsi::SenseData::make(3, 0x0C, 0)), true, true, core::langString(core::StringId::LeadInWriteFailed), true },
        { "pre-gap write refused", emulator::Fault::checkCondition(kWrite10, 3, scsi::SenseData::make(3, 0x0C, 0)), false, true, core::langString(core::StringId::DataWriteFailedTrySlowerSpeed), true },
    };
    for (auto const& c : cases) {
        ScriptedRecorder recorder;
        recorder.setTracks({ 1000 });
        recorder.plan.writeCdText = c.cdText;
        recorder.planFault(c.fault);
        Burn burn;
        // When prepare fails, start is not called.
        bool prepared = recorder.prepare(burn.events, burn.error, burn.cancel);
        EXPECT_EQ(prepared, c.prepared) << c.what;
        if (prepared) {
            EXPECT_FALSE(recorder.start(burn.events, burn.error, burn.cancel)) << c.what;
        }
        EXPECT_EQ(burn.error, c.error) << c.what;
        // A refusal with sense logs exactly one sense-key line; a lost transfer has no sense to
        // log.
        EXPECT_EQ(burn.events.withPrefix("log! Error: sense key").size(), c.senseLogged ? 1u : 0u) << c.what;
    }
}
