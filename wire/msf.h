// SPDX-License-Identifier: GPL-3.0-or-later
// Disc addresses in minutes, seconds and frames (75 frames a second) as READ TOC and the
// sub-channel give them: plain binary bytes, not BCD, counting from the start of the lead-in's
// last 150 frames. The one conversion between frames and M:S:F, for the drive that builds
// replies and the readers that decode them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace mmc {

inline constexpr std::uint32_t kFramesPerSecond = 75;
inline constexpr std::uint32_t kSecondsPerMinute = 60;
inline constexpr std::uint32_t kFramesPerMinute = kSecondsPerMinute * kFramesPerSecond;
// The frames before logical block 0: a track at block 0 starts at 00:02:00.
inline constexpr std::uint32_t kLeadInFrames = 150;
// Between the last track of a session and the first of the next: the session's lead-out, the
// next one's lead-in and the first track's pregap.
inline constexpr std::uint32_t kSessionLeadOutFrames = 6750;
inline constexpr std::uint32_t kSessionLeadInFrames = 4500;
inline constexpr std::uint32_t kSessionPregapFrames = 150;
inline constexpr std::uint32_t kSessionGapFrames =
    kSessionLeadOutFrames + kSessionLeadInFrames + kSessionPregapFrames;
// 99:59:74 is the last address that a byte each for minute, second and frame can hold sensibly.
inline constexpr std::uint32_t kMaxFrames = 100 * kFramesPerMinute - 1;

struct Msf {
    std::uint8_t minute = 0;
    std::uint8_t second = 0;
    std::uint8_t frame = 0;

    // The three bytes as plain binary numbers of any value: a second of 61 counts 61 seconds.
    [[nodiscard]] constexpr std::uint32_t Frames() const {
        return minute * kFramesPerMinute + second * kFramesPerSecond + frame;
    }
    // The same, or nothing when the second or the frame is out of its range.
    [[nodiscard]] constexpr std::optional<std::uint32_t> CheckedFrames() const {
        if (second >= kSecondsPerMinute || frame >= kFramesPerSecond) {
            return std::nullopt;
        }
        return Frames();
    }
    // `frames` up to 255:59:74; the minute of a larger count does not fit its byte.
    [[nodiscard]] static constexpr Msf FromFrames(std::uint32_t frames) {
        return Msf{static_cast<std::uint8_t>(frames / kFramesPerMinute),
                   static_cast<std::uint8_t>(frames / kFramesPerSecond % kSecondsPerMinute),
                   static_cast<std::uint8_t>(frames % kFramesPerSecond)};
    }
};

// "MM:SS:FF", each field in at least two digits, whatever its value: as the report and a CUE
// sheet write an address, and as a refusal names one out of range.
[[nodiscard]] inline std::string MsfText(const Msf& msf) {
    char text[16];
    static_cast<void>(std::snprintf(text, sizeof text, "%02u:%02u:%02u", unsigned{msf.minute},
                                    unsigned{msf.second}, unsigned{msf.frame}));
    return text;
}

static_assert(Msf{0, 2, 0}.Frames() == kLeadInFrames);
static_assert(Msf::FromFrames(kMaxFrames).Frames() == kMaxFrames);

}  // namespace mmc
