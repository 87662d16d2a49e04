/*
 * Tests the background worker that turns queued add requests into layout entries. Recorder stands
 * in for the readers, the event sink and the log, and records every call in order under a mutex,
 * since the worker calls it from its own thread. Each test pushes requests into an AddQueue,
 * starts the worker, waits for the queue to drain or pauses the worker mid-file, and stops it. It
 * then compares the recorded calls with the expected sequence.
 */
#include "core/layout/AddWorker.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <mutex>

using namespace zd;

namespace {

struct Recorder : core::TrackReaders, core::AddWorkerEvents, core::LogSink {
    std::mutex mutex;
    std::vector<std::string> calls;
    // When set, reading a WAV file says so and then waits until the test lets it go on.
    core::Event* reading { nullptr };
    // reading and proceed must be set together: readWav sets the first and then waits on the
    // second.
    core::Event* proceed { nullptr };

    void note(std::string call)
    {
        std::lock_guard lock(mutex);
        calls.push_back(std::move(call));
    }
    Result<core::LayoutEntry> readWav(core::AddRequest const& request) override
    {
        note("wav " + request.path.string());
        if (reading) {
            reading->set();
            proceed->wait();
        }
        core::LayoutEntry entry;
        entry.path = request.path.string();
        entry.artist = request.artist;
        entry.checked = request.checked;
        return entry;
    }
    Result<core::LayoutEntry> readMpeg(core::AddRequest const& request) override
    {
        note("mp3 " + request.path.string());
        // The error text ends with a newline, but the recorded log line has none, so the worker
        // trims it before logging.
        return Error::io("Can't open file " + request.path.string() + ".\n");
    }
    void entryReady(core::LayoutEntry entry) override { note("entry " + entry.path + " " + entry.artist); }
    void busyChanged(bool busy) override { note(busy ? "busy" : "idle"); }
    void showLog() override { note("show log"); }
    void log(std::string_view text) override { note("log " + std::string(text)); }
};

}

TEST(AddWorker, SendsEachFileToItsReaderInOrderAndShowsTheLogOnceIdle)
{
    Recorder recorder;
    core::AddQueue queue;
    core::AddWorker worker(queue, recorder, recorder, recorder);
    queue.push({ { "/a/One.WAV", "Artist", "Album", true }, { "/a/two.mp3", {}, {}, true },
        { "/a/notes.ogg", {}, {}, true }, { "/a/noextension", {}, {}, true } });
    worker.start();
    queue.waitUntilDrained();
    worker.stop();

    // The extension is matched without regard to case, a reader error or an unsupported extension
    // becomes a log line, and the log is shown only after the worker goes idle.
    EXPECT_EQ(recorder.calls, (std::vector<std::string> {
        "busy",
        "wav /a/One.WAV",
        "entry /a/One.WAV Artist",
        "mp3 /a/two.mp3",
        "log Can't open file /a/two.mp3.",
        "log File format of file /a/notes.ogg is not supported.",
        "log File format of file /a/noextension is not supported.",
        "idle",
        "show log",
    }));
}

TEST(AddWorker, ClearingTheQueueDropsWhatWaits)
{
    Recorder recorder;
    core::AddQueue queue;
    queue.push({ { "/a/1.wav", {}, {}, true }, { "/a/2.wav", {}, {}, true } });
    // The requests are cleared before the worker exists, so it finds nothing and not even busy is
    // reported.
    queue.clear();
    core::AddWorker worker(queue, recorder, recorder, recorder);
    worker.start();
    queue.waitUntilDrained();
    worker.stop();
    EXPECT_TRUE(recorder.calls.empty());
}

TEST(AddWorker, ExtensionRule)
{
    EXPECT_EQ(core::trackKindOf("/x/a.wav"), core::TrackKind::Wav);
    EXPECT_EQ(core::trackKindOf("/x/a.Mp3"), core::TrackKind::Mpeg);
    // Only the file name's last extension counts. An extension on a folder or an extra suffix
    // makes the file unsupported, while a bare ".wav" name still counts as WAV.
    EXPECT_EQ(core::trackKindOf("/x.mp3/a"), core::TrackKind::Unsupported);
    EXPECT_EQ(core::trackKindOf("/x/a.mp3.txt"), core::TrackKind::Unsupported);
    EXPECT_EQ(core::trackKindOf("/x/.wav"), core::TrackKind::Wav);
}

// An idle worker waits on its queue without a period: a stop ends it at once. Ten rounds of
// add, drain and stop take far less than one second, where a worker that looked at its stop flag
// every 200 ms would need two.
TEST(AddWorker, StopWhileIdleEndsTheWorkerAtOnce)
{
    Recorder recorder;
    core::AddQueue queue;
    core::AddWorker worker(queue, recorder, recorder, recorder);
    auto began = std::chrono::steady_clock::now();
    for (int round = 0; round < 10; ++round) {
        queue.push({ "/a/" + std::to_string(round) + ".wav", {}, {}, true });
        worker.start();
        queue.waitUntilDrained();
        worker.stop();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(1));
    // Each round reports idle exactly once, so every start and stop pair ran a full cycle.
    EXPECT_EQ(std::count(recorder.calls.begin(), recorder.calls.end(), "idle"), 10);
}

TEST(AddWorker, StopWhileBusyFinishesTheFileInHandAndLeavesTheRest)
{
    Recorder recorder;
    core::Event reading;
    core::Event proceed;
    recorder.reading = &reading;
    recorder.proceed = &proceed;
    core::AddQueue queue;
    core::AddWorker worker(queue, recorder, recorder, recorder);
    queue.push({ { "/a/1.wav", {}, {}, true }, { "/a/2.wav", {}, {}, true } });
    worker.start();
    reading.wait();
    // The stop is requested while the first file is still being read. Once proceed lets that read
    // finish, the entry is delivered and the second file is never taken.
    worker.requestStop();
    proceed.set();
    worker.stop();
    // The entry line ends in a space because the artist is empty. No idle call follows, since the
    // worker stopped while busy.
    EXPECT_EQ(recorder.calls, (std::vector<std::string> { "busy", "wav /a/1.wav", "entry /a/1.wav " }));
    EXPECT_FALSE(queue.empty()) << "the second file still waits";
}
