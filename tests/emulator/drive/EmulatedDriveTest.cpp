/*
 * Exercises an emulated CD drive through raw SCSI command blocks: tray and medium state, identity
 * and mode pages, READ CD and PLAY AUDIO limits, planned faults and plugged-in command handlers.
 * Each test builds a drive with EmulatedDrive::create, either empty or on an image, and sends
 * requests through ask, which flattens the result into an Answer. expectSense checks that a CHECK
 * CONDITION carries the expected sense key, ASC and ASCQ, and labels each failure with a short
 * phrase. Drive state carries over from one call to the next within a test, so the order of
 * commands matters.
 */
#include "emulator/EmulatedDrive.h"
#include "support/ScsiFakes.h"
#include "scsi/transport/CommandBlocks.h"

#include <gtest/gtest.h>

using namespace zd;
using namespace zd::test;

namespace {

// The parts of one reply the assertions compare: whether the request reached the drive, the SCSI
// status, the sense triple, and how many bytes moved into the buffer.
struct Answer {
    bool delivered;
    int status;
    int key, asc, ascq;
    std::size_t transferred;
};

// Sends cdb as a data-in request into `in` and copies the needed fields out of the result; the
// empty default suits commands that return no data.
Answer ask(emulator::EmulatedDrive& drive, scsi::Cdb cdb, std::span<std::uint8_t> in = {})
{
    auto s = drive.execute(scsi::ScsiRequest::reading(cdb, in));
    return { s.delivered, s.status, s.sense.key, s.sense.asc, s.sense.ascq, s.transferred };
}

// Status 2 is CHECK CONDITION; `what` is streamed into every expectation, so a failure names the
// scenario it came from.
void expectSense(Answer const& answer, int key, int asc, int ascq, char const* what)
{
    EXPECT_TRUE(answer.delivered) << what;
    EXPECT_EQ(answer.status, 2) << what;
    EXPECT_EQ(answer.key, key) << what;
    EXPECT_EQ(answer.asc, asc) << what;
    EXPECT_EQ(answer.ascq, ascq) << what;
}

// Starts from the audio-read CDB, ORs the expected sector type into byte 1 shifted up by two bits,
// and puts the sub-channel selection in byte 10; for example, sectorType 2 ORs 0x08 into byte 1.
scsi::Cdb readCd(std::int32_t lba, int count, std::uint8_t sectorType = 0, std::uint8_t subChannel = 0)
{
    scsi::Cdb cdb = scsi::readAudioCdb(0, 0, lba, count);
    cdb.bytes[1] |= static_cast<std::uint8_t>(sectorType << 2);
    cdb.bytes[10] = subChannel;
    return cdb;
}

}

// Eject empties the drive, so TEST UNIT READY and READ TOC report medium not present with ASCQ 02.
// Load restores the same image. A PREVENT ALLOW MEDIUM REMOVAL lock (byte 4 = 1) makes eject fail
// until it is released.
TEST(EmulatedDrive, TrayEjectLoadAndMediumNotPresent)
{
    TempDir dir;
    auto drive = emulator::EmulatedDrive::create({}, writeImage(dir, "disc", { 100 }));
    EXPECT_EQ(ask(*drive, scsi::testUnitReadyCdb()).status, 0);

    EXPECT_EQ(ask(*drive, scsi::ejectCdb()).status, 0);
    expectSense(ask(*drive, scsi::testUnitReadyCdb()), 2, 0x3A, 0x02, "tray open");
    std::vector<std::uint8_t> toc(804);
    // The TOC request is refused while the tray is open, so nothing is written into the buffer.
    expectSense(ask(*drive, scsi::readTocCdb(scsi::TocAddressing::Lba), toc), 2, 0x3A, 0x02, "no TOC without a disc");

    EXPECT_EQ(ask(*drive, scsi::loadCdb()).status, 0);
    EXPECT_EQ(ask(*drive, scsi::testUnitReadyCdb()).status, 0) << "load puts the image back";

    // PREVENT ALLOW MEDIUM REMOVAL keeps the disc in.
    EXPECT_EQ(ask(*drive, scsi::Cdb { 0x1E, 0, 0, 0, 1, 0 }).status, 0);
    // The refusal leaves the tray closed, so the unlock and eject that follow both succeed.
    expectSense(ask(*drive, scsi::ejectCdb()), 5, 0x53, 0x02, "removal prevented");
    EXPECT_EQ(ask(*drive, scsi::Cdb { 0x1E, 0, 0, 0, 0, 0 }).status, 0);
    EXPECT_EQ(ask(*drive, scsi::ejectCdb()).status, 0);

    // With no image the tray is closed, so the ASCQ is 01, unlike the 02 reported after an eject.
    auto empty = emulator::EmulatedDrive::create();
    expectSense(ask(*empty, scsi::testUnitReadyCdb()), 2, 0x3A, 0x01, "closed tray without a disc");

    // A cue path that does not exist still yields a drive, but an empty one; the load error is
    // kept and exposed through discError as an I/O error.
    auto broken = emulator::EmulatedDrive::create({}, dir / "nothing.cue");
    expectSense(ask(*broken, scsi::testUnitReadyCdb()), 2, 0x3A, 0x01, "an image that cannot be read");
    ASSERT_TRUE(broken->discError().has_value());
    EXPECT_EQ(broken->discError()->kind, ErrorKind::Io);
}

