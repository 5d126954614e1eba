// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "app/os_report.h"
#include "tests/support/fake_boxes.h"
#include "tests/support/run_command.h"

namespace {

// Checks how a Windows-style version record becomes the text in Text3. GetOSVersion takes the
// function that fills the record as an argument, so the tests change only the source: numbers set
// by hand, a release string, or the running system. A version that is not recognised or not
// readable leaves the box with its initial text, "Text3".
TEST(OsReport, ClassifiesPlatformMajorAndMinor) {
    struct Case {
        std::uint32_t platformId;
        std::uint32_t major;
        std::uint32_t minor;
        const char* text3;  // what Text3 holds afterwards
    };
    const Case cases[] = {
        {2, 3, 51, "3.51, OS_WINNT35"},
        {2, 3, 50, "3.50, OS_WINNT35"},
        {2, 3, 10, "Text3"},
        {2, 4, 0, "4.0, OS_WINNT4"},
        {2, 5, 0, "5.0, OS_WIN2K"},
        {2, 5, 1, "5.1, OS_WIN2K"},
        {2, 6, 0, "Text3"},
        {1, 4, 0, "4.0, OS_WIN95"},
        {1, 4, 10, "4.10, OS_WIN98"},
        {1, 4, 90, "4.90, OS_WIN98"},
        {0, 3, 11, "Text3"},
        {platform::VER_PLATFORM_LINUX, 5, 0, "5.0, Linux"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.platformId << " " << c.major << "." << c.minor);
        // New boxes for each case: with shared ones, a case expecting an untouched box would see
        // the text of the case before it.
        testing_support::FakeBoxes boxes;
        app::GetOSVersion(boxes, [&c](platform::OSVERSIONINFOA& info) {
            // GetOSVersion has to fill in the size before it asks for the version, as the Windows
            // call requires: five 32-bit fields and 128 characters, 148 bytes.
            EXPECT_EQ(info.dwOSVersionInfoSize.Get(), 148u);
            info.dwPlatformId.Set(c.platformId);
            info.dwMajorVersion.Set(c.major);
            info.dwMinorVersion.Set(c.minor);
            return true;
        });
        EXPECT_EQ(boxes.GetText(app::Box::Text3), c.text3);
    }
}

// The kernel's release as uname gives it, on the way to Text3: only the version's two numbers
// reach the box, whatever else the text holds.
TEST(OsReport, KernelReleasesGiveTheirMajorAndMinor) {
    struct Case {
        const char* name;
        const char* release;
        const char* text3;
    };
    // 4294967295 is the largest 32-bit value and is accepted in both places; one more is refused
    // instead of wrapping to 0. A missing minor counts as 0, but one that is too large rejects the
    // whole release.
    const Case cases[] = {
        {"a distribution's kernel", "6.1.0-18-amd64", "6.1, Linux"},
        {"four numbers", "5.15.167.4-microsoft-standard-WSL2", "5.15, Linux"},
        {"a major alone", "6", "6.0, Linux"},
        {"leading zeros are not written", "06.01", "6.1, Linux"},
        {"the largest numbers", "4294967295.4294967295", "4294967295.4294967295, Linux"},
        {"control bytes after the version", "6.1\x1b[2J\r\n\xff", "6.1, Linux"},
        {"an empty release", "", "Text3"},
        {"no number", "linux", "Text3"},
        {"a sign", "+6.1", "Text3"},
        {"a major beyond 32 bits", "4294967296.1", "Text3"},
        {"a minor beyond 32 bits", "6.99999999999", "Text3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::FakeBoxes boxes;
        app::GetOSVersion(boxes, [&c](platform::OSVERSIONINFOA& info) {
            // Hands the parser's result straight to GetOSVersion, so a refused release reaches it
            // as it would from a real version query.
            return platform::FillFromRelease(info, c.release);
        });
        EXPECT_EQ(boxes.GetText(app::Box::Text3), c.text3);
    }
}

TEST(OsReport, ThisSystemShowsItsKernelVersion) {
    testing_support::FakeBoxes boxes;
    app::GetOSVersion(boxes, &platform::GetVersionExA);
    // The running kernel's release as the uname program prints it, read apart from the parser.
    const auto release = testing_support::RunCommand("uname -r");
    ASSERT_EQ(release.exitCode, 0);
    unsigned major = 0;
    unsigned minor = 0;
    // Stops unless both numbers were read, since the comparison below would otherwise use the
    // zeros set above.
    ASSERT_EQ(std::sscanf(release.output.c_str(), "%u.%u", &major, &minor), 2) << release.output;
    EXPECT_EQ(boxes.GetText(app::Box::Text3),
              std::to_string(major) + "." + std::to_string(minor) + ", Linux");
}

}  // namespace
