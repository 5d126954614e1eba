// The thread of the layer library on which SCSI commands run and complete, so that they never
// run on the caller's thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace shim {

// Runs tasks one after another, in the order they were posted, on one thread of its own that
// starts with the first task. One thread is enough: the program talks to one drive and waits
// for each command before it sends the next.
class CommandWorker {
  public:
    CommandWorker() = default;
    CommandWorker(const CommandWorker&) = delete;
    CommandWorker& operator=(const CommandWorker&) = delete;
    // Lets the running task finish and drops the ones not yet started: the worker goes away
    // only when the library is unloaded or the process ends, when nobody waits for them.
    ~CommandWorker();

    void Post(std::function<void()> task);

  private:
    void Run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace shim
