// SPDX-License-Identifier: GPL-3.0-or-later
#include <poll.h>

#include <chrono>

#include <gtest/gtest.h>

#include "platform/wake_timer.h"

namespace {

using namespace std::chrono_literals;

// Watches the timer's descriptor with poll, as an event loop would, to check that it turns
// readable every period until stopped. A timeout and a poll error both count as not readable.
bool ReadableWithin(const platform::WakeTimer& timer, std::chrono::milliseconds limit) {
    pollfd watched{timer.Descriptor(), POLLIN, 0};
    return poll(&watched, 1, static_cast<int>(limit.count())) == 1;
}

TEST(WakeTimer, ReadableEachPeriodUntilStopped) {
    platform::WakeTimer timer;
    ASSERT_GE(timer.Descriptor(), 0);
    EXPECT_FALSE(ReadableWithin(timer, 0ms)) << "not started";
    timer.Every(300us);
    EXPECT_TRUE(ReadableWithin(timer, 1000ms));
    // Takes the expiry just seen; otherwise the next check could pass on the old one.
    timer.Acknowledge();
    EXPECT_TRUE(ReadableWithin(timer, 1000ms)) << "the next period";
    timer.Every(300us);  // the same period: keeps running
    timer.Acknowledge();
    EXPECT_TRUE(ReadableWithin(timer, 1000ms));
    timer.Stop();
    // Clears any expiry from before the stop, so that only a timer still running could fail the
    // next check.
    timer.Acknowledge();
    EXPECT_FALSE(ReadableWithin(timer, 20ms));
    timer.Every(0ns);  // the shortest period, not a stopped timer
    EXPECT_TRUE(ReadableWithin(timer, 1000ms));
}

}  // namespace
