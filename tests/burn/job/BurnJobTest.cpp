/*
 * Tests of BurnJob that run it against a FakeDriver, which keeps every written byte in memory, and
 * a Recorder, which collects the job's states, failures, log lines and progress and answers its
 * questions. Each test writes WAV files into a temporary directory, builds a job over them, and
 * runs checkDisc or start followed by wait. It then inspects what the fake received: the joined
 * disc bytes, the size and order of the writes, and the call list ("prepare", "start", "finish at
 * N", "eject"). FakeDriver's fields are both its script and its record: tests set faults and
 * answers before start and read the results after wait.
 */
#include "burn/job/BurnJob.h"
#include "core/strings/Language.h"
#include "support/TempDir.h"
#include "support/WavFile.h"

#include <gtest/gtest.h>
#include <atomic>
#include <cstring>
#include <functional>
#include <deque>
#include <functional>
#include <map>
#include <mutex>

using namespace zd;
using namespace std::chrono_literals;

namespace {

// A recorder that keeps what is written, with faults and answers set by the test.
class FakeDriver final : public burn::RecorderDriver {
public:
    // onPrepare runs before both checks, so a hook that cancels the job is seen by this same call;
    // a set prepareError wins over a cancel.
    Result<burn::PreparedDisc> prepareDisc(burn::BurnPlan, burn::BurnEvents&, core::Event const& cancel) override
    {
        calls.push_back("prepare");
        if (onPrepare)
            onPrepare();
        if (!prepareError.empty())
            return Error { ErrorKind::Device, prepareError, -1 };
        if (cancel.isSet())
            return Error::cancelled();
        return burn::PreparedDisc {};
    }
    Status startDisc(burn::BurnEvents&, core::Event const& cancel) override
    {
        calls.push_back("start");
        // cancelAtStart returns Cancelled while the job's event is still clear, to test how the
        // job treats a cancel it never asked for.
        if (cancel.isSet() || cancelAtStart)
            return Error::cancelled();
        return {};
    }
    Status writeSectors(int lba, std::uint8_t const* data, std::size_t length, core::Event const& cancel) override
    {
        // The cancel is checked before the delay, so a cancel that arrives during the sleep still
        // lets this write finish.
        if (cancel.isSet())
            return Error::cancelled();
        if (writeDelay.count())
            std::this_thread::sleep_for(writeDelay);
        std::lock_guard lock(mutex);
        // writes counts every call, the failing one included, and starts at 1, so the default
        // failAtWrite of -1 never matches; with 7 the seventh call fails and its data is not kept.
        if (++writes == failAtWrite)
            return Error { ErrorKind::Device, "WRITE failed", -1 };
        // Bytes become CD frames of 2352 bytes; a 25-frame write is 58800 bytes.
        writeSizes.push_back(static_cast<int>(length / 2352));
        // Each write must start where the previous one ended, and the first one at 0; any gap or
        // overlap sets outOfOrder for good.
        if (lba != nextLba)
            outOfOrder = true;
        nextLba = lba + static_cast<int>(length / 2352);
        disc.insert(disc.end(), data, data + length);
        return {};
    }
    Status finishDisc(int leadOutStart, burn::BurnEvents&, core::Event const&) override
    {
        calls.push_back("finish at " + std::to_string(leadOutStart));
        return {};
    }
    UnitState testUnitReady() override
    {
        // With nothing queued the unit is ready, so tests that don't script readiness never wait.
        if (readiness.empty())
            return UnitState::Ready;
        UnitState next = readiness.front();
        readiness.pop_front();
        return next;
    }
    Status moveTray(burn::Tray tray) override
    {
        // Eject and load both count as tray attempts and set ejectTried, which a test waits on.
        calls.push_back(tray == burn::Tray::Eject ? "eject" : "load");
        ++ejectAttempts;
        ejectTried.set();
        if (!ejectWorks)
            return Error { ErrorKind::Device, "the tray does not move", -1 };
        return {};
    }
    Result<burn::DiscInformation> readDiscInformation() override
    {
        // Each call uses up one blank flag; the default holds one, so a second check fails unless
        // the test queues more.
        if (blanks.empty())
            return Error { ErrorKind::Device, "no disc information", -1 };
        burn::DiscInformation info;
        info.blank = blanks.front();
        blanks.pop_front();
        info.capacityFrames = capacityFrames;
        return info;
    }
    std::string name() const override { return driverName; }
    std::string driverName { "FAKE" };

