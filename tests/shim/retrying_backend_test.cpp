// SPDX-License-Identifier: GPL-3.0-or-later
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "shim/clock.h"
#include "shim/emulated/emulated_bus.h"
#include "shim/linux/sg_bus.h"
#include "shim/retry_policy.h"
#include "shim/retrying_backend.h"
#include "tests/support/fake_sysfs.h"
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

// NOT READY that no wait mends: no medium (tray closed, open, or either), and a drive that
// needs an initializing command or a manual intervention. Each would hold a press for the
// whole budget.
TEST(RetryPolicy, NotReadyThatWaitingCannotMendEndsAtOnce) {
    struct Case {
        std::uint8_t asc;
        std::uint8_t ascq;
    };
    const Case cases[] = {{0x3A, 0x00}, {0x3A, 0x01}, {0x3A, 0x02}, {0x04, 0x02}, {0x04, 0x03}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int{c.asc} << "/" << int{c.ascq});
        EXPECT_EQ(shim::RetryDelay(CheckCondition(0x02, c.asc, c.ascq), 0, 0ms), std::nullopt);
    }
}

// Byte 2 holds FILEMARK, EOM and ILI above the sense key: a drive may set them, and the key is
// the same.
TEST(RetryPolicy, TheFlagsBesideTheSenseKeyChangeNothing) {
    for (const std::uint8_t flags : {0x20, 0x40, 0x80, 0xE0}) {
        SCOPED_TRACE(testing::Message() << "flags " << std::hex << int{flags});
        const ScsiResult attention = CheckCondition(0x06 | flags, 0x28, 0x00);
        EXPECT_TRUE(shim::IsUnitAttention(attention));
        EXPECT_EQ(shim::RetryDelay(attention, 1, 0ms), 0ms);
        EXPECT_EQ(shim::RetryDelay(CheckCondition(0x02 | flags, 0x04, 0x01), 0, 0ms), 250ms);
        EXPECT_EQ(shim::RetryDelay(CheckCondition(0x02 | flags, 0x3A, 0x01), 0, 0ms), std::nullopt);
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
    [[nodiscard]] std::optional<shim::CdRomEntry> CdRom(std::size_t, bool) override {
        return std::nullopt;
    }
    void StartCommand(const shim::ScsiCommand& command, shim::Completion done) override {
        {
            const std::lock_guard lock(m_mutex);
            m_flags.push_back(command.flags);
        }
        done(m_answer(++sent));
        // By now the retrying backend has scheduled its next attempt, if any.
        ++answered;
    }

    // The SRB_Flags of each attempt.
    std::vector<std::uint8_t> Flags() {
        const std::lock_guard lock(m_mutex);
        return m_flags;
    }

    std::atomic<int> sent{0};
    std::atomic<int> answered{0};

  private:
    std::function<ScsiResult(int)> m_answer;
    std::mutex m_mutex;
    std::vector<std::uint8_t> m_flags;
};

class RetryingBackendTest : public ::testing::Test {
  protected:
    void Start(std::function<ScsiResult(int)> answer, std::uint8_t flags = aspi::SRB_DIR_IN) {
        auto inner = std::make_unique<ScriptedBackend>(std::move(answer));
        m_inner = inner.get();
        m_bus = shim::WithRetries(std::move(inner), m_clock);
        shim::ScsiCommand command;
        command.flags = flags;
        m_bus->StartCommand(command, [this](const ScsiResult& result) {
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

// The first attempt goes as the caller asked; the retries are sent from the retries' thread,
// which must not be held by one drive's command, so the bus runs them on its own.
TEST_F(RetryingBackendTest, OnlyTheFirstAttemptRunsInTheCall) {
    constexpr std::uint8_t kInCall = aspi::SRB_DIR_IN | aspi::SRB_RUN_IN_CALL;
    Start([](int attempt) { return attempt <= 2 ? kUnitAttention : Good(); }, kInCall);
    ASSERT_TRUE(Settle(100));
    EXPECT_EQ(Result()->status, aspi::SS_COMP);
    EXPECT_EQ(m_inner->Flags(),
              (std::vector<std::uint8_t>{kInCall, aspi::SRB_DIR_IN, aspi::SRB_DIR_IN}));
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

// The library's backend goes when the process exits, perhaps with one command in flight on the
// device and another waiting for its next attempt. The first one's answer comes while the
// inner backend is being destroyed and asks for a retry at once: it must go nowhere, and no
// caller's completion may run any more.
struct Teardown {
    std::atomic<int> sent{0};
    std::atomic<int> completed{0};
};

// Holds the first command until it is destroyed and answers it then, as a backend whose
// worker lets the command it is running finish; answers the second at once, becoming ready.
class AnswersInItsDestructor final : public shim::Backend {
  public:
    explicit AnswersInItsDestructor(Teardown& teardown) : m_teardown(teardown) {}
    AnswersInItsDestructor(const AnswersInItsDestructor&) = delete;
    AnswersInItsDestructor& operator=(const AnswersInItsDestructor&) = delete;
    ~AnswersInItsDestructor() override {
        if (m_held) {
            m_held(kUnitAttention);
        }
        // Time for the retry worker to take the retry the answer scheduled for now.
        std::this_thread::sleep_for(50ms);
    }

    [[nodiscard]] bool Present() const override { return true; }
    [[nodiscard]] std::uint32_t SupportInfo() override { return 0x0101; }
    shim::AdapterAnswer InquireAdapter(std::uint8_t) override { return {}; }
    shim::DeviceAnswer DeviceType(std::uint8_t, std::uint8_t, std::uint8_t) override { return {}; }
    [[nodiscard]] std::optional<shim::CdRomEntry> CdRom(std::size_t, bool) override {
        return std::nullopt;
    }
    void StartCommand(const shim::ScsiCommand&, shim::Completion done) override {
        if (++m_teardown.sent == 1) {
            m_held = std::move(done);
        } else {
            done(kBecomingReady);
        }
    }

  private:
    Teardown& m_teardown;
    shim::Completion m_held;
};

TEST(RetryingBackendTeardown, DropsTheRetryOfAnAnswerThatComesWhileTheInnerBackendGoes) {
    Teardown teardown;
    shim::ManualClock clock;
    auto bus = shim::WithRetries(std::make_unique<AnswersInItsDestructor>(teardown), clock);
    for (int command = 0; command < 2; ++command) {
        bus->StartCommand(shim::ScsiCommand{},
                          [&teardown](const ScsiResult&) { ++teardown.completed; });
    }
    ASSERT_EQ(teardown.sent, 2) << "one held, one waiting a quarter second for its retry";
    bus.reset();
    EXPECT_EQ(teardown.sent, 2) << "no retry reached the backend";
    EXPECT_EQ(teardown.completed, 0);
}

// The same with the layer's own stack for real drives: the retries around the SG_IO backend,
// whose worker is in the middle of one command's SG_IO when the layer goes.
TEST(RetryingBackendTeardown, TheLayerGoesWithAnSgIoInFlightAndARetryPending) {
    testing_support::FakeSysfs sysfs;
    sysfs.AddDevice("0:0:3:0", "5\n", "sg3");
    const std::filesystem::path dev = sysfs.Root() / "dev";
    std::filesystem::create_directories(dev);
    testing_support::FakeSysfs::Write(dev / "sg3", "");

    Teardown teardown;
    std::promise<void> inFlight;
    shim::SgBusSettings settings{sysfs.Root(), dev, nullptr, nullptr};
    // The fake tree's nodes are plain files.
    settings.acceptNode = [](mode_t mode, dev_t, shim::NodeKind) { return S_ISREG(mode); };
    settings.io = [&teardown, &inFlight](int, const shim::SgIoRequest& request,
                                         shim::SgIoReply& reply) {
        const int attempt = ++teardown.sent;
        const ScsiResult answer = attempt == 1 ? kBecomingReady : kUnitAttention;
        std::copy_n(answer.sense.begin(), std::min(answer.sense.size(), request.sense.size()),
                    request.sense.begin());
        reply.status = aspi::STATUS_CHKCOND;
        reply.driverStatus = 0x08;  // sense written
        reply.senseWrittenBytes = static_cast<std::uint8_t>(request.sense.size());
        if (attempt == 2) {
            inFlight.set_value();
            // Still on the device when the layer starts going.
            std::this_thread::sleep_for(100ms);
        }
        return 0;
    };
    shim::ManualClock clock;
    auto layer = shim::WithRetries(shim::MakeSgBus(std::move(settings)), clock);
    std::array<std::uint8_t, 10> cdb = {0x43};
    std::array<std::uint8_t, 804> reply{};
    shim::ScsiCommand command;
    command.target = 3;
    command.flags = aspi::SRB_DIR_IN;
    command.cdb = cdb;
    command.reply = reply;
    command.senseLength = aspi::SENSE_LEN;
    const auto count = [&teardown](const ScsiResult&) { ++teardown.completed; };
    layer->StartCommand(command, count);
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (teardown.sent < 1 && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(1ms);
    }
    layer->StartCommand(command, count);
    ASSERT_EQ(inFlight.get_future().wait_for(5s), std::future_status::ready);
    layer.reset();
    EXPECT_EQ(teardown.sent, 2);
    EXPECT_EQ(teardown.completed, 0);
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
    void Run(shim::Backend& bus, testing_support::ExecCommand& command) {
        command.Send(bus);
        for (int step = 0; step < 1000 && command.Status() == aspi::SS_PENDING; ++step) {
            m_clock.Advance(10ms);
            std::this_thread::sleep_for(200us);
        }
        ASSERT_TRUE(command.WaitDone());
    }

    testing_support::TempDirectory m_dir;
    shim::ManualClock m_clock;
    const std::string m_disc =
        R"("disc": {"tracks": [{"start": "00:02:00"}], "leadOut": "00:12:00"})";
};

TEST_F(StartingDrive, AnswersUnitAttentionToTheFirstCommandButInquiry) {
    auto bus = Load(R"({"unitAttentionOnLoad": true, )" + m_disc + "}", false);
    ASSERT_NE(bus, nullptr);
    testing_support::ExecCommand inquiry(testing_support::kInquiry, 0x56);
    Run(*bus, inquiry);
    EXPECT_EQ(inquiry.Status(), aspi::SS_COMP) << "INQUIRY leaves the unit attention pending";
    testing_support::ExecCommand first(testing_support::kReadTocFormat0, 804);
    Run(*bus, first);
    EXPECT_EQ(first.Status(), aspi::SS_ERR);
    EXPECT_EQ(first.Block().SRB_TargStat, aspi::STATUS_CHKCOND);
    EXPECT_EQ(std::tuple(first.SenseKey(), first.Asc(), first.Block().SenseArea[13]),
              std::tuple(0x06, 0x28, 0x00));
    testing_support::ExecCommand second(testing_support::kReadTocFormat0, 804);
    Run(*bus, second);
    EXPECT_EQ(second.Status(), aspi::SS_COMP);
}

TEST_F(StartingDrive, AnswersBecomingReadyDuringItsFirstMilliseconds) {
    auto bus = Load(R"({"becomingReadyMs": 3000, )" + m_disc + "}", false);
    ASSERT_NE(bus, nullptr);
    testing_support::ExecCommand early(testing_support::kReadTocFormat0, 804);
    Run(*bus, early);
    EXPECT_EQ(
        std::tuple(early.Status(), early.SenseKey(), early.Asc(), early.Block().SenseArea[13]),
        std::tuple(aspi::SS_ERR, 0x02, 0x04, 0x01));
    m_clock.Advance(3000ms);
    testing_support::ExecCommand ready(testing_support::kReadTocFormat0, 804);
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
        testing_support::ExecCommand toc(testing_support::kReadTocFormat0, 804);
        Run(*bus, toc);
        EXPECT_EQ(toc.Status(), aspi::SS_COMP);
        EXPECT_GT(toc.Block().SRB_Attempts, 1);
        EXPECT_EQ(toc.Reply()[3], 1) << "the TOC itself";
        EXPECT_LT(m_clock.Now() - loaded, shim::kBecomingReadyBudget);
    }
}

}  // namespace
