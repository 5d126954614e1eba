// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "app/os_report.h"
#include "tests/support/fake_boxes.h"

namespace {

// Checks how app::GetOSVersion turns a version query's answer into the text of box Text3. The
// first test feeds it chosen platform, major and minor numbers through a lambda, and the second
// hands it platform::GetVersionExA. A combination without a label leaves the box at "Text3", the
// text a new FakeBoxes holds, so each check needs its own boxes.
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
        {platform::VER_PLATFORM_LINUX, 5, 0, "Text3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.platformId << " " << c.major << "." << c.minor);
        testing_support::FakeBoxes boxes;
        app::GetOSVersion(boxes, [&c](platform::OSVERSIONINFOA& info) {
            // GetOSVersion has to fill in the structure size before it calls the query, as
            // GetVersionExA expects of its callers.
            EXPECT_EQ(info.dwOSVersionInfoSize.Get(), 148u);
            info.dwPlatformId.Set(c.platformId);
            info.dwMajorVersion.Set(c.major);
            info.dwMinorVersion.Set(c.minor);
            return true;
        });
        EXPECT_EQ(boxes.GetText(app::Box::Text3), c.text3);
    }
}

TEST(OsReport, ThisSystemLeavesTextThreeAsItWas) {
    testing_support::FakeBoxes boxes;
    app::GetOSVersion(boxes, &platform::GetVersionExA);
    EXPECT_EQ(boxes.GetText(app::Box::Text3), "Text3");
}

}  // namespace
