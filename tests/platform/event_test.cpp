// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "platform/event.h"

namespace {

using platform::CreateEventA;
using platform::WaitForSingleObject;

// Exercises the event calls on real handles: manual reset, closing on exec, waking a waiting
// thread and timing out. A wait with limit 0 only looks at the state, which lets the first test
// follow each change without delay. Setting an event twice is the same as setting it once, since a
// single reset clears it.
TEST(Event, StartsNotSignalledAndStaysSignalledUntilReset) {
    const platform::EventHandle event = CreateEventA();
    ASSERT_GE(event, 0);
    EXPECT_EQ(WaitForSingleObject(event, 0), platform::WAIT_TIMEOUT);
    EXPECT_TRUE(platform::ResetEvent(event)) << "nothing to take is no failure";
    EXPECT_TRUE(platform::SetEvent(event));
    EXPECT_TRUE(platform::SetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), platform::WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 0), platform::WAIT_OBJECT_0) << "manual reset";
    EXPECT_TRUE(platform::ResetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), platform::WAIT_TIMEOUT);
    EXPECT_TRUE(platform::CloseHandle(event));
}

TEST(Event, IsCloseOnExec) {
    const platform::EventHandle event = CreateEventA();
    ASSERT_GE(event, 0);
    // The handle is itself a file descriptor, so fcntl can ask for its flags.
    EXPECT_NE(fcntl(event, F_GETFD) & FD_CLOEXEC, 0);
    platform::CloseHandle(event);
}

TEST(Event, WaitEndsWhenAnotherThreadSignals) {
    const platform::EventHandle event = CreateEventA();
    std::thread signaller([event] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        platform::SetEvent(event);
    });
    // The long limit is reached only if the signal fails to arrive; normally the wait ends after
    // about 20 ms.
    EXPECT_EQ(WaitForSingleObject(event, 10000), platform::WAIT_OBJECT_0);
    // Joined before the handle is closed, so the thread cannot signal a closed descriptor.
    signaller.join();
    platform::CloseHandle(event);
}

TEST(Event, WaitTimesOutAfterItsLimit) {
    const platform::EventHandle event = CreateEventA();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForSingleObject(event, 30), platform::WAIT_TIMEOUT);
    // Only the lower bound is checked, because a busy machine may wake the thread later.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
    platform::CloseHandle(event);
}

}  // namespace
