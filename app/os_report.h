// SPDX-License-Identifier: GPL-3.0-or-later
// The operating-system line of Text3.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/text_boxes.h"
#include "platform/os_version.h"

namespace app {

// "5.0, OS_WIN2K", "6.1, Linux" and the like, or nothing for a version that has no kind.
[[nodiscard]] std::optional<std::string> ClassifyOsVersion(std::uint32_t platformId,
                                                           std::uint32_t major,
                                                           std::uint32_t minor);

using VersionQuery = std::function<bool(platform::OSVERSIONINFOA&)>;

// Asks for the version once and writes Text3 only when the version has a kind; the query's
// answer is not examined, as the record starts zeroed.
void GetOSVersion(TextBoxes& boxes, const VersionQuery& query);

}  // namespace app
