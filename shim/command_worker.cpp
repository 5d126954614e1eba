// SPDX-License-Identifier: GPL-3.0-or-later
#include "shim/command_worker.h"

namespace shim {

// Runs queued tasks one at a time on a single thread, earliest due time first. Schedule, the
// destructor and the clock's listener all notify m_wake, and Run goes back to check the stop flag
// and the front of the queue under m_mutex after each wait.
CommandWorker::CommandWorker(Clock& clock) : m_clock(clock) {
    m_listenerId = m_clock.Listen([this] {
        const std::lock_guard guard(m_mutex);
        m_wake.notify_all();
    });
}

CommandWorker::~CommandWorker() {
    m_clock.Unlisten(m_listenerId);
    bool started = false;
    {
        const std::lock_guard guard(m_mutex);
        m_stopping = true;
        started = m_thread.joinable();
    }
    m_wake.notify_all();
    if (started) {
        m_thread.join();
    }
}

void CommandWorker::Schedule(Milliseconds due, std::function<void()> task) {
    {
        const std::lock_guard guard(m_mutex);
        m_queue.emplace(due, std::move(task));
        if (!m_thread.joinable()) {
            m_thread = std::thread([this] { Run(); });
        }
    }
    m_wake.notify_all();
}

void CommandWorker::Run() {
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        if (m_queue.empty()) {
            m_wake.wait(lock);
            continue;
        }
        const auto next = m_queue.begin();
        if (m_clock.Now() < next->first) {
            m_clock.WaitUntil(m_wake, lock, next->first);
            continue;
        }
        std::function<void()> task = std::move(next->second);
        m_queue.erase(next);
        // The lock is not held while the task runs, so a task can call Schedule on this worker
        // without deadlocking.
        lock.unlock();
        task();
        lock.lock();
    }
}

}  // namespace shim
