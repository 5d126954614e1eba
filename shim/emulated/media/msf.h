// SPDX-License-Identifier: GPL-3.0-or-later
// Disc addresses in minutes, seconds and frames (75 frames a second), as READ TOC gives them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace shim {

inline constexpr std::uint32_t kFramesPerSecond = 75;
inline constexpr std::uint32_t kFramesPerMinute = 60 * kFramesPerSecond;
// The frames before logical block 0: a track at block 0 starts at 00:02:00.
inline constexpr std::uint32_t kLeadInFrames = 150;
// 99:59:74 is the last address that a byte each for minute, second and frame can hold sensibly.
inline constexpr std::uint32_t kMaxFrames = 100 * kFramesPerMinute - 1;

struct Msf {
    std::uint8_t minute = 0;
    std::uint8_t second = 0;
    std::uint8_t frame = 0;

    [[nodiscard]] constexpr std::uint32_t Frames() const {
        return minute * kFramesPerMinute + second * kFramesPerSecond + frame;
    }
    [[nodiscard]] static constexpr Msf FromFrames(std::uint32_t frames) {
        return Msf{static_cast<std::uint8_t>(frames / kFramesPerMinute),
                   static_cast<std::uint8_t>(frames / kFramesPerSecond % 60),
                   static_cast<std::uint8_t>(frames % kFramesPerSecond)};
    }
};

// "MM:SS:FF" with seconds below 60 and frames below 75; minutes up to 99.
[[nodiscard]] std::optional<Msf> ParseMsf(std::string_view text);

}  // namespace shim
