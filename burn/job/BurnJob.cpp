#include "burn/job/BurnJob.h"

#include "audio/feed/Mp3Feeds.h"
#include "audio/feed/WavFeeds.h"
#include "audio/normalize/NormalizePass.h"
#include "audio/pcm/CdPcm.h"
#include "burn/job/ProgramAreaWriter.h"
#include "core/layout/AddWorker.h"
#include "core/strings/Language.h"
#include "core/text/Text.h"
#include "disc/CdLimits.h"

#include <algorithm>

namespace zd::burn {

namespace {

using namespace std::chrono_literals;

// The eject thread tries once a second, at most 30 times.
constexpr auto kEjectRetry = 1000ms;
constexpr int kEjectAttempts = 30;

}

// Carries the feeds' and the scan's reports into the job.
class BurnJob::FeedReports final : public audio::FeedEvents {
public:
    FeedReports(BurnJob& job, std::uint64_t scanDenominator) : m_job(job), m_denominator(scanDenominator) { }
    void progress(std::uint64_t bytesDone) override { m_job.m_events.scanProgress(bytesDone, m_denominator); }
    void failed(std::string const& text) override { m_job.fail(text); }

private:
    BurnJob& m_job;
    std::uint64_t m_denominator;
};

int permille(std::uint64_t numerator, std::uint64_t denominator)
{
    if (denominator == 0)
        denominator = 1;
    // The pairs are already scaled (frames x 100 over total frames / 10, bytes over total / 1000,
    // written x 1000 over total): their quotient is the permille.
    std::uint64_t value = numerator / denominator;
    return static_cast<int>(std::min<std::uint64_t>(value, 1000));
}

std::string permilleText(int value) { return core::text::format("%d.%d%%", value / 10, value % 10); }

BurnJob::BurnJob(RecorderDriver& driver, std::vector<BurnTrack> tracks, BurnSettings settings, BurnJobEvents& events)
    : m_driver(driver)
    , m_tracks(std::move(tracks))
    , m_settings(std::move(settings))
    , m_events(events)
{
    std::uint64_t toScan = 0;
    for (auto const& track : m_tracks) {
        m_totalBytes += track.size;
        if (!track.scanned)
            toScan += track.size;
    }
    m_feedReports = std::make_unique<FeedReports>(*this, toScan / 1000);
}

BurnJob::~BurnJob()
{
    cancel();
    // The job goes away (its dialog closes, the program exits): a tray that does not open is not
    // tried again.
    m_eject.requestStop();
    wait();
}

std::string BurnJob::trackCountProblem() const
{
    if (disc::checkTrackCount(m_tracks.size()))
        return {};
    return core::text::format("An audio CD holds at most %d tracks; %zu are checked. Uncheck some of them and burn the rest on another disc.",
        disc::kMaxTracks, m_tracks.size());
}

std::string BurnJob::shortTrackProblem() const
{
    constexpr std::uint32_t kPauseBytes = disc::kPregapFrames * disc::kSectorBytes;
    if (m_driver.name() != "RAW")
        return {};
    for (std::size_t i = 0; i + 1 < m_tracks.size(); ++i) {
        if (m_tracks[i].size > kPauseBytes)
            continue;
        return core::text::format("Track %zu (%s) lasts %u seconds. Raw mode puts the 2-second pause before the next track "
                                  "inside the track before it, so every track but the last must be longer than 2 seconds. "
                                  "Session-at-once (the SCSI-3 MMC driver) burns this layout.",
            i + 1, m_tracks[i].title.c_str(), m_tracks[i].size / audio::kCdSecondBytes);
    }
    return {};
}

DiscCheckResult BurnJob::checkDisc(BurnQuestions& questions)
{
    // Both checks come before any command goes to the recorder.
    if (auto problem = trackCountProblem(); !problem.empty())
        return { DiscCheckResult::Outcome::Failed, problem, 0 };
    if (auto problem = shortTrackProblem(); !problem.empty())
        return { DiscCheckResult::Outcome::Failed, problem, 0 };
    return zd::burn::checkDisc(m_driver, m_totalBytes, questions);
}

BurnState BurnJob::state() const
{
    std::lock_guard lock(m_mutex);
    return m_state;
}

bool BurnJob::terminal() const
{
    BurnState current = state();
    return current == BurnState::Error || current == BurnState::Success || current == BurnState::Cancelled;
}

std::optional<BurnState> BurnJob::moveTo(BurnState to, std::initializer_list<BurnState> from, std::function<void()> alsoReport)
{
    std::lock_guard lock(m_mutex);
    BurnState before = m_state;
    if (std::find(from.begin(), from.end(), before) == from.end())
        return std::nullopt;
    m_state = to;
    m_reports.push_back([this, to] { m_events.stateChanged(to); });
    if (alsoReport)
        m_reports.push_back(std::move(alsoReport));
    return before;
}

void BurnJob::report(std::function<void()> what)
{
    {
        std::lock_guard lock(m_mutex);
        m_reports.push_back(std::move(what));
    }
    deliverReports();
}

void BurnJob::deliverReports()
{
    {
        std::unique_lock lock(m_mutex);
        if (m_delivering)
            return;
        m_delivering = true;
        while (!m_reports.empty()) {
            auto next = std::move(m_reports.front());
            m_reports.pop_front();
            lock.unlock();
            next();
            lock.lock();
        }
        m_delivering = false;
    }
    m_ended.notify_all();
}

void BurnJob::start()
{
    m_started = std::chrono::steady_clock::now();
    if (!moveTo(BurnState::Scanning, { BurnState::Parameters }))
        return;
    deliverReports();
    if (!m_settings.normalize) {
        startWriting();
        return;
    }
    report([this] { m_events.stageChanged(BurnStage::Normalizing); });
    std::lock_guard threads(m_threadsMutex);
    // A cancel since the move ended the job before its first thread.
    if (state() == BurnState::Scanning)
        m_scan.start([this](core::Event const&) { scanThread(); });
}

void BurnJob::scanThread()
{
    std::vector<audio::NormalizeTrack> scan;
    for (auto const& track : m_tracks)
        scan.push_back({ track.path, track.peak, track.skipGain, track.scanned });
    std::uint64_t done = 0;
    audio::FeedResult result = audio::normalizePass(scan, m_settings.levels, done, m_cancel, *m_feedReports, m_settings.resyncLimit);
    if (result != audio::FeedResult::Done)
        return;
    for (std::size_t i = 0; i < m_tracks.size(); ++i) {
        m_tracks[i].peak = scan[i].peak;
        m_tracks[i].skipGain = scan[i].skipGain;
    }
    startWriting();
}

// The move to Burning is reported before the writing threads start, so that the dialog hears of
// it before anything they report.
void BurnJob::startWriting()
{
    // The scan is over (or was not wanted): every track now counts as scanned.
    for (auto& track : m_tracks)
        track.scanned = true;
    if (m_cancel.isSet()
        || !moveTo(BurnState::Burning, { BurnState::Scanning }, [this] { m_events.stageChanged(BurnStage::TableOfContents); }))
        return;
    deliverReports();
    std::lock_guard threads(m_threadsMutex);
    // A cancel or failure since the move has ended the job and started the eject thread, which
    // finds the burn thread done.
    if (state() != BurnState::Burning)
        return;
    m_recorderIdle.reset();
    m_feed.start([this](core::Event const&) { feedThread(); });
    m_burn.start([this](core::Event const&) { burnThread(); });
}

void BurnJob::feedThread()
{
    audio::FeedTarget target { m_queue, m_cancel, *m_feedReports };
    for (auto const& track : m_tracks) {
        audio::NormalizeTrack levels { track.path, track.peak, track.skipGain, true };
        audio::TrackGain gain = audio::trackGain(levels, m_settings.normalize, m_settings.levels);
        audio::FeedResult result = audio::FeedResult::Done;
        switch (core::trackKindOf(track.path)) {
        case core::TrackKind::Wav:
            result = audio::burnFeedWav(track.path, gain, target);
            break;
        case core::TrackKind::Mpeg:
            result = audio::burnFeedMp3(track.path, gain, target, m_settings.resyncLimit);
            break;
        case core::TrackKind::Unsupported:
            break;
        }
        if (result != audio::FeedResult::Done)
            return;
    }
    if (m_queue.waitForRoom(m_cancel))
        m_queue.push(audio::PcmBlock::make(audio::BlockKind::JobEnd));
}

BurnPlan BurnJob::makePlan() const
{
    BurnPlan plan;
    for (auto const& track : m_tracks)
        plan.tracks.push_back({ static_cast<int>(track.size / disc::kSectorBytes), disc::kPregapFrames, track.title, track.artist });
    plan.albumTitle = m_settings.albumTitle;
    plan.albumArtist = m_settings.albumArtist;
    plan.simulate = m_settings.simulate;
    plan.burnProof = m_settings.burnProof;
    plan.checkBufferCapacity = m_settings.checkBufferCapacity;
    plan.speed = burnSpeedOf(m_settings.speedIndex);
    // A forced choice is honoured: the box, once offered and ticked, writes CD-TEXT.
    plan.writeCdText = m_settings.writeCdText && (m_driver.cdTextCapable() || m_settings.forceCdText);
    return plan;
}

void BurnJob::driverFailed(Error const& error, core::StringId stageMessage)
{
    if (m_cancel.isSet())
        return;
    fail(error.kind == ErrorKind::Cancelled || error.text.empty() ? core::langString(stageMessage) : error.text);
}

void BurnJob::burnThread()
{
    BurnPlan plan = makePlan();
    m_events.logLine(core::langString(m_settings.simulate ? core::StringId::SimulationStarted : core::StringId::BurningStarted), false);

    std::vector<int> frames;
    for (auto const& track : plan.tracks)
        frames.push_back(track.frames);
    if (auto prepared = m_driver.prepareDisc(std::move(plan), m_events, m_cancel); !prepared) {
        driverFailed(prepared.error(), core::StringId::DiscInformationFailed);
        return;
    }
    if (auto started = m_driver.startDisc(m_events, m_cancel); !started) {
        driverFailed(started.error(), core::StringId::LeadInWriteFailed);
        return;
    }
    m_events.stageChanged(BurnStage::TrackData);

    ProgramAreaWriter writer(m_driver, frames, m_cancel, m_events);
    while (!m_cancel.isSet()) {
        auto block = m_queue.pop(m_cancel);
        if (!block)
            return;
        if (block->kind != audio::BlockKind::JobEnd) {
            // Whatever the recorder said is in the log; the user reads the track data message.
            if (auto written = writer.write(*block); !written) {
                if (!m_cancel.isSet())
                    fail(core::langString(core::StringId::DataWriteFailedTrySlowerSpeed));
                return;
            }
            continue;
        }
        m_events.trackProgress(1000, 1);
        m_events.stageChanged(BurnStage::Closing);
        if (auto finished = m_driver.finishDisc(writer.nextLba(), m_events, m_cancel); !finished) {
            driverFailed(finished.error(), core::StringId::LeadOutWriteFailed);
            return;
        }
        m_events.logLine(core::langString(m_settings.simulate ? core::StringId::SimulationCompleted : core::StringId::BurningCompleted), false);
        m_events.closingProgress(1000, 1);
        std::string headline = core::langString(m_settings.simulate ? core::StringId::SimulationPassed : core::StringId::BurnSucceeded);
        std::string details = successDetails();
        if (moveTo(BurnState::Success, { BurnState::Burning },
                [this, headline, details] { m_events.succeeded(headline, details); })) {
            m_recorderIdle.set();
            deliverReports();
        }
        return;
    }
}

std::string BurnJob::successDetails() const
{
    auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - m_started).count();
    return core::langFormat(core::StringId::BurnSummary, static_cast<int>(m_tracks.size()), static_cast<int>(m_totalBytes / (60 * audio::kCdSecondBytes)),
        static_cast<int>((m_totalBytes / audio::kCdSecondBytes) % 60), static_cast<int>(elapsed / 60), static_cast<int>(elapsed % 60));
}

