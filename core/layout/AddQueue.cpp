#include "core/layout/AddQueue.h"

namespace zd::core {

void AddQueue::push(AddRequest request)
{
    {
        std::lock_guard lock(m_mutex);
        m_items.push_back(std::move(request));
    }
    m_changed.notify_one();
}

void AddQueue::push(std::vector<AddRequest> requests)
{
    {
        std::lock_guard lock(m_mutex);
        for (auto& request : requests)
            m_items.push_back(std::move(request));
    }
    m_changed.notify_one();
}

void AddQueue::clear()
{
    {
        std::lock_guard lock(m_mutex);
        m_items.clear();
    }
    m_drained.notify_all();
}

std::optional<AddRequest> AddQueue::tryPop()
{
    std::lock_guard lock(m_mutex);
    if (m_closed || m_items.empty())
        return std::nullopt;
    AddRequest request = std::move(m_items.front());
    m_items.pop_front();
    ++m_inFlight;
    return request;
}

bool AddQueue::waitForWork(Event const& stop) const
{
    Event::Waker waker(stop, m_mutex, m_changed);
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_closed || !m_items.empty() || stop.isSet(); });
    return !m_closed && !m_items.empty();
}

void AddQueue::done()
{
    {
        std::lock_guard lock(m_mutex);
        --m_inFlight;
    }
    m_drained.notify_all();
}

void AddQueue::waitUntilDrained() const
{
    std::unique_lock lock(m_mutex);
    m_drained.wait(lock, [&] { return m_closed || (m_items.empty() && m_inFlight == 0); });
}

bool AddQueue::empty() const
{
    std::lock_guard lock(m_mutex);
    return m_items.empty();
}

void AddQueue::close()
{
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    m_changed.notify_all();
    m_drained.notify_all();
}

}
