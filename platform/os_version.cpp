// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/os_version.h"

#include <sys/utsname.h>

#include <charconv>
#include <cstring>
#include <string_view>

namespace platform {
namespace {

// Fills the version record from uname's release text by peeling numbers off the front of a
// shrinking view: LeadingNumber removes the digits it parsed, so that ParseRelease finds the dot
// at the front.
std::uint32_t LeadingNumber(std::string_view& text) {
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // No digits, or a number too large for 32 bits, gives 0 and consumes nothing.
    if (error != std::errc()) {
        return 0;
    }
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

}  // namespace

ReleaseNumbers ParseRelease(const char* release) {
    std::string_view text(release);
    ReleaseNumbers numbers;
    numbers.major = LeadingNumber(text);
    if (!text.empty() && text.front() == '.') {
        text.remove_prefix(1);
        numbers.minor = LeadingNumber(text);
    }
    return numbers;
}

bool GetVersionExA(OSVERSIONINFOA& info) {
    // The caller must set the size to 148 beforehand; any other value is refused and the record
    // stays untouched.
    if (info.dwOSVersionInfoSize.Get() != sizeof(OSVERSIONINFOA)) {
        return false;
    }
    utsname names{};
    if (uname(&names) != 0) {
        return false;
    }
    const ReleaseNumbers numbers = ParseRelease(names.release);
    // dwBuildNumber and szCSDVersion keep whatever the caller had in them.
    info.dwMajorVersion.Set(numbers.major);
    info.dwMinorVersion.Set(numbers.minor);
    info.dwPlatformId.Set(VER_PLATFORM_LINUX);
    return true;
}

}  // namespace platform
