// What both drivers share: the readiness, tray and disc questions, the busy retries of a command,
// the wait for the recorder at the end, the job checks, and the factory.
#include "burn/driver/ScriptedRecorder.h"
#include "core/strings/Language.h"
#include "emulator/FaultPlan.h"

#include <gtest/gtest.h>

using namespace zd;
using namespace zd::test;
using namespace std::chrono_literals;

namespace {

// WRITE(10); faults are planned against it by occurrence.
constexpr std::uint8_t kWrite10 = 0x2A;

// Only the length matters to these tests: count frames of 2352 bytes, all set to value.
std::vector<std::uint8_t> frames(int count, std::uint8_t value = 0x5A)
{
    return std::vector<std::uint8_t>(static_cast<std::size_t>(count) * 2352, value);
}

// Sense data with an additional length shorter than a full fixed-format reply.
scsi::SenseData shortSense(std::uint8_t key, std::uint8_t asc, std::uint8_t ascq, std::uint8_t additionalLength)
{
    // Fixed-format sense: response code 0x70, sense key in byte 2, additional length in byte 7,
    // ASC and ASCQ in bytes 12 and 13. An additional length of 5 ends the reply at byte 12,
    // leaving the ASCQ outside it.
    std::array<std::uint8_t, 16> bytes {};
    bytes[0] = 0x70;
    bytes[2] = key;
    bytes[7] = additionalLength;
    bytes[12] = asc;
    bytes[13] = ascq;
    return scsi::SenseData::fromBytes(bytes);
}

}

// TEST UNIT READY (0x00) outcomes map as follows. Good status is Ready. Sense key 2 is NotReady,
// for no medium as for becoming ready. Unit attention 06/28 still counts as Ready. A hardware
// error or a failed transfer is Failed.
TEST(RecorderDriver, TestUnitReadyFromStatusAndSenseKey)
{
    struct Case {
        char const* what;
        std::optional<emulator::Fault> fault;
        burn::RecorderDriver::UnitState state;
    };
    Case const cases[] = {
        { "good status", std::nullopt, burn::RecorderDriver::UnitState::Ready },
        { "no medium", emulator::Fault::checkCondition(0x00, 1, scsi::SenseData::make(2, 0x3A, 0)), burn::RecorderDriver::UnitState::NotReady },
        { "becoming ready", emulator::Fault::checkCondition(0x00, 1, scsi::SenseData::make(2, 0x04, 0x01)), burn::RecorderDriver::UnitState::NotReady },
        { "medium changed", emulator::Fault::checkCondition(0x00, 1, scsi::SenseData::make(6, 0x28, 0)), burn::RecorderDriver::UnitState::Ready },
        { "hardware error", emulator::Fault::checkCondition(0x00, 1, scsi::SenseData::make(4, 0x44, 0)), burn::RecorderDriver::UnitState::Failed },
        { "transport failure", emulator::Fault::failedTransfer(0x00, 1), burn::RecorderDriver::UnitState::Failed },
    };
    for (auto const& c : cases) {
        ScriptedRecorder recorder;
        if (c.fault)
            recorder.planFault(*c.fault);
        EXPECT_EQ(recorder.driver->testUnitReady(), c.state) << c.what;
    }
}

// START STOP UNIT byte 4 is 0x02 (LoEj without Start) to eject and 0x03 (LoEj with Start) to load.
TEST(RecorderDriver, LoadOrEjectSendsStartStopUnit)
{
    ScriptedRecorder recorder;
    EXPECT_TRUE(recorder.driver->moveTray(burn::Tray::Eject));
    EXPECT_TRUE(recorder.driver->moveTray(burn::Tray::Load));
    // 05/53/02 is illegal request, medium removal prevented.
    recorder.planFault(emulator::Fault::checkCondition(0x1B, 1, scsi::SenseData::make(5, 0x53, 0x02)));
    auto refused = recorder.driver->moveTray(burn::Tray::Eject);
    ASSERT_FALSE(refused) << "removal prevented";
    // The error text holds the sense bytes in upper-case hex and the sense key's name.
    EXPECT_EQ(refused.error().text, "The tray did not open: sense 05/53/02 (illegal request)");
    auto sent = recorder.withOpcode(0x1B);
    // withOpcode lists only commands the emulated drive handled, so the faulted one is absent.
    ASSERT_EQ(sent.size(), 2u) << "the refused command never reached the handler";
    EXPECT_EQ(sent[0].cdb, (scsi::Cdb { 0x1B, 0, 0, 0, 0x02, 0 }));
    EXPECT_EQ(sent[1].cdb, (scsi::Cdb { 0x1B, 0, 0, 0, 0x03, 0 }));
}

