// SPDX-License-Identifier: GPL-3.0-or-later
// All of some bytes written to a file descriptor: on through short writes and interruptions.
#pragma once

#include <cstddef>
#include <span>

namespace platform {

// How many of `bytes` the descriptor took: all of them, or fewer when the system refused the
// rest, errno then saying why (EIO for a write that took nothing without a reason).
[[nodiscard]] std::size_t WriteAll(int descriptor, std::span<const char> bytes);

}  // namespace platform
