#include "audio/pcm/PcmQueue.h"

namespace zd::audio {

bool PcmQueue::waitForRoom(core::Event const& stop, std::chrono::milliseconds period) const
{
    while (!stop.isSet()) {
        if (size() < kCapacity)
            return true;
        if (stop.waitFor(period))
            return false;
    }
    return false;
}

void PcmQueue::push(std::unique_ptr<PcmBlock> block)
{
    {
        std::lock_guard lock(m_mutex);
        m_blocks.push_back(std::move(block));
    }
    m_arrived.notify_one();
}

std::unique_ptr<PcmBlock> PcmQueue::pop(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    if (!m_arrived.wait_for(lock, timeout, [&] { return !m_blocks.empty(); }))
        return nullptr;
    auto block = std::move(m_blocks.front());
    m_blocks.pop_front();
    return block;
}

std::size_t PcmQueue::size() const
{
    std::lock_guard lock(m_mutex);
    return m_blocks.size();
}

void PcmQueue::clear()
{
    std::lock_guard lock(m_mutex);
    m_blocks.clear();
}

}