// The request is 34 bytes (CDB byte 8). The default blank reply's last lead-out start 79:59:74 is
// frame 359999; minus 150 that gives 359849.
TEST(RecorderDriver, CheckBlankDiscReadsDiscInformation)
{
    ScriptedRecorder recorder;
    auto disc = recorder.driver->readDiscInformation();
    ASSERT_TRUE(disc.ok());
    EXPECT_TRUE(disc->blank);
    EXPECT_EQ(disc->capacityFrames, 359849);
    EXPECT_EQ(recorder.withOpcode(0x51).at(0).cdb, (scsi::Cdb { 0x51, 0, 0, 0, 0, 0, 0, 0, 34, 0 }));

    // Status 0x0E has disc status 2 (complete) in bits 0-1, so the disc is not blank. 0xFF in
    // bytes 21-23 means no lead-out start and a capacity of 0.
    recorder.discInformation[2] = 0x0E; // complete disc, last session complete
    recorder.discInformation[21] = recorder.discInformation[22] = recorder.discInformation[23] = 0xFF;
    disc = recorder.driver->readDiscInformation();
    ASSERT_TRUE(disc.ok());
    EXPECT_FALSE(disc->blank);
    EXPECT_EQ(disc->capacityFrames, 0);

    recorder.planFault(emulator::Fault::mediumNotPresent());
    EXPECT_FALSE(recorder.driver->readDiscInformation().ok());
}

// 02/04/07 and 02/04/08 both count as busy. The count of 5 makes five WRITE(10) commands answer
// busy, so the sixth succeeds after five 100 ms pauses, with the data unchanged.
TEST(RecorderDriver, BusyLongWriteIsSentAgainAfter100Milliseconds)
{
    for (std::uint8_t ascq : { 0x07, 0x08 }) {
        ScriptedRecorder recorder;
        recorder.setTracks({ 1000 });
        RecordedEvents events;
        std::string error;
        core::Event cancel;
        ASSERT_TRUE(recorder.prepare(events, error, cancel));
        // Cleared so that withOpcode below sees only the write under test.
        recorder.commands.clear();
        recorder.planFault(emulator::Fault::checkCondition(kWrite10, 1, scsi::SenseData::make(2, 0x04, ascq), 5));
        auto audio = frames(25);
        EXPECT_TRUE(recorder.driver->writeSectors(0, audio.data(), audio.size(), cancel)) << int(ascq);
        EXPECT_EQ(recorder.pauses.lengths, std::vector<std::chrono::milliseconds>(5, 100ms)) << "five pauses of 100 ms";
        // commandCount counts every WRITE(10) issued, busy ones included. withOpcode holds only
        // the one that got through.
        EXPECT_EQ(recorder.drive->commandCount(kWrite10), 6);
        auto written = recorder.withOpcode(kWrite10);
        ASSERT_EQ(written.size(), 1u);
        EXPECT_EQ(written[0].data, audio) << "the same data goes again";
        EXPECT_TRUE(events.withPrefix("log").empty()) << "a busy recorder is no error";
    }
}

