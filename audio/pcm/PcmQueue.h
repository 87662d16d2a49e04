#pragma once

#include "audio/pcm/PcmBlock.h"
#include "core/sync/Event.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace zd::audio {

// The bounded queue between a feed (producer) and the recorder writer or the sound output
// (consumer). A producer adds a block only while fewer than 100 wait, about 100 seconds and
// 17.6 MB of audio; that is the only back-pressure, and no audio is ever dropped.
class PcmQueue {
public:
    static constexpr std::size_t kCapacity = 100;

    // Waits until there is room for one block, looking again every `period` as the feeds do
    // (the burn feed once a second), but returning at once when `stop` is set. False when
    // stopped.
    bool waitForRoom(core::Event const& stop, std::chrono::milliseconds period) const;

    void push(std::unique_ptr<PcmBlock> block);

    // The oldest block, waiting up to `timeout` for one to arrive; null when none came.
    std::unique_ptr<PcmBlock> pop(std::chrono::milliseconds timeout);

    std::size_t size() const;
    // Frees every waiting block (cancel, error).
    void clear();

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::deque<std::unique_ptr<PcmBlock>> m_blocks;
};

}