TEST(EmulatedDrive, IdentityAndCapabilities)
{
    auto drive = emulator::EmulatedDrive::create();
    // The 0xEE fill shows where the drive stopped writing: with a 36-byte allocation, byte 36 must
    // still hold the fill.
    std::vector<std::uint8_t> reply(100, 0xEE);
    auto answer = ask(*drive, scsi::inquiryCdb(36), reply);
    EXPECT_EQ(answer.transferred, 36u);
    // Peripheral device type 5 is the CD/DVD class in the INQUIRY format.
    EXPECT_EQ(reply[0], 5);
    // Bytes 8 to 35 hold vendor, product and revision back to back, with no separators between
    // them.
    EXPECT_EQ(std::string(reply.begin() + 8, reply.begin() + 36), "ZUDEVADUImage Recorder  1.20");
    EXPECT_EQ(reply[36], 0xEE) << "nothing past the allocation length";
    // EVPD is set in byte 1 with page 0x80; the drive serves no vital product data, so the CDB
    // field is invalid.
    expectSense(ask(*drive, scsi::Cdb { 0x12, 1, 0x80, 0, 100, 0 }, reply), 5, 0x24, 0, "vital product data");

    std::vector<std::uint8_t> mode(140);
    // The page code sits at byte 8, after the 8-byte mode parameter header; the 40 bytes
    // transferred are that header plus 32.
    answer = ask(*drive, scsi::modeSense10Cdb(0x2A, 32), mode);
    EXPECT_EQ(answer.transferred, 40u);
    EXPECT_EQ(mode[8], 0x2A);
    // mode[11] is byte 3 of page 2A, and its bit 0 is the CD-R write flag.
    EXPECT_EQ(mode[11] & 0x01, 1) << "writes CD-R";
    expectSense(ask(*drive, scsi::modeSense10Cdb(0x0E, 24), mode), 5, 0x24, 0, "a page the drive does not have");

    // A drive built from the reader profile clears that flag.
    auto reader = emulator::EmulatedDrive::create(test::reader("ROM"));
    ask(*reader, scsi::modeSense10Cdb(0x2A, 32), mode);
    EXPECT_EQ(mode[11] & 0x01, 0);

    // Opcode 0xEE has no handler, so the drive answers ILLEGAL REQUEST with ASC 20h.
    expectSense(ask(*drive, scsi::Cdb { 0xEE, 0, 0, 0, 0, 0 }), 5, 0x20, 0, "an unknown command");
}

