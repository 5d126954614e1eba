// SPDX-License-Identifier: GPL-3.0-or-later
// The operating-system version query in the manner of the system's kernel call, filling the
// 148-byte 8-bit-text version record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

#include "bytes/byte_order.h"

namespace platform {

inline constexpr std::uint32_t VER_PLATFORM_WIN32_WINDOWS = 1;
inline constexpr std::uint32_t VER_PLATFORM_WIN32_NT = 2;
// Ours, for Linux: none of the system's families, a kind of its own.
inline constexpr std::uint32_t VER_PLATFORM_LINUX = 0x4C;

struct OSVERSIONINFOA {
    bytes::Le32 dwOSVersionInfoSize;             //   0
    bytes::Le32 dwMajorVersion;                  //   4
    bytes::Le32 dwMinorVersion;                  //   8
    bytes::Le32 dwBuildNumber;                   //  12
    bytes::Le32 dwPlatformId;                    //  16
    std::array<std::uint8_t, 128> szCSDVersion;  //  20
};

static_assert(sizeof(OSVERSIONINFOA) == 148 && alignof(OSVERSIONINFOA) == 1);
static_assert(std::is_standard_layout_v<OSVERSIONINFOA> &&
              std::is_trivially_copyable_v<OSVERSIONINFOA>);
static_assert(offsetof(OSVERSIONINFOA, dwOSVersionInfoSize) == 0);
static_assert(offsetof(OSVERSIONINFOA, dwMajorVersion) == 4);
static_assert(offsetof(OSVERSIONINFOA, dwMinorVersion) == 8);
static_assert(offsetof(OSVERSIONINFOA, dwBuildNumber) == 12);
static_assert(offsetof(OSVERSIONINFOA, dwPlatformId) == 16);
static_assert(offsetof(OSVERSIONINFOA, szCSDVersion) == 20);

// Fills major and minor from the running kernel's release, as FillFromRelease does.
bool GetVersionExA(OSVERSIONINFOA& info);

struct ReleaseNumbers {
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
};
// The leading "major.minor" of a release text; a missing minor is 0. Nothing when the text
// does not start with a major number, or when a number there does not fit 32 bits.
[[nodiscard]] std::optional<ReleaseNumbers> ParseRelease(std::string_view release);

// Major, minor and the Linux platform id from a kernel release, e.g. "6.1.0-28-amd64" gives 6
// and 1; false, and the record as it was, for a release that has no version number.
bool FillFromRelease(OSVERSIONINFOA& info, std::string_view release);

}  // namespace platform
