// SPDX-License-Identifier: GPL-3.0-or-later
// Presses nested 20 deep: every poll of a run starts the next run down until the twentieth, as a
// user clicking while each INQUIRY is pending would. Each run must show its own drive's answers,
// and each outer run must finish after the runs nested in it.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/read_sequence.h"
#include "tests/support/soak_layer.h"

namespace {

using namespace std::chrono_literals;

constexpr int kNestedRuns = 20;

struct Write {
    int depth;
    app::Box box;
    std::string text;
};

// Text boxes that remember which run wrote what.
class DepthBoxes final : public app::TextBoxes {
  public:
    explicit DepthBoxes(const int& depth) : m_depth(depth) {}
    void SetText(app::Box box, std::string_view latin1) override {
        const std::string kept(app::UpToFirstNul(latin1));
        m_texts[static_cast<std::size_t>(box) - 1] = kept;
        writes.push_back(Write{m_depth, box, kept});
    }
    [[nodiscard]] std::string GetText(app::Box box) const override {
        return m_texts[static_cast<std::size_t>(box) - 1];
    }
    std::vector<Write> writes;

  private:
    const int& m_depth;
    std::array<std::string, app::kBoxCount> m_texts;
};

// The window's event processing, with a click at the first poll of each run.
class NestingPump final : public aspi::PollPump {
  public:
    NestingPump(int& depth, std::vector<int>& finished) : m_depth(depth), m_finished(finished) {}
    void Start(app::SequenceServices& services, app::TextBoxes& boxes,
               aspi::DeviceLocation& location) {
        m_services = &services;
        m_boxes = &boxes;
        m_location = &location;
    }
    void ProcessPendingEvents(std::chrono::microseconds /*atMost*/) override {
        if (m_depth < kNestedRuns && !m_clicked[static_cast<std::size_t>(m_depth)]) {
            m_clicked[static_cast<std::size_t>(m_depth)] = true;
            ++m_depth;
            app::RunReadSequence(*m_services, *m_boxes, *m_location);
            m_finished.push_back(m_depth);
            --m_depth;
            return;
        }
        std::this_thread::sleep_for(1ms);
    }

  private:
    int& m_depth;
    std::vector<int>& m_finished;
    std::array<bool, kNestedRuns> m_clicked{};
    app::SequenceServices* m_services = nullptr;
    app::TextBoxes* m_boxes = nullptr;
    aspi::DeviceLocation* m_location = nullptr;
};

[[nodiscard]] std::array<std::string, app::kBoxCount> ExpectedTexts(int depth) {
    const std::string digits = std::string(depth < 10 ? "0" : "").append(std::to_string(depth));
    return {
        "Host Adapter: 0     Device ID: 3",
        "TOC:  150 " + std::to_string((depth + 1) * 60 * 75),
        "5.0, OS_WIN2K",
        "yes",
        "DEPTH " + digits,
        "SOAK DRIVE      ",
        "1.00",
        "yes",
        "Album name: Album " + digits + "\r\nArtist name: Artist\r\n" + std::string(45, '-') +
            "\r\n1) One\r\n2) Two\r\n",
    };
}

TEST(SoakNested, TwentyNestedPressesEachShowTheirOwnTextsAndTheOuterRunsFinishLast) {
    int depth = 0;
    std::vector<int> finished;
    // Long enough that each run's first poll surely comes while its command is still pending.
    testing_support::SoakLayer layer(50ms, testing_support::TaggedReply,
                                     [&depth] { return depth; });
    NestingPump pump(depth, finished);
    aspi::NullTrace trace;
    aspi::AbandonedCommands abandoned;
    DepthBoxes boxes(depth);
    aspi::DeviceLocation location;
    app::SequenceServices services{
        layer, pump, trace, abandoned, {10s, 10s}, [](platform::OSVERSIONINFOA& info) {
            info.dwPlatformId.Set(platform::VER_PLATFORM_WIN32_NT);
            info.dwMajorVersion.Set(5);
            info.dwMinorVersion.Set(0);
            return true;
        }};
    pump.Start(services, boxes, location);

    app::RunReadSequence(services, boxes, location);
    finished.push_back(0);

    std::vector<int> innermostFirst;
    for (int d = kNestedRuns; d >= 0; --d) {
        innermostFirst.push_back(d);
    }
    EXPECT_EQ(finished, innermostFirst);
    for (int d = 0; d <= kNestedRuns; ++d) {
        SCOPED_TRACE("run at depth " + std::to_string(d));
        std::array<std::string, app::kBoxCount> last;
        for (const Write& write : boxes.writes) {
            if (write.depth == d) {
                last[static_cast<std::size_t>(write.box) - 1] = write.text;
            }
        }
        EXPECT_EQ(last, ExpectedTexts(d));
    }
    // The outermost run wrote the boxes after the TOC last, so they show its answers.
    EXPECT_EQ(boxes.GetText(app::Box::Text5), "DEPTH 00");
    EXPECT_EQ(boxes.GetText(app::Box::Text2), ExpectedTexts(kNestedRuns)[1]);
    EXPECT_EQ(layer.Disturbed(), 0);
    EXPECT_EQ(layer.Completed(), 3u * (kNestedRuns + 1));
    EXPECT_EQ(abandoned.Count(), 0u);
}

}  // namespace
