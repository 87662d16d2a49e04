#pragma once

#include "audio/pcm/PcmBlock.h"
#include "core/sync/Event.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace zd::audio {

// The bounded queue between a feed (producer) and the recorder writer or the sound output
// (consumer). A producer adds a block only while fewer than 100 wait, about 100 seconds and
// 17.6 MB of audio; that is the only back-pressure, and no audio is ever dropped. Both waits end
// as soon as their stop event is set.
class PcmQueue {
public:
    static constexpr std::size_t kCapacity = 100;

    // Waits until there is room for one block. False when `stop` is set (at once, also when
    // there is room).
    bool waitForRoom(core::Event const& stop) const;

    void push(std::unique_ptr<PcmBlock> block);

    // The oldest block, waiting until one arrives; null once `stop` is set and no block waits.
    std::unique_ptr<PcmBlock> pop(core::Event const& stop);
    // The oldest block, or null when none waits.
    std::unique_ptr<PcmBlock> tryPop();

    std::size_t size() const;
    // Frees every waiting block (cancel, error).
    void clear();

private:
    std::unique_ptr<PcmBlock> takeFront();

    mutable std::mutex m_mutex;
    std::condition_variable m_arrived;
    mutable std::condition_variable m_taken;
    std::deque<std::unique_ptr<PcmBlock>> m_blocks;
};

}