// Any sense other than busy ends the write after one command and is logged as a sense line in
// lower-case hex. The error string stays empty.
TEST(RecorderDriver, RejectedWritesLogTheSenseLine)
{
    struct Case {
        char const* what;
        emulator::Fault fault;
        std::vector<std::string> log;
    };
    // The short sense logs ASCQ 08 yet is not retried, because its ASCQ lies past the additional
    // length. A failed transfer has no sense and logs nothing.
    Case const cases[] = {
        { "medium error", emulator::Fault::checkCondition(kWrite10, 1, scsi::SenseData::make(3, 0x0C, 0x00)),
            { "log! Error: sense key = 03,sense code = 0c,qual_code = 00\r\n" } },
        { "not ready, but not busy writing", emulator::Fault::checkCondition(kWrite10, 1, scsi::SenseData::make(2, 0x04, 0x01)),
            { "log! Error: sense key = 02,sense code = 04,qual_code = 01\r\n" } },
        { "busy, but a sense too short to say so", emulator::Fault::checkCondition(kWrite10, 1, shortSense(2, 0x04, 0x08, 5)),
            { "log! Error: sense key = 02,sense code = 04,qual_code = 08\r\n" } },
        { "transport failure", emulator::Fault::failedTransfer(kWrite10, 1), {} },
    };
    for (auto const& c : cases) {
        ScriptedRecorder recorder;
        recorder.setTracks({ 1000 });
        RecordedEvents events;
        std::string error;
        core::Event cancel;
        ASSERT_TRUE(recorder.prepare(events, error, cancel));
        events.calls.clear();
        recorder.planFault(c.fault);
        auto audio = frames(25);
        EXPECT_FALSE(recorder.driver->writeSectors(0, audio.data(), audio.size(), cancel)) << c.what;
        EXPECT_EQ(recorder.drive->commandCount(kWrite10), 1) << c.what;
        EXPECT_EQ(events.calls, c.log) << c.what;
        EXPECT_TRUE(error.empty());
    }
}

// A count of 0 keeps the fault answering busy. Cancel is set during the second pause and the
// driver stops before resending: two pauses, two commands.
TEST(RecorderDriver, BusyWaitEndsOnCancelAndAfterFiveMinutes)
{
    ScriptedRecorder recorder;
    recorder.planFault(emulator::Fault::checkCondition(kWrite10, 1, scsi::SenseData::make(2, 0x04, 0x08), 0));
    core::Event cancel;
    recorder.pauses.onPause = [&](int count) {
        if (count == 2)
            cancel.set();
    };
    auto audio = frames(10);
    EXPECT_FALSE(recorder.driver->writeSectors(-150, audio.data(), audio.size(), cancel));
    EXPECT_EQ(recorder.pauses.lengths.size(), 2u);
    EXPECT_EQ(recorder.drive->commandCount(kWrite10), 2);

    // A recorder that never stops being busy: given up after 3000 tries, five minutes of pauses.
    ScriptedRecorder hung;
    hung.setTracks({ 1000 });
    hung.planFault(emulator::Fault::checkCondition(kWrite10, 1, scsi::SenseData::make(2, 0x04, 0x08), 0));
    RecordedEvents events;
    std::string error;
    core::Event never;
    ASSERT_TRUE(hung.prepare(events, error, never));
    events.calls.clear();
    EXPECT_FALSE(hung.driver->writeSectors(0, audio.data(), audio.size(), never));
    // kBusyTries commands leave kBusyTries − 1 pauses between them. 3000 tries give 2999 × 100 ms,
    // about five minutes.
    EXPECT_EQ(hung.drive->commandCount(kWrite10), burn::RecorderDriver::kBusyTries);
    EXPECT_EQ(hung.pauses.lengths.size(), static_cast<std::size_t>(burn::RecorderDriver::kBusyTries - 1));
    // Giving up logs the last sense once, not once per try.
    EXPECT_EQ(events.calls, (std::vector<std::string> { "log! Error: sense key = 02,sense code = 04,qual_code = 08\r\n" }));
}

namespace {

// A recorder of the given kind that has had one track of 400 frames written, ready to close.
std::unique_ptr<ScriptedRecorder> writtenRecorder(scsi::RecorderDriverKind kind, Burn& burn)
{
    auto recorder = std::make_unique<ScriptedRecorder>(kind);
    recorder->setLeadInStart({ 99, 58, 0 });
    recorder->setTracks({ 400 });
    EXPECT_TRUE(prepareAndStart(*recorder, burn)) << burn.error;
    auto audio = frames(400);
    EXPECT_TRUE(recorder->driver->writeSectors(0, audio.data(), audio.size(), burn.cancel));
    recorder->leadOutStart = 400;
    // The write's pauses are cleared so the tests count only those of finish.
    recorder->pauses.lengths.clear();
    return recorder;
}

}

