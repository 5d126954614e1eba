// SPDX-License-Identifier: GPL-3.0-or-later
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>

#include <gtest/gtest.h>

#include "shim/clock.h"
#include "shim/emulated/emulated_bus.h"
#include "shim/retry_policy.h"
#include "shim/retrying_backend.h"
#include "tests/support/shim_bus.h"
#include "wire/srb.h"

namespace {

using namespace std::chrono_literals;
using shim::Milliseconds;
using shim::ScsiResult;

ScsiResult CheckCondition(std::uint8_t key, std::uint8_t asc, std::uint8_t ascq,
                          std::uint8_t responseCode = 0x70) {
    ScsiResult result;
    result.status = aspi::SS_ERR;
    result.targStat = aspi::STATUS_CHKCOND;
    result.sense[0] = responseCode;
    result.sense[2] = key;
    result.sense[7] = 10;
    result.sense[12] = asc;
    result.sense[13] = ascq;
    return result;
}

ScsiResult Good() {
    ScsiResult result;
    result.status = aspi::SS_COMP;
    return result;
}

const ScsiResult kUnitAttention = CheckCondition(0x06, 0x28, 0x00);
const ScsiResult kBecomingReady = CheckCondition(0x02, 0x04, 0x01);

TEST(RetryPolicy, RetriesUnitAttentionAndBecomingReadyOnly) {
    struct Case {
        const char* name;
        ScsiResult result;
        int unitAttentions;
        Milliseconds sinceFirst;
        std::optional<Milliseconds> delay;
    };
    ScsiResult hostFailure;
    hostFailure.status = aspi::SS_ERR;
    hostFailure.haStat = aspi::HASTAT_SEL_TO;
    const Case cases[] = {
        {"success", Good(), 0, 0ms, std::nullopt},
        {"first unit attention", kUnitAttention, 1, 0ms, 0ms},
        {"second unit attention", kUnitAttention, 2, 0ms, 0ms},
        {"third unit attention is the last attempt", kUnitAttention, 3, 0ms, std::nullopt},
        {"unit attention, deferred sense", CheckCondition(0x06, 0x29, 0x00, 0x71), 1, 0ms, 0ms},
        {"becoming ready", kBecomingReady, 0, 0ms, 250ms},
        {"becoming ready, a whole interval left", kBecomingReady, 0, 7750ms, 250ms},
        {"becoming ready, the last attempt when the budget runs out", kBecomingReady, 0, 7751ms,
         249ms},
        {"becoming ready, slow attempts still get one at 8 s", kBecomingReady, 0, 7900ms, 100ms},
        {"becoming ready, budget spent", kBecomingReady, 0, 8000ms, std::nullopt},
        {"operation in progress", CheckCondition(0x02, 0x04, 0x07), 0, 0ms, 250ms},
        {"long write in progress", CheckCondition(0x02, 0x04, 0x08), 0, 0ms, 250ms},
        {"needs an initializing command", CheckCondition(0x02, 0x04, 0x02), 0, 0ms, std::nullopt},
        {"no medium", CheckCondition(0x02, 0x3A, 0x00), 0, 0ms, std::nullopt},
        {"illegal request", CheckCondition(0x05, 0x24, 0x00), 0, 0ms, std::nullopt},
        {"sense not in fixed format", CheckCondition(0x06, 0x28, 0x00, 0x72), 1, 0ms, std::nullopt},
        {"host failure", hostFailure, 0, 0ms, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shim::RetryDelay(c.result, c.unitAttentions, c.sinceFirst), c.delay);
    }
}

// An inner backend that answers each attempt as the test says, at once.
class ScriptedBackend final : public shim::Backend {
  public:
    explicit ScriptedBackend(std::function<ScsiResult(int attempt)> answer)
        : m_answer(std::move(answer)) {}

    [[nodiscard]] bool Present() const override { return true; }
    [[nodiscard]] std::uint32_t SupportInfo() override { return 0x0101; }
    shim::AdapterAnswer InquireAdapter(std::uint8_t) override { return {}; }
    shim::DeviceAnswer DeviceType(std::uint8_t, std::uint8_t, std::uint8_t) override { return {}; }
    [[nodiscard]] std::optional<shim::CdRomEntry> CdRom(std::size_t) override {
        return std::nullopt;
    }
    void StartCommand(const shim::ScsiCommand&, shim::Completion done) override {
        done(m_answer(++sent));
        // By now the retrying backend has scheduled its next attempt, if any.
        ++answered;
    }

    std::atomic<int> sent{0};
    std::atomic<int> answered{0};

  private:
    std::function<ScsiResult(int)> m_answer;
};

class RetryingBackendTest : public ::testing::Test {
  protected:
    void Start(std::function<ScsiResult(int)> answer) {
        auto inner = std::make_unique<ScriptedBackend>(std::move(answer));
        m_inner = inner.get();
        m_bus = shim::WithRetries(std::move(inner), m_clock);
        m_bus->StartCommand(shim::ScsiCommand{}, [this](const ScsiResult& result) {
            const std::lock_guard lock(m_mutex);
            EXPECT_FALSE(m_result) << "done runs once";
            m_result = result;
        });
    }

