// SPDX-License-Identifier: GPL-3.0-or-later
// The one thread on which a backend completes its commands, with a queue ordered by the time
// each completion is due. The thread starts with the first task: the retries' worker of a run
// that retries nothing never starts one.
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "shim/clock.h"

namespace shim {

class CommandWorker {
  public:
    explicit CommandWorker(Clock& clock);
    CommandWorker(const CommandWorker&) = delete;
    CommandWorker& operator=(const CommandWorker&) = delete;
    // Drops what has not run yet: its callers keep their memory, and nothing is written to it
    // any more.
    ~CommandWorker();

    // Runs `task` on the worker thread once the clock reaches `due`; tasks due at the same time
    // run in the order they were given.
    void Schedule(Milliseconds due, std::function<void()> task);

    [[nodiscard]] Clock& Time() const { return m_clock; }

  private:
    void Run();

    Clock& m_clock;
    Clock::ListenerId m_listenerId;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::multimap<Milliseconds, std::function<void()>> m_queue;
    bool m_stopping = false;
    std::thread m_thread;  // started under m_mutex
};

}  // namespace shim
