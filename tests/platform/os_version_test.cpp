// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>
#include <optional>

#include <gtest/gtest.h>

#include "platform/os_version.h"
#include "tests/support/run_command.h"

namespace {

// Checks the parsing of kernel release texts, then the version record filled from the running
// kernel. Parsing is tested on fixed strings, so its edge cases do not depend on the machine. The
// second test compares the record with what uname prints, read by separate code, so that a parsing
// mistake cannot confirm itself.
TEST(OsVersion, ReleaseTextGivesMajorAndMinor) {
    struct Case {
        const char* release;
        bool numbered;  // whether the release gives a version at all
        std::uint32_t major;
        std::uint32_t minor;
    };
    // A minor number that is absent or not numeric counts as 0. 4294967295 is the largest 32-bit
    // value; one more, in either place, refuses the whole release instead of wrapping to 0.
    const Case cases[] = {
        {"6.1.0-28-amd64", true, 6, 1},
        {"5.15.167.4-microsoft-standard-WSL2", true, 5, 15},
        {"6", true, 6, 0},
        {"4.x", true, 4, 0},
        {"4294967295.4294967295", true, 4294967295U, 4294967295U},
        {"", false, 0, 0},
        {"junk", false, 0, 0},
        {"4294967296.1", false, 0, 0},
        {"6.4294967296", false, 0, 0},
        {"-6.1", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.release);
        const std::optional<platform::ReleaseNumbers> numbers = platform::ParseRelease(c.release);
        ASSERT_EQ(numbers.has_value(), c.numbered);
        if (numbers) {
            EXPECT_EQ(numbers->major, c.major);
            EXPECT_EQ(numbers->minor, c.minor);
        }
    }
}

TEST(OsVersion, FillsTheRecordFromTheRunningKernelWithOurOwnPlatformId) {
    platform::OSVERSIONINFOA info{};
    // The record's size is filled in by the caller before the call, as is the custom with this
    // Windows structure.
    info.dwOSVersionInfoSize.Set(sizeof info);
    ASSERT_TRUE(platform::GetVersionExA(info));
    EXPECT_EQ(info.dwPlatformId.Get(), platform::VER_PLATFORM_LINUX);
    // The running kernel's release as the uname program prints it, read apart from the parser.
    const auto release = testing_support::RunCommand("uname -r");
    ASSERT_EQ(release.exitCode, 0);
    unsigned major = 0;
    unsigned minor = 0;
    // Both numbers must be read, or the comparison below would use a 0 left from initialisation.
    ASSERT_EQ(std::sscanf(release.output.c_str(), "%u.%u", &major, &minor), 2) << release.output;
    EXPECT_EQ(info.dwMajorVersion.Get(), major);
    EXPECT_EQ(info.dwMinorVersion.Get(), minor);
}

}  // namespace
