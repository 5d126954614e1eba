// SPDX-License-Identifier: GPL-3.0-or-later
// 20,000 presses against a drive whose TOC command never completes, through the layer library
// and its emulated bus: every press abandons one event-notified command, which the layer keeps
// for ever. The descriptors in use must stay as they were after the first presses; one event a
// press would reach the process's limit at about a thousand.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "app/read_sequence.h"
#include "aspi/layer_loader.h"
#include "tests/support/fake_boxes.h"
#include "tests/support/fd_count.h"
#include "tests/support/temp_directory.h"

namespace {

using namespace std::chrono_literals;

constexpr int kPresses = 20000;
constexpr int kWarmPresses = 10;

class BusyPump final : public aspi::PollPump {
  public:
    void ProcessPendingEvents(std::chrono::microseconds /*atMost*/) override {}
};

TEST(SoakNeverComplete, TwentyThousandPressesOfATocThatNeverCompletesKeepTheDescriptorsFlat) {
    const testing_support::TempDirectory dir;
    const std::filesystem::path busFile = dir.Write(
        "never_complete_bus.json", R"({"adapters": [{"devices": [{"target": 3, "type": 5, "drive": {
        "latencyMs": 0,
        "disc": {"tracks": [{"start": "00:02:00"}], "leadOut": "10:00:00"},
        "commands": {"readToc": {"neverComplete": true}}}}]}]})");
    ASSERT_EQ(setenv("ASPISHIM_BUS", busFile.c_str(), 1), 0);

    BusyPump pump;
    aspi::NullTrace trace;
    testing_support::FakeBoxes boxes;
    aspi::DeviceLocation location;
    // No wait for the event at all: each press abandons its TOC command at once.
    app::SequenceServices services{aspi::ProcessLayer(),
                                   pump,
                                   trace,
                                   aspi::ProcessAbandonedCommands(),
                                   {0ms, 10s},
                                   [](platform::OSVERSIONINFOA&) { return false; }};

    std::size_t descriptorsAfterWarmPresses = 0;
    for (int press = 1; press <= kPresses; ++press) {
        app::RunReadSequence(services, boxes, location);
        if (press == kWarmPresses) {
            descriptorsAfterWarmPresses = testing_support::OpenDescriptorCount();
            ASSERT_EQ(boxes.GetText(app::Box::Text2)
                          .rfind("TOC: error in IO, timed out after 0 s, CmdStatus=0 ", 0),
                      0u)
                << boxes.GetText(app::Box::Text2);
            ASSERT_EQ(boxes.GetText(app::Box::Text4), "yes") << "the INQUIRY still completes";
        }
    }
    EXPECT_EQ(aspi::ProcessAbandonedCommands().Count(), static_cast<std::size_t>(kPresses));
    EXPECT_EQ(testing_support::OpenDescriptorCount(), descriptorsAfterWarmPresses);
}

}  // namespace