    std::mutex mutex;
    std::vector<std::string> calls;
    std::vector<std::uint8_t> disc;
    std::vector<int> writeSizes;
    int writes { 0 };
    int failAtWrite { -1 };
    int nextLba { 0 };
    bool outOfOrder { false };
    std::chrono::milliseconds writeDelay { 0 };
    bool ejectWorks { true };
    std::atomic<int> ejectAttempts { 0 };
    core::Event ejectTried;
    std::string prepareError;
    bool cancelAtStart { false }; // startDisc reports a cancel the job did not ask for
    std::function<void()> onPrepare;
    std::deque<UnitState> readiness;
    std::deque<bool> blanks { true };
    int capacityFrames { 359849 };
};

// The job's event sink and its question asker in one object.
struct Recorder final : burn::BurnJobEvents, burn::BurnQuestions {
    std::mutex mutex;
    std::vector<std::string> failures;
    std::vector<burn::BurnState> states;
    std::string headline;
    std::vector<std::string> log;
    bool retryAnswer { true };
    bool overBurnAnswer { false };
    int asked { 0 };
    std::function<void()> onFailed;

    void stateChanged(burn::BurnState state) override
    {
        std::lock_guard lock(mutex);
        states.push_back(state);
    }
    // onFailed runs after the lock is released, so a handler may cancel the job and the job's
    // later reports can take this same non-recursive mutex without deadlock.
    void failed(std::string const& text) override
    {
        {
            std::lock_guard lock(mutex);
            failures.push_back(text);
        }
        if (onFailed)
            onFailed();
    }
    // Not locked: the headline is read only after wait.
    void succeeded(std::string const& text, std::string const&) override { headline = text; }
    void logLine(std::string const& text, bool) override
    {
        std::lock_guard lock(mutex);
        log.push_back(text);
    }
    // Each report is stored as a permille, which BurnProgress tests check for a steady rise.
    void scanProgress(std::uint64_t n, std::uint64_t d) override
    {
        std::lock_guard lock(mutex);
        scanPermilles.push_back(burn::permille(n, d));
    }
    void trackProgress(std::uint64_t n, std::uint64_t d) override
    {
        std::lock_guard lock(mutex);
        trackPermilles.push_back(burn::permille(n, d));
    }
    std::vector<int> scanPermilles;
    std::vector<int> trackPermilles;
    // All three questions share `asked`: the first two get retryAnswer and the third and later get
    // false, so a retry loop ends after two retries.
    bool retryNotReady() override { return ++asked < 3 && retryAnswer; }
    bool retryWrittenDisc() override { return ++asked < 3 && retryAnswer; }
    bool overBurn() override
    {
        ++asked;
        return overBurnAnswer;
    }
};

burn::BurnTrack wavTrack(std::filesystem::path const& path, std::uint32_t frames)
{
    burn::BurnTrack track;
    track.title = path.stem().string();
    track.path = path;
    // The size is frames times 2352 bytes; at 75 frames a second, 5 * 75 frames is five seconds
    // and 882000 bytes.
    track.size = frames * 2352;
    return track;
}

burn::BurnSettings plainSettings()
{
    burn::BurnSettings settings;
    // Without normalization the written bytes equal the file's samples, so tests can compare them
    // with memcmp.
    settings.normalize = false;
    return settings;
}

// A job of one five-second track whose n-th write to the recorder fails.
struct FailingWrite {
    test::TempDir dir;
    // A ramp of 44100 * 5 stereo samples: five seconds at 44.1 kHz.
    std::filesystem::path path { dir.write("a.wav", test::wavBytes(44100, 2, test::rampSamples(44100 * 5, 2))) };
    FakeDriver driver;
    Recorder events;

    explicit FailingWrite(int failAtWrite) { driver.failAtWrite = failAtWrite; }
    std::unique_ptr<burn::BurnJob> makeJob()
    {
        return std::make_unique<burn::BurnJob>(driver, std::vector<burn::BurnTrack> { wavTrack(path, 5 * 75) }, plainSettings(), events);
    }
};

}