// The cue sheet starts an audio track at 0 and a MODE1 data track at 00:01:50, which is 1×75+50 =
// 125 frames, over a 200-sector bin. Reads and plays must stay inside track 1 and below the
// lead-out at 200.
TEST(EmulatedDrive, AudioReadsPlayAndTheirLimits)
{
    TempDir dir;
    auto bytes = expectedSectors(0, 200);
    dir.write("mixed.bin", std::string(bytes.begin(), bytes.end()));
    auto cue = dir.write("mixed.cue", "FILE mixed.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 MODE1/2352\nINDEX 01 00:01:50\n");
    auto drive = emulator::EmulatedDrive::create({}, cue);
    std::vector<std::uint8_t> buffer(4 * 2352);

    // Sectors 120 to 123 lie in track 1, whose last sector is 124 because track 2 starts at 125.
    auto answer = ask(*drive, readCd(120, 4), buffer);
    EXPECT_EQ(answer.status, 0);
    EXPECT_EQ(answer.transferred, 4u * 2352u);
    EXPECT_EQ(buffer, expectedSectors(120, 4));
    EXPECT_EQ(ask(*drive, readCd(120, 4, 1), buffer).status, 0) << "expected type CD-DA";
    // Starting at 123, four sectors cover 125 and 126 in the data track, so the whole read is
    // refused with 64h.
    expectSense(ask(*drive, readCd(123, 4), buffer), 5, 0x64, 0, "reaching into the data track");
    // Sector 0 is audio, so asking for Mode 1 sectors fails.
    expectSense(ask(*drive, readCd(0, 1, 2), buffer), 5, 0x64, 0, "expected type Mode 1");
    // Any nonzero sub-channel selection is rejected as an invalid field.
    expectSense(ask(*drive, readCd(0, 1, 0, 1), buffer), 5, 0x24, 0, "sub-channel asked for");
    // 199 + 2 reaches sector 200, one past the last sector of the 200-sector image.
    expectSense(ask(*drive, readCd(199, 2), buffer), 5, 0x21, 0, "past the lead-out");
    // Five sectors need 5 × 2352 = 11760 bytes, but the buffer holds four (9408). The request is
    // not delivered at all, and failure gives the reason instead of sense data.
    auto overrun = drive->execute(scsi::ScsiRequest::reading(readCd(0, 5), buffer));
    EXPECT_FALSE(overrun.delivered);
    EXPECT_EQ(overrun.failure, "the command moves 11760 bytes but the buffer holds 9408");

    // A play inside track 1 is accepted; one starting at 130 lies wholly in the data track and is
    // refused.
    EXPECT_EQ(ask(*drive, scsi::playAudioCdb(0, 125)).status, 0);
    expectSense(ask(*drive, scsi::playAudioCdb(100, 300)), 5, 0x21, 0, "play past the lead-out");
    expectSense(ask(*drive, scsi::playAudioCdb(130, 140)), 5, 0x64, 0, "play a data track");
}

// A planned fault overrides every command until it is cleared. checkCondition fires once, on a
// chosen occurrence of one opcode. setHandler adds an opcode with its own reply, and commandCount
// counts how often it ran.
TEST(EmulatedDrive, FaultsAndAddedCommands)
{
    TempDir dir;
    auto drive = emulator::EmulatedDrive::create({}, writeImage(dir, "disc", { 50 }));
    drive->planFault(emulator::Fault::notReady());
    // The not-ready fault answers every command, INQUIRY included.
    expectSense(ask(*drive, scsi::testUnitReadyCdb()), 2, 0x04, 0, "not ready");
    expectSense(ask(*drive, scsi::inquiryCdb()), 2, 0x04, 0, "not ready for every command");
    // Clearing between plans keeps each fault's answer separate.
    drive->clearFaults();
    drive->planFault(emulator::Fault::mediumNotPresent());
    expectSense(ask(*drive, scsi::testUnitReadyCdb()), 2, 0x3A, 0, "medium not present");
    drive->clearFaults();

    // The second TEST UNIT READY from now, and only it.
    drive->planFault(emulator::Fault::checkCondition(0x00, 2, scsi::SenseData::make(6, 0x28, 0)));
    // Opcode 0x00 selects TEST UNIT READY and counting starts here: this call passes, the next
    // gets 06/28/00, and the one after passes because the fault is used up.
    EXPECT_EQ(ask(*drive, scsi::testUnitReadyCdb()).status, 0);
    expectSense(ask(*drive, scsi::testUnitReadyCdb()), 6, 0x28, 0, "unit attention");
    EXPECT_EQ(ask(*drive, scsi::testUnitReadyCdb()).status, 0);

    // A recording command plugs in beside the reading ones.
    drive->setHandler(0x51, [](emulator::CommandContext& context) {
        // Byte 2 becomes 0x0E when the context's state holds a disc, otherwise 0.
        std::vector<std::uint8_t> info(34);
        info[2] = context.state.disc ? 0x0E : 0x00;
        // The reply is cut to the allocation length in CDB bytes 7 and 8.
        return context.sendData(info, context.cdb.bigEndian(7, 2));
    });
    std::vector<std::uint8_t> info(34);
    // Byte 8 of the ten-byte CDB carries the allocation length 34, which the handler reads with
    // bigEndian(7, 2).
    auto answer = ask(*drive, scsi::Cdb { 0x51, 0, 0, 0, 0, 0, 0, 0, 34, 0 }, info);
    EXPECT_EQ(answer.transferred, 34u);
    // 0x0E shows the handler saw the loaded image through context.state.
    EXPECT_EQ(info[2], 0x0E);
    // One execution of opcode 0x51 is counted.
    EXPECT_EQ(drive->commandCount(0x51), 1);
}
