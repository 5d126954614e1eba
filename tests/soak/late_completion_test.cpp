// SPDX-License-Identifier: GPL-3.0-or-later
// A layer that completes every command only after its wait has ended, for 1000 presses: each
// command is abandoned, and the layer then writes into blocks and reply areas whose run is long
// over. Under AddressSanitizer a release too early is a use after free; the layer itself sees a
// block or reply area that someone reused; and the list of abandoned commands must drain.
#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "app/read_sequence.h"
#include "tests/support/fake_boxes.h"
#include "tests/support/fd_count.h"
#include "tests/support/soak_layer.h"

namespace {

using namespace std::chrono_literals;

constexpr int kPresses = 1000;

class IdlePump final : public aspi::PollPump {
  public:
    void ProcessPendingEvents(std::chrono::microseconds /*atMost*/) override {
        std::this_thread::sleep_for(200us);
    }
};

TEST(SoakLateCompletion, ThousandPressesOfCommandsCompletedAfterTheirWaitLeaveNothingBehind) {
    const std::size_t descriptorsBefore = testing_support::OpenDescriptorCount();
    std::size_t mostAbandoned = 0;
    std::size_t completedBefore = 0;
    {
        // Every wait ends after 1 ms; the layer completes a command 1 ms after it was submitted
        // and not before the next one has been, so every wait ends first.
        testing_support::SoakLayer layer(
            1ms, testing_support::TaggedReply, [] { return 0; },
            testing_support::SoakLayer::Release::AfterTheNextSubmission);
        IdlePump pump;
        aspi::NullTrace trace;
        aspi::AbandonedCommands abandoned;
        testing_support::FakeBoxes boxes;
        aspi::DeviceLocation location;
        app::SequenceServices services{layer,      pump,
                                       trace,      abandoned,
                                       {1ms, 1ms}, [](platform::OSVERSIONINFOA&) {
                return false; }};

        for (int press = 0; press < kPresses; ++press) {
            app::RunReadSequence(services, boxes, location);
            mostAbandoned = std::max(mostAbandoned, abandoned.Count());
        }
        completedBefore = layer.Completed();
        EXPECT_EQ(boxes.GetText(app::Box::Text2)
                      .rfind("TOC: error in IO, timed out after 0.001 s, CmdStatus=0 ", 0),
                  0u);
        EXPECT_EQ(boxes.GetText(app::Box::Text5), "");
        EXPECT_EQ(boxes.GetText(app::Box::Text8), "unknown");
        EXPECT_EQ(boxes.GetText(app::Box::Text9), "No CD-TEXT available on this disc...");

        layer.Drain();
        abandoned.ReleaseFinished();
        EXPECT_EQ(abandoned.Count(), 0u);
        EXPECT_EQ(layer.Disturbed(), 0);
        EXPECT_EQ(layer.Completed(), 3u * kPresses);
    }
    // Each run releases what finished before it, so the list stays short all along.
    EXPECT_LE(mostAbandoned, 12u);
    EXPECT_LT(completedBefore, 3u * kPresses) << "some commands must complete after the presses";
    EXPECT_EQ(testing_support::OpenDescriptorCount(), descriptorsBefore);
}

}  // namespace