TEST(BurnJob, WritesEveryFrameOfEveryTrack)
{
    test::TempDir dir;
    // 1000 frames of audio in a track of 1000 frames: all of it reaches the disc, up to the
    // last frame, in writes of 25 frames.
    auto a = test::rampSamples(1000 * 588, 2, 1, 3);
    // A frame is 588 stereo samples, so b fills 300 frames and 100 samples of a 450-frame track;
    // the rest must be zeros.
    auto b = test::rampSamples(300 * 588 + 100, 2, 5, 11); // shorter than its 450-frame track
    auto pathA = dir.write("a.wav", test::wavBytes(44100, 2, a));
    auto pathB = dir.write("b.wav", test::wavBytes(44100, 2, b));
    FakeDriver driver;
    Recorder events;
    burn::BurnJob job(driver, { wavTrack(pathA, 1000), wavTrack(pathB, 450) }, plainSettings(), events);
    ASSERT_EQ(job.checkDisc(events).outcome, burn::DiscCheckResult::Outcome::Ready);
    job.start();
    ASSERT_EQ(job.wait(), burn::BurnState::Success) << (events.failures.empty() ? "" : events.failures[0]);

    // The short track is padded to its planned length: (1000 + 450) * 2352 bytes in all.
    ASSERT_EQ(driver.disc.size(), (1000u + 450u) * 2352);
    // The sizes are doubled because the samples are 16-bit values.
    EXPECT_EQ(0, std::memcmp(driver.disc.data(), a.data(), a.size() * 2)) << "track 1 whole, its last frames included";
    EXPECT_EQ(0, std::memcmp(driver.disc.data() + 1000 * 2352, b.data(), b.size() * 2));
    // Everything after b's own samples is the zero padding up to the track's end.
    EXPECT_TRUE(std::all_of(driver.disc.begin() + 1000 * 2352 + static_cast<std::ptrdiff_t>(b.size() * 2), driver.disc.end(),
        [](auto byte) { return byte == 0; }));
    EXPECT_FALSE(driver.outOfOrder);
    EXPECT_TRUE(std::all_of(driver.writeSizes.begin(), driver.writeSizes.end(), [](int n) { return n >= 1 && n <= 25; }));
    // The lead-out starts at frame 1450, the sum of the two track lengths.
    EXPECT_EQ(driver.calls.back(), "finish at 1450");
    EXPECT_EQ(events.headline, "The test of burning audio CD is passed successfully.");
    // With these settings the job reports a simulation, as the headline above also shows.
    EXPECT_EQ(events.log.front(), "Simulation started");
    EXPECT_EQ(events.log.back(), "Simulation completed successfully");
}

TEST(BurnJob, NormalizationScalesAndRecordsThePeaks)
{
    test::TempDir dir;
    auto path = dir.write("quiet.wav", test::wavBytes(44100, 2, std::vector<std::int16_t>(588 * 2 * 10, 8192)));
    FakeDriver driver;
    Recorder events;
    burn::BurnSettings settings;
    settings.normalize = true;
    burn::BurnJob job(driver, { wavTrack(path, 75) }, settings, events);
    job.start();
    ASSERT_EQ(job.wait(), burn::BurnState::Success);
    // The peak is the loudest sample found by the scan: every sample is 8192.
    EXPECT_EQ(job.tracks()[0].peak, 8192);
    EXPECT_TRUE(job.tracks()[0].scanned);
    std::int16_t first;
    std::memcpy(&first, driver.disc.data(), 2);
    // The gain is 0.97 * 32767 / 8192, so 8192 becomes 31783.99; adding 0.5 and truncating gives
    // 31784.
    EXPECT_EQ(first, static_cast<std::int16_t>(0.97 * 32767 / 8192 * 8192 + 0.5));
}

TEST(BurnJob, FailedWriteStopsEverythingAndEjects)
{
    // The seventh write to the recorder fails.
    FailingWrite f(7);
    auto job = f.makeJob();
    job->start();
    EXPECT_EQ(job->wait(), burn::BurnState::Error);
    ASSERT_EQ(f.events.failures.size(), 1u);
    EXPECT_EQ(f.events.failures[0], "Error while writing data to CDR. Please select a slower writing speed to retry.");
    // After the failure the last thing the job does is eject the disc.
    EXPECT_EQ(f.driver.calls.back(), "eject");
    // recorderIdle is set once the eject has returned.
    EXPECT_TRUE(job->recorderIdle().isSet());
}

