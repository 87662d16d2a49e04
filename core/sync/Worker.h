#pragma once

#include "core/sync/Event.h"

#include <functional>
#include <mutex>
#include <thread>

namespace zd::core {

// One background thread with its stop event: what every long job of the engine (adding files,
// a folder search, an extraction, a CDDB exchange, the burn job's threads) keeps around its
// loop. The body gets the stop event and observes it in every wait; `finished` is set once the
// body has returned, however it returned. Destroying the worker asks it to stop and joins it.
class Worker {
public:
    using Body = std::function<void(Event const& stop)>;

    Worker() = default;
    ~Worker();
    Worker(Worker const&) = delete;
    Worker& operator=(Worker const&) = delete;

    // Runs `body` on a new thread with the stop and finished events cleared. The thread of an
    // earlier start is joined first; it is not asked to stop.
    void start(Body body);
    void requestStop() { m_stop.set(); }
    // Waits for the thread to end; returns at once when none was started. Callable from any
    // thread but the worker's own.
    void join();
    // True from start() until join().
    bool started() const;

    Event const& stopEvent() const { return m_stop; }
    // Set while no body runs (also before the first start).
    Event const& finished() const { return m_finished; }

private:
    Event m_stop;
    Event m_finished { Event::Initially::Set };
    mutable std::mutex m_threadMutex;
    std::thread m_thread;
};

}
