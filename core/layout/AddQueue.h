#pragma once

#include "core/sync/Event.h"

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zd::core {

// A file waiting to be measured and added: every producer (Add Files, dropped files, playlists,
// the import's finished tracks) queues one per file.
struct AddRequest {
    std::filesystem::path path;
    std::string artist; // a WAV entry takes these over (the import fills them)
    std::string album;
    bool checked { true };
};

// The add queue: producers on any thread, one consumer (the add worker). Waiting for work ends
// when the consumer's stop event is set or the queue is closed.
class AddQueue {
public:
    void push(AddRequest request);
    void push(std::vector<AddRequest> requests);
    // Drops everything that waits (Clear Search Result, a new search or listing).
    void clear();

    // The next request without waiting; nothing when none waits or the queue was closed. The
    // consumer calls `done()` once it has handled a request it popped.
    std::optional<AddRequest> tryPop();
    void done();
    // Waits until a request waits, the queue is closed or `stop` is set. True when a request
    // waits.
    bool waitForWork(Event const& stop) const;
    bool empty() const;

    // Waits until nothing waits and nothing is being handled (scripts and tests use it).
    void waitUntilDrained() const;

    // Wakes the consumer for good: pop() returns nothing from now on.
    void close();

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    mutable std::condition_variable m_drained;
    std::deque<AddRequest> m_items;
    int m_inFlight { 0 };
    bool m_closed { false };
};

}
