// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/os_report.h"

namespace app {
namespace {

// The text starts with a comma because ClassifyOsVersion puts the version number straight in front
// of it. An empty result means the version has no kind.
std::optional<std::string> KindText(std::uint32_t platformId, std::uint32_t major,
                                    std::uint32_t minor) {
    if (platformId == platform::VER_PLATFORM_WIN32_NT) {
        // NT 3.x counts only from 3.50: a 3.10 falls through to no kind.
        if (major == 3 && minor >= 50) {
            return ", OS_WINNT35";
        }
        if (major == 4) {
            return ", OS_WINNT4";
        }
        // The minor number is not looked at here, so 5.1 also reads "5.1, OS_WIN2K".
        if (major == 5) {
            return ", OS_WIN2K";
        }
        return std::nullopt;
    }
    if (platformId == platform::VER_PLATFORM_WIN32_WINDOWS) {
        // Only the minor number decides: 4.0 gives OS_WIN95, 4.10 gives OS_WIN98.
        return minor == 0 ? ", OS_WIN95" : ", OS_WIN98";
    }
    if (platformId == platform::VER_PLATFORM_LINUX) {
        return ", Linux";
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> ClassifyOsVersion(std::uint32_t platformId, std::uint32_t major,
                                             std::uint32_t minor) {
    const std::optional<std::string> kind = KindText(platformId, major, minor);
    if (!kind) {
        return std::nullopt;
    }
    return std::to_string(major) + "." + std::to_string(minor) + *kind;
}

void GetOSVersion(TextBoxes& boxes, const VersionQuery& query) {
    platform::OSVERSIONINFOA info{};
    // The Win32 convention has the caller state the record's size before the query.
    info.dwOSVersionInfoSize.Set(sizeof info);
    query(info);
    const std::optional<std::string> text = ClassifyOsVersion(
        info.dwPlatformId.Get(), info.dwMajorVersion.Get(), info.dwMinorVersion.Get());
    if (text) {
        boxes.SetText(Box::Text3, *text);
    }
}

}  // namespace app
