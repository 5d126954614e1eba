// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wake_timer.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace platform {

// Runs one monotonic timerfd and caches its period in m_period, so that Every can skip the system
// call for an unchanged period; Every and Stop both program the timer through Set, which keeps the
// cache in step.
WakeTimer::WakeTimer()
    : m_descriptor(timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK)) {}

WakeTimer::~WakeTimer() {
    if (m_descriptor >= 0) {
        close(m_descriptor);
    }
}

void WakeTimer::Every(std::chrono::nanoseconds period) {
    // An all-zero setting would stop the timer instead.
    const auto ns = std::max<std::chrono::nanoseconds::rep>(period.count(), 1);
    if (ns != m_period) {
        Set(ns);
    }
}

void WakeTimer::Stop() {
    Set(0);
}

void WakeTimer::Set(std::chrono::nanoseconds::rep period) {
    constexpr std::chrono::nanoseconds::rep kPerSecond = 1'000'000'000;
    itimerspec setting{};
    // tv_nsec must stay below one second: 1,500,000,000 ns is split into 1 s and 500,000,000 ns.
    setting.it_value.tv_sec = static_cast<time_t>(period / kPerSecond);
    setting.it_value.tv_nsec = static_cast<long>(period % kPerSecond);
    // With a period of 0 both values are zero, which disarms the timer.
    setting.it_interval = setting.it_value;
    timerfd_settime(m_descriptor, 0, &setting, nullptr);
    m_period = period;
}

void WakeTimer::Acknowledge() {
    std::uint64_t expiries = 0;
    // One read clears all expiries so far; with none pending it returns at once.
    static_cast<void>(read(m_descriptor, &expiries, sizeof expiries));
}

}  // namespace platform