// Failing and cancelling hold the thread lock while they move to their end state and start the
// eject thread, so that wait(), which takes the same lock once the job has ended, always finds
// and joins the eject thread. Their reports go out after the lock is released: a handler may
// call back into the job (cancel from inside the failure report).
void BurnJob::fail(std::string const& text)
{
    end(BurnState::Error, [this, text] {
        m_events.logLine(text, true);
        m_events.failed(text);
    });
}

void BurnJob::cancel() { end(BurnState::Cancelled, {}); }

void BurnJob::end(BurnState to, std::function<void()> alsoReport)
{
    {
        std::lock_guard threads(m_threadsMutex);
        auto before = moveTo(to, { BurnState::Scanning, BurnState::Burning }, std::move(alsoReport));
        if (!before)
            return;
        m_cancel.set();
        m_queue.clear();
        if (*before == BurnState::Burning)
            startEjecting();
    }
    deliverReports();
}

void BurnJob::startEjecting()
{
    if (!m_eject.started())
        m_eject.start([this](core::Event const& stop) { ejectThread(stop); });
}

void BurnJob::ejectThread(core::Event const& stop)
{
    // The burn thread must be done with the recorder before the tray moves.
    m_burn.finished().wait();
    m_recorderIdle.reset();
    for (int attempt = 0; attempt < kEjectAttempts && !m_driver.moveTray(Tray::Eject).ok(); ++attempt) {
        if (stop.waitFor(kEjectRetry))
            break;
    }
    m_recorderIdle.set();
}

BurnState BurnJob::wait()
{
    {
        std::unique_lock lock(m_mutex);
        m_ended.wait(lock, [&] {
            bool ended = m_state == BurnState::Parameters || m_state == BurnState::Error || m_state == BurnState::Success
                || m_state == BurnState::Cancelled;
            return ended && m_reports.empty() && !m_delivering;
        });
    }
    // Once the job has ended no thread is started any more; a failure or cancel that is still
    // starting the eject thread holds this lock until it has.
    { std::lock_guard threads(m_threadsMutex); }
    for (core::Worker* worker : { &m_scan, &m_feed, &m_burn, &m_eject })
        worker->join();
    return state();
}

}
