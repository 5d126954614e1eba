// SPDX-License-Identifier: GPL-3.0-or-later
// Time as the emulated drives see it. The real clock is the steady one; tests use a manual
// clock that moves only when told, so that a twelve-second latency costs no real time.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

namespace shim {

using Milliseconds = std::chrono::milliseconds;

class Clock {
  public:
    // Called whenever time jumps; the steady clock never calls it.
    using Listener = std::function<void()>;
    using ListenerId = std::uint64_t;

    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start.
    [[nodiscard]] virtual Milliseconds Now() const = 0;
    // Waits on `wake` until Now() reaches `deadline`, a notification or a spurious wake-up.
    virtual void WaitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock,
                           Milliseconds deadline) const = 0;
    virtual ListenerId Listen(Listener listener) = 0;
    virtual void Unlisten(ListenerId id) = 0;
};

class SteadyClock final : public Clock {
  public:
    [[nodiscard]] Milliseconds Now() const override;
    void WaitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock,
                   Milliseconds deadline) const override;
    // Steady time never jumps, so there is nobody to tell.
    ListenerId Listen(Listener) override { return 0; }
    void Unlisten(ListenerId) override {}
};

// The clock of the process's emulated bus.
[[nodiscard]] Clock& ProcessClock();

class ManualClock final : public Clock {
  public:
    [[nodiscard]] Milliseconds Now() const override;
    void WaitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock,
                   Milliseconds deadline) const override;
    ListenerId Listen(Listener listener) override;
    void Unlisten(ListenerId id) override;

    // Moves time on and wakes every listener.
    void Advance(Milliseconds step);

  private:
    std::atomic<std::int64_t> m_nowMs{0};
    std::mutex m_mutex;
    ListenerId m_nextId = 0;
    std::map<ListenerId, Listener> m_listeners;
};

}  // namespace shim