TEST(BurnJob, PrepareFailureShowsTheDriverText)
{
    test::TempDir dir;
    auto path = dir.write("a.wav", test::wavBytes(44100, 2, test::rampSamples(1000, 2)));
    FakeDriver driver;
    driver.prepareError = "Error while selecting CDRW-ROM speed. ";
    Recorder events;
    burn::BurnJob job(driver, { wavTrack(path, 75) }, plainSettings(), events);
    job.start();
    EXPECT_EQ(job.wait(), burn::BurnState::Error);
    // The driver's text is shown unchanged, trailing space included.
    EXPECT_EQ(events.failures, std::vector<std::string> { "Error while selecting CDRW-ROM speed. " });
}

TEST(BurnJob, ACancelledDriverStepIsACancelNotAFailure)
{
    test::TempDir dir;
    auto path = dir.write("a.wav", test::wavBytes(44100, 2, test::rampSamples(1000, 2)));
    {
        // The user cancels while the driver prepares: the driver's Cancelled error ends the job
        // as cancelled, with no failure reported.
        FakeDriver driver;
        Recorder events;
        burn::BurnJob job(driver, { wavTrack(path, 75) }, plainSettings(), events);
        // The hook cancels from inside prepareDisc, whose cancel check follows the hook, so
        // prepare returns Cancelled.
        driver.onPrepare = [&] { job.cancel(); };
        job.start();
        EXPECT_EQ(job.wait(), burn::BurnState::Cancelled);
        EXPECT_TRUE(events.failures.empty());
        // Nothing after a cancelled prepare reaches the driver.
        EXPECT_EQ(std::count(driver.calls.begin(), driver.calls.end(), "start"), 0);
    }
    {
        // A step that says cancelled when nobody cancelled names no reason: the stage's message
        // stands for it, as for a failure that only logged the drive's sense line.
        FakeDriver driver;
        driver.cancelAtStart = true;
        Recorder events;
        burn::BurnJob job(driver, { wavTrack(path, 75) }, plainSettings(), events);
        job.start();
        EXPECT_EQ(job.wait(), burn::BurnState::Error);
        // With no reason from the driver, the lead-in stage's message is reported.
        EXPECT_EQ(events.failures, std::vector<std::string> { core::langString(core::StringId::LeadInWriteFailed) });
    }
}

TEST(BurnJob, MissingFileFailsTheJob)
{
    test::TempDir dir;
    FakeDriver driver;
    Recorder events;
    // gone.wav is never written, so opening it fails.
    burn::BurnJob job(driver, { wavTrack(dir / "gone.wav", 75) }, plainSettings(), events);
    job.start();
    EXPECT_EQ(job.wait(), burn::BurnState::Error);
    ASSERT_FALSE(events.failures.empty());
    EXPECT_EQ(events.failures[0], "Can't open file " + (dir / "gone.wav").string() + ".");
}

TEST(BurnJob, CancelWhileWritingOrScanning)
{
    test::TempDir dir;
    auto path = dir.write("long.wav", test::wavBytes(44100, 2, test::rampSamples(44100 * 20, 2)));
    {
        FakeDriver driver;
        // Slow writes keep the job writing long enough for the loop below to see five of them.
        driver.writeDelay = 5ms;
        Recorder events;
        burn::BurnJob job(driver, { wavTrack(path, 20 * 75) }, plainSettings(), events);
        job.start();
        while (driver.writes < 5)
            std::this_thread::sleep_for(1ms);
        job.cancel();
        EXPECT_EQ(job.wait(), burn::BurnState::Cancelled);
        EXPECT_TRUE(events.failures.empty());
        // Data reached the disc, so a cancel ends with an eject as a failure does.
        EXPECT_EQ(driver.calls.back(), "eject");
    }
    {
        FakeDriver driver;
        Recorder events;
        burn::BurnSettings settings;
        settings.normalize = true;
        burn::BurnJob job(driver, { wavTrack(path, 20 * 75), wavTrack(path, 20 * 75) }, settings, events);
        job.start();
        // Cancelling right after start lands in the normalization scan, before any write.
        job.cancel();
        EXPECT_EQ(job.wait(), burn::BurnState::Cancelled);
        EXPECT_TRUE(std::find(driver.calls.begin(), driver.calls.end(), "eject") == driver.calls.end())
            << "nothing was written, nothing to eject";
    }
}

