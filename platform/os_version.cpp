// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/os_version.h"

#include <sys/utsname.h>

#include <charconv>
#include <cstring>
#include <string_view>

namespace platform {
namespace {

std::optional<std::uint32_t> LeadingNumber(std::string_view& text) {
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc()) {
        return std::nullopt;
    }
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

}  // namespace

std::optional<ReleaseNumbers> ParseRelease(std::string_view release) {
    const std::optional<std::uint32_t> major = LeadingNumber(release);
    if (!major) {
        return std::nullopt;
    }
    ReleaseNumbers numbers{*major, 0};
    if (release.starts_with('.')) {
        release.remove_prefix(1);
        const std::optional<std::uint32_t> minor = LeadingNumber(release);
        // A minor that is there but does not fit is no version; one that is not there is 0.
        if (!minor && !release.empty() && release.front() >= '0' && release.front() <= '9') {
            return std::nullopt;
        }
        numbers.minor = minor.value_or(0);
    }
    return numbers;
}

bool FillFromRelease(OSVERSIONINFOA& info, std::string_view release) {
    const std::optional<ReleaseNumbers> numbers = ParseRelease(release);
    if (!numbers) {
        return false;
    }
    info.dwMajorVersion.Set(numbers->major);
    info.dwMinorVersion.Set(numbers->minor);
    info.dwPlatformId.Set(VER_PLATFORM_LINUX);
    return true;
}

bool GetVersionExA(OSVERSIONINFOA& info) {
    if (info.dwOSVersionInfoSize.Get() != sizeof(OSVERSIONINFOA)) {
        return false;
    }
    utsname names{};
    if (uname(&names) != 0) {
        return false;
    }
    // The kernel ends the field with a NUL; the field's size bounds the read all the same.
    return FillFromRelease(
        info, std::string_view(names.release, strnlen(names.release, sizeof names.release)));
}

}  // namespace platform
