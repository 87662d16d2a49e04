#pragma once

#include "audio/pcm/PcmQueue.h"
#include "burn/driver/RecorderDriver.h"
#include "burn/job/BurnReports.h"
#include "burn/job/BurnTrack.h"
#include "burn/job/DiscCheck.h"
#include "core/sync/Event.h"
#include "core/sync/Worker.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <vector>

namespace zd::burn {

// One burn of a layout: the checks before writing, then up to four threads: the scan thread
// (normalization), the feed thread (every track to one-second blocks of CD audio), the burn
// thread (the driver writes them) and, after an error or a cancel while writing, the eject
// thread. Reports go to `events` from those threads, never while the job holds a lock; questions
// go to the caller's BurnQuestions during checkDisc only.
class BurnJob {
public:
    BurnJob(RecorderDriver& driver, std::vector<BurnTrack> tracks, BurnSettings settings, BurnJobEvents& events);
    ~BurnJob();
    BurnJob(BurnJob const&) = delete;
    BurnJob& operator=(BurnJob const&) = delete;

    // More than 99 tracks cannot go on one disc: the text that refuses them, or empty.
    std::string trackCountProblem() const;
    // Raw mode takes the 2-second pause before a track from the end of the track before it, so
    // every track but the last must be longer than the pause; empty when the layout fits.
    std::string shortTrackProblem() const;
    // The checks of the OK button. Only `Ready` lets start() follow.
    DiscCheckResult checkDisc(BurnQuestions& questions);

    // Starts the job after the checks: normalization (when on), then feeding and writing.
    void start();
    // Cancel from any state: stops every thread, empties the queue and, while writing, ejects.
    void cancel();
    // Waits until the job has ended (Success, Error or Cancelled), its end has been reported and
    // every thread is done. Destroying the job cancels it and ends the eject retries.
    BurnState wait();

    BurnState state() const;
    // The tracks with their scan results, to be recorded in the layout entries.
    std::vector<BurnTrack> const& tracks() const { return m_tracks; }
    std::uint64_t totalBytes() const { return m_totalBytes; }
    // Set while no thread of the job talks to the recorder.
    core::Event& recorderIdle() { return m_recorderIdle; }

private:
    class FeedReports;

    // Moves to `to` when the job is in one of `from` and queues the state report, then
    // `alsoReport`; the state before, or nothing. deliverReports() sends them.
    std::optional<BurnState> moveTo(BurnState to, std::initializer_list<BurnState> from, std::function<void()> alsoReport = {});
    bool terminal() const;
    // The state and end reports leave in the order the job decided them but never while it holds a
    // lock: they are queued under m_mutex, and the thread that finds nobody delivering delivers
    // the queue, including what other threads add meanwhile. The caller holds no lock.
    void deliverReports();
    void report(std::function<void()> what);
    // Starts the eject thread; the caller holds the thread lock.
    void startEjecting();
    void fail(std::string const& text);
    // Ends a running job in state Error or Cancelled: stops every thread, empties the queue and,
    // while writing, ejects.
    void end(BurnState to, std::function<void()> alsoReport);
    // A driver step ended in `error`: nothing more while the job is being cancelled, else the job
    // fails with the driver's text, or with the stage's message when the driver has none (a
    // cancel, or a failure that only logged the drive's sense line).
    void driverFailed(Error const& error, core::StringId stageMessage);
    void scanThread();
    void startWriting();
    void feedThread();
    void burnThread();
    void ejectThread(core::Event const& stop);
    BurnPlan makePlan() const;
    std::string successDetails() const;

    RecorderDriver& m_driver;
    std::vector<BurnTrack> m_tracks;
    BurnSettings m_settings;
    BurnJobEvents& m_events;
    std::uint64_t m_totalBytes { 0 };

    audio::PcmQueue m_queue;
    core::Event m_cancel;
    core::Event m_recorderIdle { core::Event::Initially::Set };
    std::unique_ptr<FeedReports> m_feedReports;

    mutable std::mutex m_mutex;
    std::condition_variable m_ended;
    BurnState m_state { BurnState::Parameters };
    std::deque<std::function<void()>> m_reports;
    bool m_delivering { false };
    std::chrono::steady_clock::time_point m_started;

    std::mutex m_threadsMutex;
    // Last: their threads end before the members they use go.
    core::Worker m_scan;
    core::Worker m_feed;
    core::Worker m_burn;
    core::Worker m_eject;
};

}
