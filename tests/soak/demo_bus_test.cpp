// SPDX-License-Identifier: GPL-3.0-or-later
// 1000 presses in a row on the demo bus in one process, as the headless runner presses them:
// the window, the layer library found beside the program, the demo's bus file. Every press must
// show the same texts, the peak resident set must not grow between press 10 and press 1000, and
// no descriptor may be left open.
#include <QApplication>
#include <QPushButton>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/form1.h"
#include "aspi/abandoned_commands.h"
#include "aspi/layer_loader.h"
#include "tests/support/fd_count.h"
#include "tests/support/peak_rss.h"

namespace {

constexpr int kPresses = 1000;
constexpr int kWarmPress = 10;
constexpr std::size_t kAllowedGrowthKiB = 1024;

// The sanitizers keep freed memory in quarantine on purpose, so the peak there says nothing
// about the program's own growth.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kPeakIsTheProgramsOwn = false;
#else
constexpr bool kPeakIsTheProgramsOwn = true;
#endif

[[nodiscard]] std::vector<std::string> Texts(const app::Form1& form) {
    std::vector<std::string> texts;
    for (int box = 1; box <= app::kBoxCount; ++box) {
        texts.push_back(form.GetText(static_cast<app::Box>(box)));
    }
    return texts;
}

TEST(SoakDemoBus, ThousandPressesShowTheSameTextsWithoutGrowingOrLeakingDescriptors) {
    ASSERT_EQ(setenv("ASPISHIM_BUS", TOCINFO_SOURCE_DIR "/samples/demo-bus.json", 1), 0);
    int argc = 1;
    char name[] = "soak_demo_bus_tests";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    aspi::NullTrace trace;
    app::Form1 form(aspi::ProcessLayer(), trace, aspi::ProcessAbandonedCommands());
    form.show();
    QApplication::processEvents();

    // The first press loads the layer library and its bus, which stay for the process.
    form.Command1()->click();
    const std::vector<std::string> first = Texts(form);
    ASSERT_EQ(first[3], "yes");
    ASSERT_EQ(first[4], "LUMENTEK");
    ASSERT_EQ(first[8].rfind("Album name: ", 0), 0u);
    const std::size_t descriptorsBefore = testing_support::OpenDescriptorCount();

    std::size_t peakAtWarmPressKiB = 0;
    int differentPresses = 0;
    for (int press = 2; press <= kPresses; ++press) {
        form.Command1()->click();
        differentPresses += Texts(form) == first ? 0 : 1;
        if (press == kWarmPress) {
            peakAtWarmPressKiB = testing_support::PeakResidentKiB().value_or(0);
        }
    }
    const std::size_t peakAtLastPressKiB = testing_support::PeakResidentKiB().value_or(0);

    EXPECT_EQ(differentPresses, 0);
    EXPECT_EQ(aspi::ProcessAbandonedCommands().Count(), 0u);
    EXPECT_EQ(testing_support::OpenDescriptorCount(), descriptorsBefore);
    ASSERT_GT(peakAtWarmPressKiB, 0u);
    if (kPeakIsTheProgramsOwn) {
        EXPECT_LE(peakAtLastPressKiB, peakAtWarmPressKiB + kAllowedGrowthKiB)
            << "peak at press " << kWarmPress << ": " << peakAtWarmPressKiB << " KiB";
    }
}

}  // namespace
