// SPDX-License-Identifier: GPL-3.0-or-later
// The process's open file descriptors, for soak tests that must not leak any.
#pragma once

#include <cstddef>
#include <filesystem>
#include <iterator>

namespace testing_support {

[[nodiscard]] inline std::size_t OpenDescriptorCount() {
    // The directory iterator's own descriptor is counted every time, so counts compare.
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                      std::filesystem::directory_iterator()));
}

}  // namespace testing_support