// finish polls TEST UNIT READY with one-second pauses while the recorder answers 02/04/08, and
// flushes the cache once it is ready.
TEST(RecorderDriver, FinishWaitsWhileNotReadyWithABoundAndCancel)
{
    for (auto kind : { scsi::RecorderDriverKind::Mmc, scsi::RecorderDriverKind::Raw }) {
        // Not ready three times: three pauses of a second, then the cache is flushed.
        Burn burn;
        auto recorder = writtenRecorder(kind, burn);
        for (int i = 0; i < 3; ++i)
            recorder->testUnitReadyAnswers.push_back(scsi::SenseData::make(2, 0x04, 0x08));
        ASSERT_TRUE(recorder->finish(burn.events, burn.error, burn.cancel)) << burn.error;
        EXPECT_EQ(recorder->pauses.lengths, std::vector<std::chrono::milliseconds>(3, 1000ms));
        // Three not-ready answers and then a ready one make four TEST UNIT READY commands.
        EXPECT_EQ(recorder->withOpcode(0x00).size(), 4u);

        // Never ready: given up after ten minutes with a clear text, the disc not ejected.
        Burn stuckBurn;
        auto stuck = writtenRecorder(kind, stuckBurn);
        // With a count of 0, every TEST UNIT READY answers not ready, so the wait ends only after
        // kReadyChecks pauses.
        stuck->planFault(emulator::Fault::checkCondition(0x00, 1, scsi::SenseData::make(2, 0x04, 0x08), 0));
        EXPECT_FALSE(stuck->finish(stuckBurn.events, stuckBurn.error, stuckBurn.cancel));
        EXPECT_EQ(stuckBurn.error, "The recorder did not become ready within 10 minutes while closing the disc. The disc may not be readable.");
        EXPECT_EQ(stuck->pauses.lengths.size(), static_cast<std::size_t>(burn::RecorderDriver::kReadyChecks));
        // No START STOP UNIT is sent, so the disc stays in.
        EXPECT_TRUE(stuck->withOpcode(0x1B).empty());

        // Cancelled while waiting: no text, no eject.
        Burn cancelledBurn;
        auto cancelled = writtenRecorder(kind, cancelledBurn);
        cancelled->planFault(emulator::Fault::checkCondition(0x00, 1, scsi::SenseData::make(2, 0x04, 0x08), 0));
        cancelled->pauses.onPause = [&](int count) {
            // Cancel is set in the fourth pause. finish stops there, with no text but with kind
            // Cancelled in lastError.
            if (count == 4)
                cancelledBurn.cancel.set();
        };
        EXPECT_FALSE(cancelled->finish(cancelledBurn.events, cancelledBurn.error, cancelledBurn.cancel));
        EXPECT_TRUE(cancelledBurn.error.empty()) << cancelledBurn.error;
        ASSERT_TRUE(cancelled->lastError.has_value());
        EXPECT_EQ(cancelled->lastError->kind, ErrorKind::Cancelled);
        EXPECT_EQ(cancelled->pauses.lengths.size(), 4u);
        EXPECT_TRUE(cancelled->withOpcode(0x1B).empty());
    }
}

// SYNCHRONIZE CACHE answered with 03/0C/00 fails finish. The sense appears in upper-case hex in
// the text and in lower-case in the log.
TEST(RecorderDriver, FailedCacheFlushIsAnError)
{
    Burn burn;
    auto recorder = writtenRecorder(scsi::RecorderDriverKind::Mmc, burn);
    recorder->synchronizeCacheAnswer = scsi::SenseData::make(3, 0x0C, 0x00);
    burn.events.calls.clear();
    EXPECT_FALSE(recorder->finish(burn.events, burn.error, burn.cancel));
    EXPECT_EQ(burn.error, "The recorder could not close the disc: sense 03/0C/00 (medium error).");
    EXPECT_EQ(burn.events.withPrefix("log!"), (std::vector<std::string> { "log! Error: sense key = 03,sense code = 0c,qual_code = 00\r\n" }));
    EXPECT_TRUE(recorder->withOpcode(0x1B).empty()) << "the burn job ejects after an error";
}