    std::optional<ScsiResult> Result() {
        const std::lock_guard lock(m_mutex);
        return m_result;
    }

    // Waits (real time) until the command is done or `attempts` attempts have been answered,
    // so that the clock moves on only once the next attempt is scheduled.
    bool Settle(int attempts) {
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (!Result() && m_inner->answered < attempts) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            std::this_thread::sleep_for(100us);
        }
        return true;
    }

    // Moves the clock on one retry interval at a time until the command is done.
    ScsiResult RunToTheEnd() {
        for (int step = 0; step < 100 && !Result(); ++step) {
            const int answered = m_inner->answered;
            m_clock.Advance(shim::kBecomingReadyInterval);
            EXPECT_TRUE(Settle(answered + 1));
        }
        EXPECT_TRUE(Result());
        return Result().value_or(ScsiResult{});
    }

    shim::ManualClock m_clock;
    std::mutex m_mutex;
    std::optional<ScsiResult> m_result;
    ScriptedBackend* m_inner = nullptr;
    std::unique_ptr<shim::Backend> m_bus;  // last: goes before the clock and the result
};

TEST_F(RetryingBackendTest, AUnitAttentionIsSentAgainAtOnce) {
    Start([](int attempt) { return attempt <= 2 ? kUnitAttention : Good(); });
    ASSERT_TRUE(Settle(3));
    ASSERT_TRUE(Settle(100));
    EXPECT_EQ(Result()->status, aspi::SS_COMP);
    EXPECT_EQ(Result()->attempts, 3);
    EXPECT_EQ(m_clock.Now(), 0ms) << "no wait";
}

TEST_F(RetryingBackendTest, ThreeUnitAttentionsEndTheCommandWithTheLast) {
    Start([](int) { return kUnitAttention; });
    ASSERT_TRUE(Settle(100));
    EXPECT_EQ(Result()->status, aspi::SS_ERR);
    EXPECT_EQ(Result()->sense[2], 0x06);
    EXPECT_EQ(Result()->attempts, 3);
    EXPECT_EQ(m_inner->sent, 3);
}

TEST_F(RetryingBackendTest, ADriveBecomingReadyIsAskedEveryQuarterSecondUntilItIs) {
    // A disc just put in: one unit attention, then three seconds of spinning up.
    Start([this](int attempt) {
        if (attempt == 1) {
            return kUnitAttention;
        }
        return m_clock.Now() < 3000ms ? kBecomingReady : Good();
    });
    ASSERT_TRUE(Settle(2)) << "the unit attention's retry needs no time";
    const ScsiResult result = RunToTheEnd();
    EXPECT_EQ(result.status, aspi::SS_COMP);
    EXPECT_EQ(result.attempts, 14) << "at 0, 0, 250, ..., 3000 ms";
    EXPECT_EQ(m_clock.Now(), 3000ms);
}

