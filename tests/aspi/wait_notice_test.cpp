// SPDX-License-Identifier: GPL-3.0-or-later
#include "aspi/wait_notice.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Clock = aspi::WaitNotice::Clock;

// Drives the wait notice through scripted steps on a clock that the test sets, and compares
// everything it wrote, byte for byte, along with the time at which it next wants to be looked at.
// Each step moves the clock and then makes one call, so no case really waits. The two helpers
// spell out the expected text: the line for a number of seconds, and the sequence that wipes it.
std::string Line(int seconds) {
    return "tocinfo-report: READ TOC on drive 0:3:0 (2:0:0:2) has waited " +
           std::to_string(seconds) + " s";
}

// Return to the first column, cover the line with as many spaces as it had characters, and return
// again, so that later output starts on a clean line.
std::string Wiped(int seconds) {
    return "\r" + std::string(Line(seconds).size(), ' ') + "\r";
}

enum class Action { kBegin, kUpdate, kEnd };

struct Step {
    std::chrono::milliseconds at;  // since the start of the case
    Action action;
};

struct Case {
    const char* name;
    bool terminal;
    std::vector<Step> steps;
    std::string output;
    std::optional<std::chrono::milliseconds> lastDue;  // what the last Update gave
};

TEST(WaitNotice, ShowsWhichCommandWaitsOnceASecondAndWipesItAtTheEnd) {
    // Due times are whole seconds since Begin, not since the last look. A look at 3700 ms writes 3
    // s and asks for 4000 ms, so the one at 3900 ms writes nothing. A second Begin at 1000 ms
    // wipes the line and counts anew: 1500 ms is too early, 2000 ms shows 1 s, and 3000 ms is due
    // next.
    const Case cases[] = {
        {"nothing within the first second",
         true,
         {{0ms, Action::kBegin}, {999ms, Action::kUpdate}, {999ms, Action::kEnd}},
         "",
         1000ms},
        {"one line at one second, wiped at the end",
         true,
         {{0ms, Action::kBegin}, {1000ms, Action::kUpdate}, {1200ms, Action::kEnd}},
         Line(1) + Wiped(1),
         2000ms},
        {"rewritten in place at two seconds, not between",
         true,
         {{0ms, Action::kBegin},
          {1000ms, Action::kUpdate},
          {1001ms, Action::kUpdate},
          {1999ms, Action::kUpdate},
          {2000ms, Action::kUpdate},
          {2500ms, Action::kUpdate}},
         Line(1) + "\r" + Line(2),
         3000ms},
        {"a late look shows the seconds passed, once",
         true,
         {{0ms, Action::kBegin}, {3700ms, Action::kUpdate}, {3900ms, Action::kUpdate}},
         Line(3),
         4000ms},
        {"the next command starts from nothing",
         true,
         {{0ms, Action::kBegin},
          {1000ms, Action::kUpdate},
          {1000ms, Action::kBegin},
          {1500ms, Action::kUpdate},
          {2000ms, Action::kUpdate}},
         Line(1) + Wiped(1) + Line(1),
         3000ms},
        {"no look after the end",
         true,
         {{0ms, Action::kBegin}, {400ms, Action::kEnd}, {5000ms, Action::kUpdate}},
         "",
         std::nullopt},
        {"nothing where standard error is no terminal",
         false,
         {{0ms, Action::kBegin}, {5000ms, Action::kUpdate}, {6000ms, Action::kEnd}},
         "",
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Clock::time_point start{};
        Clock::time_point now = start;
        std::string output;
        // The notice writes and reads the time only through these two callbacks. Both capture by
        // reference, so output and now must outlive it, and setting now is enough to move its
        // clock.
        aspi::WaitNotice notice(
            "tocinfo-report", c.terminal, [&output](std::string_view text) { output += text; },
            [&now] { return now; });
        // Keeps the result of the latest Update only; Begin and End leave it as it is.
        std::optional<Clock::time_point> due;
        for (const Step& step : c.steps) {
            now = start + step.at;
            switch (step.action) {
                case Action::kBegin:
                    notice.Begin("READ TOC", "0:3:0 (2:0:0:2)");
                    break;
                case Action::kUpdate:
                    due = notice.Update();
                    break;
                case Action::kEnd:
                    notice.End();
                    break;
            }
        }
        EXPECT_EQ(output, c.output);
        // The table holds offsets from the start, while Update gives a point in time, so the
        // offset is added to the start before comparing. An empty offset means that no further
        // look is wanted.
        const std::optional<Clock::time_point> expectedDue =
            c.lastDue ? std::optional(start + *c.lastDue) : std::nullopt;
        EXPECT_EQ(due, expectedDue);
    }
}

}  // namespace
