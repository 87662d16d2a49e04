/*
 * Tests Event, its Waker and Worker. A Waker links an event to a mutex and condition variable, or
 * to a function, so that setting the event reaches a waiter blocked on something else. Worker runs
 * a body on another thread and hands it a stop event. finished() and started() follow the body's
 * end and the join, and the destructor stops and joins.
 */
#include "core/sync/Worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

using namespace zd;
using namespace std::chrono_literals;

// A wait on some other condition variable, ended by an event through a waker: the waiter never
// times out, so only the waker can end it.
TEST(EventWaker, SettingTheEventEndsAWaitOnAnotherConditionVariable)
{
    core::Event stop;
    std::mutex mutex;
    std::condition_variable changed;
    bool work = false;
    std::promise<void> waiting;
    auto waiter = std::async(std::launch::async, [&] {
        core::Event::Waker waker(stop, mutex, changed);
        std::unique_lock lock(mutex);
        // The promise is set while the mutex is held, so the main thread's timeout check starts
        // only after the waiter has taken the lock.
        waiting.set_value();
        changed.wait(lock, [&] { return work || stop.isSet(); });
        return work;
    });
    waiting.get_future().wait();
    // Fifty milliseconds without an end shows the wait does not end by itself.
    EXPECT_EQ(waiter.wait_for(50ms), std::future_status::timeout);
    stop.set();
    ASSERT_EQ(waiter.wait_for(10s), std::future_status::ready);
    // work is still false, so the wait ended through the stop event alone.
    EXPECT_FALSE(waiter.get());
}

TEST(EventWaker, CallsItsFunctionOnEverySetWhileItLives)
{
    core::Event event;
    int calls = 0;
    {
        // Set, reset and set give two calls. The set after the waker's scope gives none, so calls
        // ends at 2.
        core::Event::Waker waker(event, [&] { ++calls; });
        event.set();
        event.reset();
        event.set();
    }
    event.set();
    EXPECT_EQ(calls, 2);
}

TEST(Worker, StopWakesTheBodyAndFinishedFollowsItsEnd)
{
    core::Worker worker;
    // A worker that never started counts as finished.
    EXPECT_TRUE(worker.finished().isSet()) << "nothing runs yet";
    core::Event entered;
    worker.start([&](core::Event const& stop) {
        entered.set();
        stop.wait();
    });
    entered.wait();
    EXPECT_TRUE(worker.started());
    EXPECT_FALSE(worker.finished().isSet());
    worker.requestStop();
    ASSERT_TRUE(worker.finished().waitFor(10s));
    // started() turns false only after join, not when finished is set.
    worker.join();
    EXPECT_FALSE(worker.started());

    // A new start clears the stop of the last one.
    std::promise<bool> stoppedAtStart;
    // The body reports whether stop is already set on entry. false shows that start clears it.
    worker.start([&](core::Event const& stop) { stoppedAtStart.set_value(stop.isSet()); });
    EXPECT_FALSE(stoppedAtStart.get_future().get());
}

TEST(Worker, DestructionStopsAndJoinsARunningBody)
{
    std::atomic<bool> ended { false };
    core::Event entered;
    {
        core::Worker worker;
        worker.start([&](core::Event const& stop) {
            entered.set();
            stop.wait();
            ended = true;
        });
        entered.wait();
    }
    EXPECT_TRUE(ended);
}
