/*
 * Runs one body at a time on a std::thread, with a mutex guarding the thread object across start,
 * join and started.
 */
#include "core/sync/Worker.h"

namespace zd::core {

Worker::~Worker()
{
    requestStop();
    join();
}

void Worker::start(Body body)
{
    std::lock_guard lock(m_threadMutex);
    if (m_thread.joinable())
        m_thread.join();
    // Both events are cleared before the thread exists, so the new body never sees a stale stop.
    m_stop.reset();
    m_finished.reset();
    m_thread = std::thread([this, body = std::move(body)] {
        body(m_stop);
        m_finished.set();
    });
}

void Worker::join()
{
    std::lock_guard lock(m_threadMutex);
    if (m_thread.joinable())
        m_thread.join();
}

bool Worker::started() const
{
    std::lock_guard lock(m_threadMutex);
    return m_thread.joinable();
}

}