// Attempts that take time of their own (60 ms each here) do not fall on the quarter seconds:
// the window still ends with an attempt at or after 8 s from the first, so that a drive ready
// at 7.9 s reads.
TEST(RetryPolicy, SlowAttemptsStillReachTheEndOfTheBudget) {
    constexpr Milliseconds kAttemptTakes{60};
    struct Case {
        const char* name;
        Milliseconds readyAt;
        bool reads;
    };
    const Case cases[] = {
        {"ready at 7.9 s", 7900ms, true},
        {"ready at 8 s", 8000ms, true},
        {"ready at 8.1 s", 8100ms, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Milliseconds now{0};
        Milliseconds lastAttempt{0};
        bool read = false;
        for (int attempt = 0; attempt < 100; ++attempt) {
            lastAttempt = now;
            read = now >= c.readyAt;
            now += kAttemptTakes;
            const auto delay = shim::RetryDelay(read ? Good() : kBecomingReady, 0, now);
            if (!delay) {
                break;
            }
            now += *delay;
        }
        EXPECT_EQ(read, c.reads);
        EXPECT_GE(lastAttempt, c.reads ? c.readyAt : shim::kBecomingReadyBudget);
        EXPECT_LT(lastAttempt, shim::kBecomingReadyBudget + kAttemptTakes);
    }
}

TEST_F(RetryingBackendTest, ADriveThatNeverBecomesReadyFailsWhenTheBudgetIsSpent) {
    Start([](int) { return kBecomingReady; });
    const ScsiResult result = RunToTheEnd();
    EXPECT_EQ(result.status, aspi::SS_ERR);
    EXPECT_EQ(result.sense[12], 0x04);
    EXPECT_EQ(result.sense[13], 0x01);
    EXPECT_EQ(result.attempts, 33) << "at 0, 250, ..., 8000 ms";
    EXPECT_EQ(m_clock.Now(), shim::kBecomingReadyBudget);
}

TEST_F(RetryingBackendTest, NoMediumIsNotRetried) {
    Start([](int) { return CheckCondition(0x02, 0x3A, 0x00); });
    ASSERT_TRUE(Settle(100));
    EXPECT_EQ(Result()->attempts, 1);
    EXPECT_EQ(m_inner->sent, 1);
}

// The emulated drive behaves as a real one after a disc change, and the retries above make the
// first READ TOC succeed.
class StartingDrive : public ::testing::Test {
  protected:
    std::unique_ptr<shim::Backend> Load(const std::string& drive, bool retries) {
        const std::string json =
            R"({"adapters": [{"devices": [{"target": 3, "type": 5, "drive": )" + drive + R"(}]}]})";
        std::ostringstream notices;
        auto bus = shim::LoadEmulatedBus(m_dir.Write("bus.json", json).string(), notices, m_clock);
        EXPECT_NE(bus, nullptr) << notices.str();
        return retries ? shim::WithRetries(std::move(bus), m_clock) : std::move(bus);
    }

    // Sends the command and moves the clock on until it is done.
    void Run(shim::Backend& bus, shimtest::ExecCommand& command) {
        command.Send(bus);
        for (int step = 0; step < 1000 && command.Status() == aspi::SS_PENDING; ++step) {
            m_clock.Advance(10ms);
            std::this_thread::sleep_for(200us);
        }
        ASSERT_TRUE(command.WaitDone());
    }

    shimtest::ScratchDir m_dir;
    shim::ManualClock m_clock;
    const std::string m_disc =
        R"("disc": {"tracks": [{"start": "00:02:00"}], "leadOut": "00:12:00"})";
};

TEST_F(StartingDrive, AnswersUnitAttentionToTheFirstCommandButInquiry) {
    auto bus = Load(R"({"unitAttentionOnLoad": true, )" + m_disc + "}", false);
    ASSERT_NE(bus, nullptr);
    shimtest::ExecCommand inquiry(shimtest::kInquiry, 0x56);
    Run(*bus, inquiry);
    EXPECT_EQ(inquiry.Status(), aspi::SS_COMP) << "INQUIRY leaves the unit attention pending";
    shimtest::ExecCommand first(shimtest::kReadTocFormat0, 804);
    Run(*bus, first);
    EXPECT_EQ(first.Status(), aspi::SS_ERR);
    EXPECT_EQ(first.Block().SRB_TargStat, aspi::STATUS_CHKCOND);
    EXPECT_EQ(std::tuple(first.SenseKey(), first.Asc(), first.Block().SenseArea[13]),
              std::tuple(0x06, 0x28, 0x00));
    shimtest::ExecCommand second(shimtest::kReadTocFormat0, 804);
    Run(*bus, second);
    EXPECT_EQ(second.Status(), aspi::SS_COMP);
}

TEST_F(StartingDrive, AnswersBecomingReadyDuringItsFirstMilliseconds) {
    auto bus = Load(R"({"becomingReadyMs": 3000, )" + m_disc + "}", false);
    ASSERT_NE(bus, nullptr);
    shimtest::ExecCommand early(shimtest::kReadTocFormat0, 804);
    Run(*bus, early);
    EXPECT_EQ(
        std::tuple(early.Status(), early.SenseKey(), early.Asc(), early.Block().SenseArea[13]),
        std::tuple(aspi::SS_ERR, 0x02, 0x04, 0x01));
    m_clock.Advance(3000ms);
    shimtest::ExecCommand ready(shimtest::kReadTocFormat0, 804);
    Run(*bus, ready);
    EXPECT_EQ(ready.Status(), aspi::SS_COMP);
}

TEST_F(StartingDrive, ReadsTheTocOnTheFirstCommandThroughTheRetries) {
    for (const char* keys : {R"("unitAttentionOnLoad": true)", R"("becomingReadyMs": 3000)",
                             R"("unitAttentionOnLoad": true, "becomingReadyMs": 3000)"}) {
        SCOPED_TRACE(keys);
        auto bus = Load("{" + std::string(keys) + ", " + m_disc + "}", true);
        ASSERT_NE(bus, nullptr);
        const Milliseconds loaded = m_clock.Now();
        shimtest::ExecCommand toc(shimtest::kReadTocFormat0, 804);
        Run(*bus, toc);
        EXPECT_EQ(toc.Status(), aspi::SS_COMP);
        EXPECT_GT(toc.Block().SRB_Attempts, 1);
        EXPECT_EQ(toc.Reply()[3], 1) << "the TOC itself";
        EXPECT_LT(m_clock.Now() - loaded, shim::kBecomingReadyBudget);
    }
}

}  // namespace
