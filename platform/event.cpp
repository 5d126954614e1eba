// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/event.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>

namespace platform {

EventHandle CreateEventA() {
    return eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

bool ResetEvent(EventHandle event) {
    // One read takes the whole count back to zero (no EFD_SEMAPHORE); an unsignalled event
    // has nothing to take.
    std::uint64_t count = 0;
    ssize_t got = 0;
    do {
        got = read(event, &count, sizeof count);
    } while (got < 0 && errno == EINTR);
    return got == sizeof count || (got < 0 && errno == EAGAIN);
}

bool SetEvent(EventHandle event) {
    const std::uint64_t one = 1;
    return write(event, &one, sizeof one) == sizeof one;
}

std::uint32_t WaitForSingleObject(EventHandle event, std::uint32_t timeoutMs) {
    // The counter is only looked at, never read, so the event stays signalled: manual reset.
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd watched{event, POLLIN, 0};
        const int ready = poll(&watched, 1, left > 0 ? static_cast<int>(left) : 0);
        if (ready > 0) {
            return (watched.revents & POLLIN) != 0 ? WAIT_OBJECT_0 : WAIT_FAILED;
        }
        if (ready == 0 && left <= 0) {
            return WAIT_TIMEOUT;
        }
        if (ready < 0 && errno != EINTR) {
            return WAIT_FAILED;
        }
    }
}

bool CloseHandle(EventHandle event) {
    return close(event) == 0;
}

}  // namespace platform
