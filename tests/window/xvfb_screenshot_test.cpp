// SPDX-License-Identifier: GPL-3.0-or-later
// The real window on a real X server: it opens centred and renders.
#include <QImage>

#include <cstdlib>
#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/run_command.h"
#include "tests/support/temp_directory.h"

namespace {

TEST(WindowOnXvfb, OpensCentredAndRenders) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) {
        std::exit(77);  // no X server to show it on
    }
    const testing_support::TempDirectory dir;
    const std::filesystem::path picture = dir.Path() / "screen.png";
    const auto result = testing_support::RunCommand(
        "ASPISHIM_BUS=" TOCINFO_SOURCE_DIR
        "/samples/demo-bus.json "
        "env -u QT_QPA_PLATFORM xvfb-run -a -s '-screen 0 1024x768x24' " TOCINFO_BIN_DIR
        "/tocinfo-headless --on-display --screenshot " +
        picture.string() + " 2>/dev/null");
    ASSERT_EQ(result.exitCode, 0);
    EXPECT_THAT(result.output, testing::HasSubstr("Text4: yes\n"));

    const QImage screen(QString::fromStdString(picture.string()));
    ASSERT_EQ(screen.size(), QSize(1024, 768));
    // 650 x 585 centred on 1024 x 768 starts at (187, 91); outside it the bare root is black.
    const QRgb black = qRgb(0, 0, 0);
    EXPECT_EQ(screen.pixel(186, 300), black);
    EXPECT_NE(screen.pixel(187, 300), black);
    EXPECT_NE(screen.pixel(836, 675), black);
    EXPECT_EQ(screen.pixel(837, 675), black);
    EXPECT_EQ(screen.pixel(500, 90), black);
    EXPECT_NE(screen.pixel(500, 91), black);
    // Something is drawn inside: the window is not one flat colour.
    int distinct = 0;
    const QRgb background = screen.pixel(190, 95);
    for (int y = 91; y < 676; y += 4) {
        for (int x = 187; x < 837; x += 4) {
            distinct += screen.pixel(x, y) != background ? 1 : 0;
        }
    }
    EXPECT_GT(distinct, 1000);
}

}  // namespace