// The job is checked from the plan alone, before any command, so commands stays empty for every
// case and both kinds.
TEST(RecorderDriver, JobsThatNoDiscCanHoldAreRefusedBeforeAnyCommand)
{
    struct Case {
        char const* what;
        std::vector<int> frames;
        std::string error;
    };
    Case const cases[] = {
        { "no tracks", {}, core::langString(core::StringId::SelectTracksToBurn) },
        { "100 tracks", std::vector<int>(100, 300),
            "An audio CD holds at most 99 tracks, but 100 are to be burned. Uncheck some tracks, or burn them on two discs." },
        { "a track of no frames", { 300, 0 }, "Track 2 is shorter than one CD frame (1/75 second) and cannot be burned." },
    };
    for (auto kind : { scsi::RecorderDriverKind::Mmc, scsi::RecorderDriverKind::Raw }) {
        for (auto const& c : cases) {
            ScriptedRecorder recorder(kind);
            recorder.setTracks(c.frames);
            RecordedEvents events;
            std::string error;
            core::Event cancel;
            EXPECT_FALSE(recorder.prepare(events, error, cancel)) << c.what;
            EXPECT_EQ(error, c.error);
            EXPECT_TRUE(recorder.commands.empty()) << c.what;
        }
        // 99 tracks are fine.
        ScriptedRecorder recorder(kind);
        recorder.setTracks(std::vector<int>(99, 300));
        RecordedEvents events;
        std::string error;
        core::Event cancel;
        // 99 tracks, the most allowed, pass.
        EXPECT_TRUE(recorder.prepare(events, error, cancel)) << error;
    }
}

// cancel starts set, so all four phases return Cancelled with empty text and send nothing. This
// holds even for startDisc and writeSectors after the failed prepare.
TEST(RecorderDriver, ACancelledJobEndsWithoutTextOrCommand)
{
    for (auto kind : { scsi::RecorderDriverKind::Mmc, scsi::RecorderDriverKind::Raw }) {
        ScriptedRecorder recorder(kind);
        recorder.setTracks({ 1000 });
        core::Event cancel(core::Event::Initially::Set);
        auto audio = frames(25);
        RecordedEvents events;
        auto prepared = recorder.driver->prepareDisc(recorder.plan, events, cancel);
        ASSERT_FALSE(prepared);
        auto started = recorder.driver->startDisc(events, cancel);
        ASSERT_FALSE(started);
        auto written = recorder.driver->writeSectors(0, audio.data(), audio.size(), cancel);
        ASSERT_FALSE(written);
        auto finished = recorder.driver->finishDisc(1000, events, cancel);
        ASSERT_FALSE(finished);
        for (auto const* error : { &prepared.error(), &started.error(), &written.error(), &finished.error() }) {
            EXPECT_EQ(error->kind, ErrorKind::Cancelled);
            EXPECT_TRUE(error->text.empty()) << error->text;
        }
        EXPECT_TRUE(recorder.commands.empty());
    }
}

// A second prepare failing at SET CD SPEED must drop the first prepare's result, so start then
// fails without a command.
TEST(RecorderDriver, AFailedPreparationLeavesNothingOfTheLastBurn)
{
    for (auto kind : { scsi::RecorderDriverKind::Mmc, scsi::RecorderDriverKind::Raw }) {
        ScriptedRecorder recorder(kind);
        recorder.setTracks({ 1000 });
        Burn first;
        ASSERT_TRUE(recorder.prepare(first.events, first.error, first.cancel)) << first.error;
        recorder.planFault(emulator::Fault::checkCondition(0xBB, 1, scsi::SenseData::make(5, 0x24, 0)));
        Burn second;
        EXPECT_FALSE(recorder.prepare(second.events, second.error, second.cancel));
        recorder.commands.clear();
        EXPECT_FALSE(recorder.start(second.events, second.error, second.cancel));
        EXPECT_EQ(second.error, "The disc was not prepared for writing.");
        EXPECT_TRUE(recorder.commands.empty());
    }
}

// The factory derives name and cdTextCapable from the kind and flag, and keeps the transport
// pointer as given, null included.
TEST(RecorderDriverFactory, KindNameTransportAndCdTextFlag)
{
    ScriptedRecorder recorder;
    auto mmc = burn::createRecorderDriver({ scsi::RecorderDriverKind::Mmc, true }, recorder.transport.get());
    EXPECT_EQ(mmc->name(), "MMC");
    EXPECT_TRUE(mmc->cdTextCapable());
    EXPECT_EQ(mmc->transport(), recorder.transport.get());
    auto raw = burn::createRecorderDriver({ scsi::RecorderDriverKind::Raw, false }, nullptr);
    EXPECT_EQ(raw->name(), "RAW");
    EXPECT_FALSE(raw->cdTextCapable());
    EXPECT_EQ(raw->transport(), nullptr);
    // With no transport, testUnitReady returns Failed instead of sending.
    EXPECT_EQ(raw->testUnitReady(), burn::RecorderDriver::UnitState::Failed) << "no transport: no command, no crash";
}