// The failure report goes out with no lock of the job held: a handler that cancels from inside
// it (a dialog closing on the error) returns, and the job still ends as failed and ejects.
TEST(BurnJob, AHandlerMayCancelFromInsideTheFailureReport)
{
    // The third write fails.
    FailingWrite f(3);
    auto job = f.makeJob();
    bool cancelReturned = false;
    f.events.onFailed = [&] {
        job->cancel();
        cancelReturned = true;
    };
    job->start();
    EXPECT_EQ(job->wait(), burn::BurnState::Error);
    EXPECT_TRUE(cancelReturned);
    EXPECT_EQ(f.events.failures.size(), 1u);
    // The cancel comes after the failure and leaves Error as the final state.
    EXPECT_EQ(f.events.states.back(), burn::BurnState::Error) << "the cancel after the end changes nothing";
    EXPECT_EQ(f.driver.calls.back(), "eject");
}

// A tray that does not open is tried once a second for 30 seconds; the job's destruction (the
// dialog closing, the program exiting) ends those retries at once instead of after the 30 s.
TEST(BurnJob, DestroyingTheJobEndsTheEjectRetriesAtOnce)
{
    FailingWrite f(2);
    f.driver.ejectWorks = false;
    auto job = f.makeJob();
    job->start();
    // Waits up to 20 s for the first tray attempt after the failing second write.
    ASSERT_TRUE(f.driver.ejectTried.waitFor(20s));
    EXPECT_FALSE(job->recorderIdle().isSet()) << "the eject thread retries";
    auto destroying = std::chrono::steady_clock::now();
    job.reset();
    // Destruction must return well before the 30 seconds of retries would end.
    EXPECT_LT(std::chrono::steady_clock::now() - destroying, 10s);
    // At one try a second, at most a few attempts fit into the time before destruction.
    EXPECT_LE(f.driver.ejectAttempts, 5);
}

