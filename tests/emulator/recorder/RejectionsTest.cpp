/*
 * Drives an emulated recorder through command sequences that a recorder must refuse, and checks
 * each refusal. Helpers build a plan and an MMC cue sheet for a small two-track disc, send write
 * parameters and cue sheet in the order a driver uses, and make silent blocks. Each table case
 * runs on a fresh Recorder. The loop then compares three things: the returned sense string, a
 * substring of the drive's recorded refusal reason, and the absence of any recorded image. A
 * separate test covers a raw block whose Q time is wrong but whose CRC still checks.
 */
#include "RecorderHost.h"

#include <gtest/gtest.h>

#include <functional>

using namespace zd;
using namespace zd::test;

namespace {

// Two tracks of 200 and 130 frames, so the program area spans LBA 0 to 329 and the lead-out starts
// at LBA 330, the address several cases below aim at.
SmallDisc plainDisc() { return { { 200, 130 }, "Album", "Artist", { "One", "Two" }, { "A", "B" } }; }

std::vector<std::uint8_t> sheetOf(SmallDisc const& disc, bool cdText)
{
    disc::DiscPlan plan = makePlan(disc, cdText);
    // With CD-TEXT the host must send the lead-in's R-W data itself; without it the recorder makes
    // the lead-in, which changes where the first write has to start.
    auto sheet = disc::buildMmcCueSheet(plan, cdText ? disc::LeadInRw::CdTextFromHost : disc::LeadInRw::ByRecorder);
    // EXPECT_TRUE records a failure without returning, so the calling case still runs and reports
    // its own result.
    EXPECT_TRUE(sheet.ok());
    auto bytes = disc::cueSheetBytes(*sheet);
    // Copied into a vector so cases can resize it or change bytes in place before sending.
    return { bytes.begin(), bytes.end() };
}

// Write parameters and cue sheet of a session at once, as the driver sends them.
Answer startSessionAtOnce(RecorderHost& host, SmallDisc const& disc, bool cdText)
{
    // The first answer that is not good is returned as is, so the cue sheet is sent only after the
    // parameters were accepted.
    if (auto a = host.selectWriteParameters(2, 0, false); !a.good())
        return a;
    return host.sendCueSheet(sheetOf(disc, cdText));
}

// Frames are widened to size_t before multiplying so a large count cannot overflow int; 10 frames
// at the default 2352 bytes give 23520 zero bytes, and raw cases pass 2368, audio plus 16
// sub-channel bytes.
std::vector<std::uint8_t> silence(int frames, int blockSize = 2352)
{
    return std::vector<std::uint8_t>(static_cast<std::size_t>(frames) * blockSize);
}

// One table row: a label for SCOPED_TRACE, the steps that provoke the refusal and return the last
// answer, the expected sense string, and text that must occur in the drive's refusal reason.
struct Rejection {
    char const* what;
    std::function<Answer(Recorder&)> run;
    char const* sense;
    char const* why; // a part of the reason the drive keeps
};

}

