// SPDX-License-Identifier: GPL-3.0-or-later
// Minute, second and frame as READ TOC's MSF form gives them: plain binary, not BCD, and
// counting from the start of the lead-in's last 150 frames, as the TOC line does.
#pragma once

#include <cstdint>
#include <optional>

namespace readers {

inline constexpr std::uint32_t kFramesPerSecond = 75;
inline constexpr std::uint32_t kSecondsPerMinute = 60;

// Nothing when the second or frame is out of range.
[[nodiscard]] constexpr std::optional<std::uint32_t> FramesOf(std::uint8_t minute,
                                                              std::uint8_t second,
                                                              std::uint8_t frame) {
    if (second >= kSecondsPerMinute || frame >= kFramesPerSecond) {
        return std::nullopt;
    }
    return (minute * kSecondsPerMinute + second) * kFramesPerSecond + frame;
}

}  // namespace readers