TEST(BurnJob, DiscChecks)
{
    test::TempDir dir;
    auto path = dir.write("a.wav", test::wavBytes(44100, 2, test::rampSamples(1000, 2)));
    using Outcome = burn::DiscCheckResult::Outcome;
    {
        // Raw mode: a track of 2 seconds that is not the last is refused before any command
        // reaches the recorder; as the last track it is burned.
        FakeDriver driver;
        // The name RAW makes the job apply the raw-mode layout rule checked below.
        driver.driverName = "RAW";
        driver.readiness = { burn::RecorderDriver::UnitState::Ready };
        Recorder events;
        burn::BurnJob job(driver, { wavTrack(path, 75 * 2), wavTrack(path, 75 * 3) }, plainSettings(), events);
        auto result = job.checkDisc(events);
        EXPECT_EQ(result.outcome, Outcome::Failed);
        EXPECT_EQ(result.text, "Track 1 (a) lasts 2 seconds. Raw mode puts the 2-second pause before the next track inside the track "
                               "before it, so every track but the last must be longer than 2 seconds. Session-at-once (the SCSI-3 MMC "
                               "driver) burns this layout.");
        EXPECT_TRUE(driver.calls.empty());
        // The one queued Ready is still there, so checkDisc never asked the unit.
        EXPECT_EQ(driver.readiness.size(), 1u) << "no TEST UNIT READY was sent";
        // The same driver with the short track moved last passes the check.
        burn::BurnJob lastShort(driver, { wavTrack(path, 75 * 3), wavTrack(path, 75 * 2) }, plainSettings(), events);
        EXPECT_EQ(lastShort.checkDisc(events).outcome, Outcome::Ready);
    }
    {
        FakeDriver driver;
        // NotReady is answered with a retry, then the unit is ready.
        driver.readiness = { burn::RecorderDriver::UnitState::NotReady, burn::RecorderDriver::UnitState::Ready };
        driver.blanks = { false, true }; // a written disc, then a blank one after Retry
        Recorder events;
        burn::BurnJob job(driver, { wavTrack(path, 75) }, plainSettings(), events);
        EXPECT_EQ(job.checkDisc(events).outcome, Outcome::Ready);
        // One retryNotReady for the unready unit and one retryWrittenDisc for the written disc.
        EXPECT_EQ(events.asked, 2);
        // The written disc is ejected before the retry, and no other tracked call is made.
        EXPECT_EQ(driver.calls, std::vector<std::string> { "eject" });
    }
    {
        FakeDriver driver;
        // 100 frames cannot hold a 150-frame track.
        driver.capacityFrames = 100;
        Recorder events;
        burn::BurnJob job(driver, { wavTrack(path, 75 * 2) }, plainSettings(), events);
        auto result = job.checkDisc(events);
        EXPECT_EQ(result.outcome, Outcome::Failed);
        EXPECT_EQ(result.text, "The CD-R disc space is not enough to burn all the songs. Please delete some entries.");
    }
    {
        // 75 minutes on a disc below 80 minutes that still holds them: past the 74-minute
        // standard, so the over-burn question.
        FakeDriver driver;
        driver.capacityFrames = 350000;
        // One blank flag for each of the two checkDisc calls below.
        driver.blanks = { true, true };
        Recorder events;
        // 75 * 60 * 75 = 337500 frames, 75 minutes, which fits in 350000 frames.
        burn::BurnJob job(driver, { wavTrack(path, 75 * 60 * 75) }, plainSettings(), events);
        EXPECT_EQ(job.checkDisc(events).outcome, Outcome::Declined);
        events.overBurnAnswer = true;
        EXPECT_EQ(job.checkDisc(events).outcome, Outcome::Ready);
    }
    {
        FakeDriver driver;
        // With no disc information at all the check fails with that error.
        driver.blanks = {};
        Recorder events;
        burn::BurnJob job(driver, { wavTrack(path, 75) }, plainSettings(), events);
        EXPECT_EQ(job.checkDisc(events).text, "Error while getting disc information.");
    }
    {
        FakeDriver driver;
        Recorder events;
        // 100 tracks is one more than the limit.
        std::vector<burn::BurnTrack> many(100, wavTrack(path, 75));
        burn::BurnJob job(driver, many, plainSettings(), events);
        auto result = job.checkDisc(events);
        EXPECT_EQ(result.outcome, Outcome::Failed);
        EXPECT_NE(result.text.find("at most 99 tracks"), std::string::npos);
    }
}

TEST(BurnProgress, PermilleText)
{
    // The senders' pairs: frames written x 100 over total frames / 10, and the like.
    EXPECT_EQ(burn::permilleText(burn::permille(1000 * 100, 3000 / 10)), "33.3%");
    // 5 over 1 is 5 permille, 0.5%.
    EXPECT_EQ(burn::permilleText(burn::permille(5, 0)), "0.5%") << "a zero denominator counts as 1";
    EXPECT_EQ(burn::permilleText(burn::permille(0, 10)), "0.0%");
    // 1000 over 1 is 1000 permille, 100.0%.
    EXPECT_EQ(burn::permilleText(burn::permille(1000, 1)), "100.0%");
}

// Each stage's progress rises from near 0 to 100 % as the work goes on, instead of standing at
// 100 % from its first report.
TEST(BurnProgress, ScanAndTrackDataRiseSteadily)
{
    test::TempDir dir;
    // One minute of audio gives the scan and the write enough chunks to report several times.
    auto path = dir.write("minute.wav", test::wavBytes(44100, 2, test::rampSamples(44100 * 60, 2)));
    FakeDriver driver;
    Recorder events;
    burn::BurnSettings settings;
    settings.normalize = true;
    burn::BurnJob job(driver, { wavTrack(path, 60 * 75) }, settings, events);
    job.start();
    ASSERT_EQ(job.wait(), burn::BurnState::Success);
    for (auto const* stage : { &events.scanPermilles, &events.trackPermilles }) {
        auto const& values = *stage;
        ASSERT_GE(values.size(), 3u);
        EXPECT_LT(values.front(), 500) << "the first report comes early";
        EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
        EXPECT_EQ(values.back(), 1000);
        // At least two reports fall strictly between 0 and 100 %, so progress is not a jump from
        // start to end.
        EXPECT_GE(std::count_if(values.begin(), values.end(), [](int v) { return v > 0 && v < 1000; }), 2);
    }
}
