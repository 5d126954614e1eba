// SPDX-License-Identifier: GPL-3.0-or-later
// The process's peak resident set (VmHWM), for soak tests that must not grow.
#pragma once

#include <cstddef>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace testing_support {

[[nodiscard]] inline std::optional<std::size_t> PeakResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            std::istringstream fields(line.substr(6));
            std::size_t kib = 0;
            if (fields >> kib) {
                return kib;
            }
        }
    }
    return std::nullopt;
}

}  // namespace testing_support
