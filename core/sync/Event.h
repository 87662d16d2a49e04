#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace zd::core {

// A manual-reset event: once set it stays set, waking every waiter, until reset. Used for stop
// requests and for "idle"/"finished" signals between threads.
class Event {
public:
    enum class Initially { Reset, Set };
    explicit Event(Initially state = Initially::Reset) : m_set(state == Initially::Set) { }

    void set()
    {
        { std::lock_guard lock(m_mutex); m_set = true; }
        m_changed.notify_all();
    }
    void reset()
    {
        std::lock_guard lock(m_mutex);
        m_set = false;
    }
    bool isSet() const
    {
        std::lock_guard lock(m_mutex);
        return m_set;
    }
    void wait() const
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_set; });
    }
    // True when the event was set within `timeout`.
    bool waitFor(std::chrono::milliseconds timeout) const
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] { return m_set; });
    }

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    bool m_set;
};

}
