// SPDX-License-Identifier: GPL-3.0-or-later
// Event objects in the manner of the system's kernel calls, over a Linux eventfd: manual reset
// (signalled until reset), created not signalled, close-on-exec, private to the process. The
// handle is the descriptor, so it fits a 32-bit request-block field.
#pragma once

#include <cstdint>

namespace platform {

using EventHandle = int;
inline constexpr EventHandle kInvalidEvent = -1;

inline constexpr std::uint32_t WAIT_OBJECT_0 = 0x00000000;
inline constexpr std::uint32_t WAIT_TIMEOUT = 0x00000102;
inline constexpr std::uint32_t WAIT_FAILED = 0xFFFFFFFF;

// Only manual-reset events that start not signalled are needed; security attributes and names
// have no meaning here and are not taken.
[[nodiscard]] EventHandle CreateEventA();
bool ResetEvent(EventHandle event);
bool SetEvent(EventHandle event);
std::uint32_t WaitForSingleObject(EventHandle event, std::uint32_t timeoutMs);
bool CloseHandle(EventHandle event);

}  // namespace platform
