#pragma once

#include "core/base/Error.h"
#include "core/layout/AddQueue.h"
#include "core/layout/LayoutEntry.h"
#include "core/log/LogLine.h"
#include "core/sync/Worker.h"

namespace zd::core {

// The readers that turn a queued file into an entry (WAV from its chunk headers, MP3 by walking
// its frames). Implemented over the audio probes; tests supply their own.
class TrackReaders {
public:
    virtual ~TrackReaders() = default;
    virtual Result<LayoutEntry> readWav(AddRequest const& request) = 0;
    virtual Result<LayoutEntry> readMpeg(AddRequest const& request) = 0;
};

// What the add worker reports. Called on the worker's thread: the GUI posts each call to its
// own thread.
class AddWorkerEvents {
public:
    virtual ~AddWorkerEvents() = default;
    virtual void entryReady(LayoutEntry entry) = 0;
    // The busy cursor: true when the worker starts on a file, false once the queue is empty.
    virtual void busyChanged(bool busy) = 0;
    // Called once the queue is empty after one or more files failed (their lines are logged).
    virtual void showLog() = 0;
};

enum class TrackKind { Wav, Mpeg, Unsupported };

// The reader a file goes to: its extension after the last ".", without regard to case.
TrackKind trackKindOf(std::filesystem::path const& path);

// The add worker: one thread for the life of the program that measures queued files in order.
class AddWorker {
public:
    AddWorker(AddQueue& queue, TrackReaders& readers, AddWorkerEvents& events, LogSink& log);
    AddWorker(AddWorker const&) = delete;
    AddWorker& operator=(AddWorker const&) = delete;

    void start();
    // Asks the thread to end after the file in hand, without waiting for it; an idle worker
    // ends at once. What still waits stays in the queue.
    void requestStop() { m_worker.requestStop(); }
    // Asks the thread to end and waits until it has.
    void stop();

private:
    void run(Event const& stop);
    void handle(AddRequest const& request);
    void reportIdle();

    AddQueue& m_queue;
    TrackReaders& m_readers;
    AddWorkerEvents& m_events;
    LogSink& m_log;
    bool m_busy { false };
    bool m_failedSinceIdle { false };
    // Last: its thread ends before the members it uses go.
    Worker m_worker;
};

}
