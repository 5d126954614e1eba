// SPDX-License-Identifier: GPL-3.0-or-later
// A timer an event loop can sleep on for less than a millisecond, which the toolkit's own
// timers cannot: a Linux timerfd, whose descriptor becomes readable each time a period has
// passed. Close-on-exec and non-blocking.
#pragma once

#include <chrono>

namespace platform {

class WakeTimer {
  public:
    WakeTimer();
    ~WakeTimer();
    WakeTimer(const WakeTimer&) = delete;
    WakeTimer& operator=(const WakeTimer&) = delete;

    // -1 when the system gave no timer (out of descriptors).
    [[nodiscard]] int Descriptor() const { return m_descriptor; }
    // Readable every `period` from now on. The period it already runs with keeps running as it
    // is, without a system call: a waiter that wakes at every expiry pays for the wake only.
    // A period of zero or less counts as the shortest there is.
    void Every(std::chrono::nanoseconds period);
    void Stop();
    // Takes the expiries back, so that the descriptor is no longer readable until the next.
    void Acknowledge();

  private:
    void Set(std::chrono::nanoseconds::rep period);

    int m_descriptor;
    std::chrono::nanoseconds::rep m_period = 0;  // 0: stopped
};

}  // namespace platform