// Each case sets up what a recorder would reject and checks the sense it answers with.
TEST(RecorderRejections, AnswerWithTheSenseOfARecorder)
{
    auto disc = plainDisc();
    Rejection const cases[] = {
        { "data before the write parameters", [](Recorder& r) { return r.host.write(-150, 10, silence(10)); }, "05/2C/00",
            "before write parameters" },
        { "data before the cue sheet",
            [](Recorder& r) {
                // Parameters alone are not enough: data is still refused until a cue sheet has
                // been accepted.
                r.host.selectWriteParameters(2, 0, false);
                return r.host.write(-150, 10, silence(10));
            },
            "05/2C/00", "before the cue sheet" },
        { "a cue sheet under raw write parameters",
            [&](Recorder& r) {
                // With write type 3 selected, it is the cue sheet that gets refused, with the same
                // sense as an out-of-order command.
                r.host.selectWriteParameters(3, 1, false);
                return r.host.sendCueSheet(sheetOf(disc, false));
            },
            "05/2C/00", "session at once" },
        { "a cue sheet of 20 bytes",
            [&](Recorder& r) {
                r.host.selectWriteParameters(2, 0, false);
                auto sheet = sheetOf(disc, false);
                // 20 is not a multiple of the 8-byte entry size, so the sheet ends inside its
                // third entry (bytes 16 to 23).
                sheet.resize(20);
                return r.host.sendCueSheet(sheet);
            },
            "05/1A/00", "8-byte entries" },
        { "a cue sheet whose times go back",
            [&](Recorder& r) {
                r.host.selectWriteParameters(2, 0, false);
                auto sheet = sheetOf(disc, false);
                // Offsets 6 and 7 of entry 3 are overwritten; the expected reason names entry 3,
                // the first whose time falls below its predecessor's.
                sheet[3 * 8 + 6] = 1; // track 2 index 1 at 00:01:00, before track 1's index 1
                sheet[3 * 8 + 7] = 0;
                return r.host.sendCueSheet(sheet);
            },
            "05/26/00", "Time field does not increase at cue sheet entry: 3" },
        { "a data track",
            [&](Recorder& r) {
                r.host.selectWriteParameters(2, 0, false);
                auto sheet = sheetOf(disc, false);
                // Bit 0x40 is set in the first byte of entries 1 to 3, leaving entry 0 as built.
                for (int entry = 1; entry <= 3; ++entry)
                    sheet[static_cast<std::size_t>(entry) * 8] |= 0x40;
                return r.host.sendCueSheet(sheet);
            },
            "05/26/00", "data track" },
        { "a lead-out past the capacity",
            [&](Recorder& r) {
                // A blank disc of 300 sectors ends before the planned lead-out at LBA 330, so the
                // cue sheet is refused before any data is sent.
                EXPECT_TRUE(r.drive->insertBlankDisc(emulator::BlankDisc::withCapacity(300)).ok());
                return startSessionAtOnce(r.host, disc, false);
            },
            "05/21/00", "past the last possible lead-out" },
        { "the CD-TEXT lead-in left out",
            [&](Recorder& r) {
                // With CD-TEXT from the host the next writable address is the lead-in start
                // -11634, so starting at the pause (-150) is out of order.
                startSessionAtOnce(r.host, disc, true);
                return r.host.write(-150, 10, silence(10));
            },
            "05/21/02", "next writable address is -11634" },
        { "lead-in sectors of 2352 bytes",
            [&](Recorder& r) {
                startSessionAtOnce(r.host, disc, true);
                // The address is right but the blocks are audio-sized, while this lead-in takes
                // 96-byte sectors.
                return r.host.write(-11634, 1, silence(1));
            },
            "05/64/00", "lead-in sectors of 96 bytes" },
        { "the same sectors twice",
            [&](Recorder& r) {
                startSessionAtOnce(r.host, disc, false);
                // Ten sectors from -150 move the next writable address to -140, so repeating the
                // same write is refused.
                r.host.write(-150, 10, silence(10));
                return r.host.write(-150, 10, silence(10));
            },
            "05/21/02", "next writable address is -140" },
        { "audio into the lead-out",
            [&](Recorder& r) {
                startSessionAtOnce(r.host, disc, false);
                writeFirstPause(r.host);
                // Program sectors 0 to 324 are written; 10 more from 325 would cover LBA 325 to
                // 334, crossing the lead-out at 330.
                writeProgramArea(r.host, silence(325));
                return r.host.write(325, 10, silence(10));
            },
            "05/21/02", "reaches the lead-out at LBA 330" },
        { "write type track at once",
            [](Recorder& r) { return r.host.selectWriteParameters(1, 0, false); }, "05/26/00", "write type 1" },
        { "raw data block type 0",
            [](Recorder& r) { return r.host.selectWriteParameters(3, 0, false); }, "05/26/00", "data block type 0" },
        { "new write parameters while writing",
            [&](Recorder& r) {
                startSessionAtOnce(r.host, disc, false);
                r.host.write(-150, 10, silence(10));
                // Once data has gone to the disc, new parameters are refused instead of restarting
                // the session.
                return r.host.selectWriteParameters(2, 0, true);
            },
            "05/2C/00", "while a disc is being written" },
        { "a cue sheet for a written disc",
            [&](Recorder& r) {
                // A previously written image in the drive makes the disc not blank, so no session
                // can be opened on it.
                EXPECT_TRUE(r.drive->insertDisc(writeImage(r.dir, "old", { 100 })).ok());
                return startSessionAtOnce(r.host, disc, false);
            },
            "05/2C/00", "not blank" },
        { "data for a written disc",
            [&](Recorder& r) {
                EXPECT_TRUE(r.drive->insertDisc(writeImage(r.dir, "old", { 100 })).ok());
                r.host.selectWriteParameters(2, 0, false);
                // Unlike the second case, data before a cue sheet gets an address error here,
                // since the written disc's state decides the answer first.
                return r.host.write(-150, 10, silence(10));
            },
            "05/21/02", "closed or spoiled" },
        { "an open tray",
            [&](Recorder& r) {
                startSessionAtOnce(r.host, disc, false);
                // The empty why string below skips the reason check, so only the sense is
                // compared.
                r.host.eject();
                return r.host.write(-150, 10, silence(10));
            },
            "02/3A/02", "" },
        { "a raw burn that does not start at the lead-in",
            [&](Recorder& r) {
                RawJob job;
                job.prepare(r.host, disc.trackFrames, 1);
                // Even in a raw burn the first block must go to the lead-in start, not to the
                // pause.
                return r.host.write(-150, 1, silence(1, 2368));
            },
            "05/21/02", "next writable address is -11634" },
        { "raw blocks without their sub-channel",
            [&](Recorder& r) {
                RawJob job;
                job.prepare(r.host, disc.trackFrames, 1);
                // Raw blocks must carry 16 sub-channel bytes after the 2352 bytes of audio, so a
                // plain 2352-byte block is refused by its size.
                return r.host.write(-11634, 1, silence(1));
            },
            "05/64/00", "raw blocks of 2368 bytes" },
        { "a raw block whose Q CRC does not check",
            [&](Recorder& r) {
                RawJob job;
                job.prepare(r.host, disc.trackFrames, 3);
                // Room for two 2448-byte blocks, 2352 audio bytes followed by 96 sub-channel bytes
                // each.
                std::vector<std::uint8_t> blocks(2 * 2448);
                EXPECT_TRUE(job.encoder.encodeBlocks(-11634, silence(2), 2, blocks).ok());
                blocks[2448 + 2352 + 90] ^= 0x40; // a bit of the second sector's Q CRC
                auto answer = r.host.write(-11634, 2, blocks);
                // After one refused block the session has failed: even a write at the next
                // address, -11632, is refused as out of order.
                EXPECT_EQ(r.host.write(-11632, 1, std::span(blocks).first(2448)).sense(), "05/2C/00") << "the session has failed";
                return answer;
            },
            "05/26/00", "the Q CRC of the sector at LBA -11633 does not check" },
        { "program-area sectors past the capacity in raw mode",
            [&](Recorder& r) {
                EXPECT_TRUE(r.drive->insertBlankDisc(emulator::BlankDisc::withCapacity(300)).ok());
                RawJob job;
                job.prepare(r.host, disc.trackFrames, 1);
                job.writeLeadIn(r.host);
                // With the lead-in written, 330 program sectors are sent from LBA 0, but the
                // 300-sector disc refuses LBA 300, the first past its capacity.
                return writeRawSectors(r.host, job.encoder, 0, 330, disc.audio());
            },
            "05/21/00", "LBA 300 lies past the last possible lead-out" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        // A new recorder per case keeps each session, disc and refusal from affecting the next
        // case.
        Recorder recorder;
        auto answer = c.run(recorder);
        EXPECT_EQ(answer.sense(), c.sense);
        auto refusal = recorder.drive->lastRefusal();
        // An empty why string skips the reason check; otherwise a refusal must exist and contain
        // it.
        if (*c.why) {
            ASSERT_TRUE(refusal.has_value());
            EXPECT_NE(refusal->why.find(c.why), std::string::npos) << refusal->why;
        }
        // No case may leave a recorded image behind, including those whose earlier steps were
        // accepted.
        EXPECT_FALSE(recorder.drive->lastRecordedImage().has_value());
    }
}

TEST(RecorderRejections, AQTimeThatDoesNotMatchItsAddress)
{
    Recorder recorder;
    auto& host = recorder.host;
    RawJob job;
    ASSERT_TRUE(job.prepare(host, { 200, 130 }, 1).good());
    ASSERT_TRUE(job.writeLeadIn(host).good());
    std::vector<std::uint8_t> block(2368);
    // One 2368-byte block for LBA 0, written right after the lead-in, so the write address itself
    // is valid.
    ASSERT_TRUE(job.encoder.encodeBlocks(0, silence(1), 1, block).ok());
    // Absolute frame 01 instead of 00, with a CRC that checks (16-byte blocks store it as computed).
    auto sub = disc::SubChannel::fromRaw(std::span(block).subspan(2352));
    // The copy is edited and its bytes copied back over the block's last 16 bytes; LBA 0 lies 150
    // frames, two seconds, into the disc, so 00:02:00 is right and 00:02:01 is refused by the time
    // check alone.
    auto moved = sub->clone();
    moved->setAbsoluteTime({ 0, 2, 1 });
    moved->computeCrc();
    std::copy(moved->bytes().begin(), moved->bytes().end(), block.begin() + 2352);
    EXPECT_EQ(host.write(0, 1, block).sense(), "05/26/00");
    EXPECT_NE(recorder.drive->lastRefusal()->why.find("the Q time of LBA 0 is 00:02:01, not 00:02:00"), std::string::npos);
}
