// SPDX-License-Identifier: GPL-3.0-or-later
#include "shim/clock.h"

namespace shim {

// Supplies the time against which waits are measured: SteadyClock waits for a real deadline, while
// ManualClock stands still until Advance is called. A ManualClock wait ignores its deadline and
// ends on a notification, so its user registers a listener that notifies the condition variable
// and checks Now() again after waking.
Milliseconds SteadyClock::Now() const {
    return std::chrono::duration_cast<Milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

void SteadyClock::WaitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock,
                            Milliseconds deadline) const {
    wake.wait_until(lock, std::chrono::steady_clock::time_point(deadline));
}

Clock& ProcessClock() {
    static SteadyClock clock;
    return clock;
}

Milliseconds ManualClock::Now() const {
    return Milliseconds(m_nowMs.load());
}

void ManualClock::WaitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock,
                            Milliseconds) const {
    // Only Advance moves this clock, and it notifies through the listener.
    wake.wait(lock);
}

Clock::ListenerId ManualClock::Listen(Listener listener) {
    const std::lock_guard guard(m_mutex);
    const ListenerId id = ++m_nextId;
    m_listeners.emplace(id, std::move(listener));
    return id;
}

void ManualClock::Unlisten(ListenerId id) {
    const std::lock_guard guard(m_mutex);
    m_listeners.erase(id);
}

void ManualClock::Advance(Milliseconds step) {
    // Time moves before the listeners run, so they read the new value. They run with m_mutex held,
    // so a listener must not call Listen or Unlisten.
    m_nowMs.fetch_add(step.count());
    const std::lock_guard guard(m_mutex);
    for (const auto& [id, listener] : m_listeners) {
        listener();
    }
}

}  // namespace shim
