/*
 * Guards a deque of owned blocks with one mutex and two condition variables. m_arrived wakes a
 * consumer waiting in pop after push. m_taken wakes producers waiting in waitForRoom after
 * takeFront or clear. Each wait also builds a Waker from its stop event, mutex and condition
 * variable.
 */
#include "audio/pcm/PcmQueue.h"

namespace zd::audio {

bool PcmQueue::waitForRoom(core::Event const& stop) const
{
    core::Event::Waker waker(stop, m_mutex, m_taken);
    std::unique_lock lock(m_mutex);
    m_taken.wait(lock, [&] { return stop.isSet() || m_blocks.size() < kCapacity; });
    return !stop.isSet();
}

void PcmQueue::push(std::unique_ptr<PcmBlock> block)
{
    {
        std::lock_guard lock(m_mutex);
        m_blocks.push_back(std::move(block));
    }
    // Notifying after the lock is released lets the woken consumer take the mutex at once.
    m_arrived.notify_one();
}

std::unique_ptr<PcmBlock> PcmQueue::pop(core::Event const& stop)
{
    core::Event::Waker waker(stop, m_mutex, m_arrived);
    std::unique_lock lock(m_mutex);
    // Blocks still waiting are handed out even after stop is set; null comes only when the deque
    // is empty.
    m_arrived.wait(lock, [&] { return !m_blocks.empty() || stop.isSet(); });
    return takeFront();
}

std::unique_ptr<PcmBlock> PcmQueue::tryPop()
{
    std::lock_guard lock(m_mutex);
    return takeFront();
}

// The caller holds the lock.
std::unique_ptr<PcmBlock> PcmQueue::takeFront()
{
    if (m_blocks.empty())
        return nullptr;
    auto block = std::move(m_blocks.front());
    m_blocks.pop_front();
    // Wakes every producer waiting for room, not just one.
    m_taken.notify_all();
    return block;
}

std::size_t PcmQueue::size() const
{
    std::lock_guard lock(m_mutex);
    return m_blocks.size();
}

void PcmQueue::clear()
{
    {
        std::lock_guard lock(m_mutex);
        m_blocks.clear();
    }
    m_taken.notify_all();
}

}
