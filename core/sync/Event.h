#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>

namespace zd::core {

// A manual-reset event: once set it stays set, waking every waiter, until reset. Used for stop
// requests and for "idle"/"finished" signals between threads.
class Event {
public:
    class Waker;

    enum class Initially { Reset, Set };
    explicit Event(Initially state = Initially::Reset) : m_set(state == Initially::Set) { }
    Event(Event const&) = delete;
    Event& operator=(Event const&) = delete;

    void set()
    {
        { std::lock_guard lock(m_mutex); m_set = true; }
        m_changed.notify_all();
        // The wakers run after the state lock is released: they take the locks of the waits
        // they wake, and those waits look at this event while holding them.
        std::lock_guard wakers(m_wakersMutex);
        for (auto const& wake : m_wakers)
            wake();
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
    // True when the event was set within `timeout`; returns as soon as it is set.
    bool waitFor(std::chrono::milliseconds timeout) const
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] { return m_set; });
    }

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    bool m_set;
    mutable std::mutex m_wakersMutex;
    mutable std::list<std::function<void()>> m_wakers;
};

// Lets an event end a wait on something else: a queue's condition variable or a socket. While
// the waker lives, every set() of the event calls its function on the setting thread. Destroying
// the waker waits for a call in progress, so the function may use what the waiter owns.
//
// Create the waker before taking the lock that its function takes, check the event after taking
// that lock (a set() before the waker existed calls nothing), and destroy the waker after
// releasing the lock.
class Event::Waker {
public:
    Waker(Event const& event, std::function<void()> wake) : m_event(event)
    {
        std::lock_guard wakers(m_event.m_wakersMutex);
        m_entry = m_event.m_wakers.insert(m_event.m_wakers.end(), std::move(wake));
    }
    // The common case: wakes the waiters of `changed`, taking `mutex` so that a waiter between
    // its check and its wait cannot miss the call.
    Waker(Event const& event, std::mutex& mutex, std::condition_variable& changed)
        : Waker(event, [&mutex, &changed] {
            { std::lock_guard lock(mutex); }
            changed.notify_all();
        })
    {
    }
    ~Waker()
    {
        std::lock_guard wakers(m_event.m_wakersMutex);
        m_event.m_wakers.erase(m_entry);
    }
    Waker(Waker const&) = delete;
    Waker& operator=(Waker const&) = delete;

private:
    Event const& m_event;
    std::list<std::function<void()>>::iterator m_entry;
};

}
