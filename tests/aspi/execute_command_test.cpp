// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

#include "aspi/abandoned_commands.h"
#include "aspi/execute_command.h"
#include "platform/event.h"
#include "platform/low_memory.h"
#include "tests/support/fake_layer.h"
#include "tests/support/fd_count.h"
#include "wire/block_fields.h"

namespace {

using namespace std::chrono_literals;
using testing_support::RecordingTrace;

// The blocks and reply areas of a test, below 4 GiB as the program's are.
struct TestMemory {
    aspi::SRB_ExecSCSICmd block;
    std::array<std::byte, 64> reply;
    // A second block and reply in the same allocation, for a command sent while the first is still
    // pending.
    aspi::SRB_ExecSCSICmd nestedBlock;
    std::array<std::byte, 64> nestedReply;
};

// The returned pointer points at the blocks but shares ownership of the low memory under them, so
// the mapping lasts as long as any copy of it. If the allocation failed, std::get throws and the
// test fails there.
std::shared_ptr<TestMemory> AllocateTestMemory() {
    auto allocated = platform::LowMemory::Allocate(sizeof(TestMemory));
    auto memory = std::get<std::shared_ptr<platform::LowMemory>>(std::move(allocated));
    auto* blocks = new (memory->Bytes().data()) TestMemory{};
    return std::shared_ptr<TestMemory>(std::move(memory), blocks);
}

enum class Signal { Yes, No };

// Completes every command on a thread of its own after `delay`, or never.
class ThreadedLayer final : public aspi::Layer {
  public:
    // Copied into the worker when a command is sent, so a test may change it for the next command
    // while an earlier one is pending. The signal and status settings are read only at completion
    // and must stay unchanged until then.
    std::chrono::milliseconds delay{0};
    bool completes = true;
    Signal signal = Signal::Yes;
    // Completes the command on the caller's own thread before the send returns; the delay then
    // plays no part.
    bool duringCall = false;
    std::uint8_t status = aspi::SS_COMP;

    // Waits for completions still to come: the workers use this object, and destroying a thread
    // that was not joined would end the program.
    ~ThreadedLayer() override {
        for (std::thread& worker : m_workers) {
            worker.join();
        }
    }
    int CheckASP32InitializedEx() override { return 1; }
    std::uint32_t GetASPI32SupportInfoEx() override { return 0x0101; }
    std::uint32_t SendASPI32CommandEx(void* requestBlock) override {
        auto& block = *static_cast<aspi::SRB_ExecSCSICmd*>(requestBlock);
        if (duringCall) {
            Complete(block);
        } else if (completes) {
            // The block is captured by reference, so its memory must outlive the worker even if
            // the caller has given up waiting.
            m_workers.emplace_back([this, &block, delay = delay] {
                std::this_thread::sleep_for(delay);
                Complete(block);
            });
        }
        return 0;
    }

  private:
    void Complete(aspi::SRB_ExecSCSICmd& block) const {
        auto* reply = static_cast<std::uint8_t*>(aspi::FromBufferField(block.SRB_BufPointer.Get()));
        // A pattern the zeroed test memory cannot hold by itself, so a test can tell that the
        // reply was written.
        std::memset(reply, 0xA5, block.SRB_BufLen.Get());
        // The error values below are stored even when the status is SS_COMP. Tests that succeed
        // with them show that these values alone do not make a command fail.
        block.SRB_HaStat = 0x11;
        block.SRB_TargStat = aspi::STATUS_CHKCOND;
        // Fixed-format sense data: key 2 in byte 2, 10 further bytes announced in byte 7, and code
        // 3A in byte 12, which together mean that no medium is present.
        block.SenseArea[0] = 0x70;
        block.SenseArea[2] = 0x02;
        block.SenseArea[7] = 0x0A;
        block.SenseArea[12] = 0x3A;
        block.SRB_Attempts = 2;
        // A polled block carries no event, so its flag is tested before the field is used.
        if (signal == Signal::Yes && (block.SRB_Flags & aspi::SRB_EVENT_NOTIFY) != 0) {
            platform::SetEvent(aspi::FromEventField(block.SRB_PostProc.Get()));
        }
        // The status goes in last because it marks the command as done; reply and sense bytes are
        // written before it. The event is set just earlier, so a woken caller may for a moment
        // still read the command as pending.
        aspi::StoreStatus(block, status);
    }

    std::vector<std::thread> m_workers;
};

class CountingPump final : public aspi::PollPump {
  public:
    std::function<void()> onFirstCall;
    int calls = 0;
    std::vector<std::chrono::microseconds> steps;
    void ProcessPendingEvents(std::chrono::microseconds atMost) override {
        steps.push_back(atMost);
        // The count goes up before the hook runs. A command sent from the hook pumps events too,
        // and must not start the hook again.
        if (++calls == 1 && onFirstCall) {
            onFirstCall();
        }
        // Sleeps 1 ms whatever step was asked for, so a 30 ms command gives about 30 steps at
        // most.
        std::this_thread::sleep_for(1ms);
    }
};

// What the command watch was told, a line a call.
class RecordingWatch final : public aspi::CommandWatch {
  public:
    void Started(std::string_view command, aspi::DeviceLocation location) override {
        calls.push_back("started " + std::string(command) + " at " +
                        std::to_string(location.adapter) + ":" + std::to_string(location.target) +
                        ":" + std::to_string(location.lun));
    }
    void Finished() override { calls.emplace_back("finished"); }
    std::vector<std::string> calls;
};

// The context works on the members declared before it, so they must stay above it. Tests change
// the layer and read the trace through the harness, and the command sees the same objects.
struct Harness {
    ThreadedLayer layer;
    CountingPump pump;
    RecordingTrace trace;
    aspi::AbandonedCommands abandoned;
    // The first time limits the wait for an event, the second the polling. Both are far longer
    // than the delays used here, so only tests that shorten them run into a timeout.
    aspi::CommandContext context{layer, pump, trace, abandoned, {10s, 10s}};
    std::shared_ptr<TestMemory> memory = AllocateTestMemory();

    aspi::CommandOutcome Run(aspi::CompletionMode mode) {
        // An INQUIRY whose fifth byte asks for 0x40, or 64, bytes: exactly the size of the reply
        // area.
        constexpr std::array<std::uint8_t, 6> kCdb = {0x12, 0, 0, 0, 0x40, 0};
        // The slot pairs the block with the pointer that owns it, so that the memory can be kept
        // if the command has to be abandoned.
        return aspi::ExecuteCommand(context, {0, 3}, kCdb, aspi::CommandSlot{memory->block, memory},
                                    memory->reply, mode, aspi::kInquiryLabel);
    }
};

TEST(ExecuteCommand, BuildsTheBlockFromZeroBytes) {
    Harness harness;
    harness.layer.duringCall = true;
    // Filled with FF first, so any field the command leaves unwritten shows up in the checks
    // below.
    std::memset(&harness.memory->block, 0xFF, sizeof harness.memory->block);
    ASSERT_TRUE(harness.Run(aspi::CompletionMode::Polled).Succeeded());
    const aspi::SRB_ExecSCSICmd& block = harness.memory->block;
    EXPECT_EQ(block.SRB_Cmd, aspi::SC_EXEC_SCSI_CMD);
    EXPECT_EQ(block.SRB_HaId, 0);
    EXPECT_EQ(block.SRB_Target, 3);
    EXPECT_EQ(block.SRB_Lun, 0);
    EXPECT_EQ(block.SRB_Flags, aspi::SRB_DIR_IN);
    EXPECT_EQ(block.SRB_SenseLen, aspi::SENSE_LEN);
    EXPECT_EQ(block.SRB_CDBLen, 6);
    EXPECT_EQ(block.SRB_BufLen.Get(), harness.memory->reply.size());
    EXPECT_EQ(aspi::FromBufferField(block.SRB_BufPointer.Get()), harness.memory->reply.data());
    EXPECT_EQ(block.SRB_PostProc.Get(), 0u);
    // The command is 6 bytes long; the rest of the descriptor field must not keep the FF bytes.
    EXPECT_TRUE(std::all_of(block.CDBByte.begin() + 6, block.CDBByte.end(),
                            [](std::uint8_t b) { return b == 0; }));
    // The layer here never writes the transfer count, so these zeros come from building the block.
    EXPECT_EQ(block.SRB_HasTransferCount, 0);
    EXPECT_EQ(block.SRB_TransferCount.Get(), 0u);
    EXPECT_TRUE(std::all_of(block.SRB_Rsvd2.begin(), block.SRB_Rsvd2.end(),
                            [](std::uint8_t b) { return b == 0; }));
}

// The window waits either way; a caller that only waits asks for the command to run in the call.
TEST(ExecuteCommand, TheFlagsSayHowTheCallerWaits) {
    struct Case {
        aspi::CompletionMode mode;
        bool runInCall;
        std::uint8_t flags;
    };
    const Case cases[] = {
        {aspi::CompletionMode::Polled, false, aspi::SRB_DIR_IN},
        {aspi::CompletionMode::EventNotified, false, aspi::SRB_DIR_IN | aspi::SRB_EVENT_NOTIFY},
        {aspi::CompletionMode::Polled, true, aspi::SRB_DIR_IN | aspi::SRB_RUN_IN_CALL},
        {aspi::CompletionMode::EventNotified, true,
         aspi::SRB_DIR_IN | aspi::SRB_EVENT_NOTIFY | aspi::SRB_RUN_IN_CALL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "event " << (c.mode == aspi::CompletionMode::EventNotified)
                     << ", in the call " << c.runInCall);
        Harness harness;
        // The layer here ignores the run-in-call flag. It completes in the call for each case, so
        // only the flags differ.
        harness.layer.duringCall = true;
        harness.context.runInCall = c.runInCall;
        ASSERT_TRUE(harness.Run(c.mode).Succeeded());
        EXPECT_EQ(harness.memory->block.SRB_Flags, c.flags);
    }
}

TEST(ExecuteCommand, EventNotifiedCommandThatCompletesDuringTheCallIsNotWaitedFor) {
    Harness harness;
    harness.layer.duringCall = true;
    harness.layer.signal = Signal::No;  // a wait would run its whole 10 s
    // With an hour to wait, a command that relied on the missing signal would hang the test rather
    // than pass slowly. The status has to be looked at when the call returns.
    harness.context.timings.eventWait = 3600s;
    EXPECT_TRUE(harness.Run(aspi::CompletionMode::EventNotified).Succeeded());
    EXPECT_EQ(harness.memory->block.SRB_Flags, aspi::SRB_EVENT_NOTIFY | aspi::SRB_DIR_IN);
    EXPECT_EQ(harness.abandoned.Count(), 0u);
}

TEST(ExecuteCommand, EventNotifiedCommandEndsWhenTheLayerSignals) {
    Harness harness;
    harness.layer.delay = 20ms;
    // The hour cannot run out during the test, so success shows that the completion after 20 ms
    // ended the wait.
    harness.context.timings.eventWait = 3600s;
    const aspi::CommandOutcome outcome = harness.Run(aspi::CompletionMode::EventNotified);
    EXPECT_TRUE(outcome.Succeeded());
    EXPECT_EQ(harness.memory->reply[0], std::byte{0xA5});
    EXPECT_TRUE(harness.trace.lines.empty());
}

TEST(ExecuteCommand, SilentCompletionIsSeenAfterTheWholeWait) {
    Harness harness;
    harness.layer.delay = 5ms;
    // The status is stored after 5 ms but no event is set. The wait runs its full length, and the
    // status found afterwards still counts as success.
    harness.layer.signal = Signal::No;
    harness.context.timings.eventWait = 500ms;  // ample for a 5 ms completion on a busy machine
    EXPECT_TRUE(harness.Run(aspi::CompletionMode::EventNotified).Succeeded());
}

TEST(ExecuteCommand, CommandStillPendingAfterItsWaitFailsAndStaysAliveForTheLayer) {
    for (const aspi::CompletionMode mode :
         {aspi::CompletionMode::EventNotified, aspi::CompletionMode::Polled}) {
        SCOPED_TRACE(mode == aspi::CompletionMode::Polled ? "polled" : "event-notified");
        Harness harness;
        RecordingWatch watch;
        harness.context.watch = &watch;
        harness.layer.delay = 500ms;  // well after the wait below has ended
        // Event wait first, polling limit second. Different values let the trace line show which
        // one was applied: 0.02 s or 0.25 s.
        harness.context.timings = {20ms, 250ms};
        // Watches the memory without owning it, so the test can see when the last owner lets go.
        std::weak_ptr<TestMemory> watched = harness.memory;
        const aspi::CommandOutcome outcome = harness.Run(mode);
        EXPECT_FALSE(outcome.Succeeded());
        EXPECT_EQ(outcome.status, aspi::SS_PENDING);
        const std::string limit = mode == aspi::CompletionMode::Polled ? "0.25" : "0.02";
        // The block values are all 0 because the layer has written nothing yet when the wait ends.
        EXPECT_EQ(harness.trace.lines,
                  std::vector<std::string>{"Inquiry: error in IO timed out after " + limit +
                                           " s, CmdStatus=0 HaStat=0 TargetStat=0 Sense Key=0 "
                                           "Sense Code=0 Qualifier=0"});
        // The watch is told of the end on a timeout as well, so each start has its finish.
        EXPECT_EQ(watch.calls, (std::vector<std::string>{"started INQUIRY at 0:3:0", "finished"}));
        ASSERT_EQ(harness.abandoned.Count(), 1u);
        // Drops the test's own reference; what is left belongs to the abandoned command.
        harness.memory.reset();
        EXPECT_FALSE(watched.expired()) << "the layer may still write into it";
        // The worker stores its status about 500 ms after the send. Until then ReleaseFinished
        // must keep the memory; afterwards it lets go of the last reference.
        while (harness.abandoned.Count() != 0) {
            std::this_thread::sleep_for(5ms);
            harness.abandoned.ReleaseFinished();
        }
        EXPECT_TRUE(watched.expired());
    }
}

// A quick command is looked at again soon; a slow one less often, but never a millisecond late.
TEST(ExecuteCommand, PollStepsGrowFromShortToUnderAMillisecond) {
    Harness harness;
    harness.layer.delay = 30ms;
    ASSERT_TRUE(harness.Run(aspi::CompletionMode::Polled).Succeeded());
    const auto& steps = harness.pump.steps;
    ASSERT_GT(steps.size(), 3u);
    // The bounds work together: from a first step of 50 µs, the last one must be over 200 µs and
    // still under 1000 µs.
    EXPECT_LE(steps.front(), 50us);
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
    EXPECT_GT(steps.back(), 4 * steps.front());
    EXPECT_LT(steps.back(), 1ms);
}

// A command sent while another is abandoned shares that one's event, so that a layer that never
// answers does not cost a descriptor a press; the abandoned command's late signal does not end
// the new command's wait, whose own completion does.
TEST(ExecuteCommand, ACommandSentWhileAnotherIsAbandonedSharesItsEventAndWaitsForItsOwnStatus) {
    Harness harness;
    // Counted before any command is sent, so an event left open at the end would show as one
    // descriptor more.
    const std::size_t descriptorsBefore = testing_support::OpenDescriptorCount();
    harness.layer.delay = 200ms;
    harness.context.timings.eventWait = 20ms;
    EXPECT_FALSE(harness.Run(aspi::CompletionMode::EventNotified).Succeeded());
    ASSERT_EQ(harness.abandoned.Count(), 1u);
    // The worker reads this field but never writes it, so it can be read while the command is
    // pending.
    const std::uint32_t abandonedEvent = harness.memory->block.SRB_PostProc.Get();

    // The first command keeps its 200 ms. Sent about 20 ms after it, the second gets the first
    // one's signal some 180 ms into its wait and its own after 600 ms.
    harness.layer.delay = 600ms;
    harness.context.timings.eventWait = 10s;
    constexpr std::array<std::uint8_t, 6> kCdb = {0x12, 0, 0, 0, 0x40, 0};
    const auto sent = std::chrono::steady_clock::now();
    const aspi::CommandOutcome outcome = aspi::ExecuteCommand(
        harness.context, {0, 3}, kCdb,
        aspi::CommandSlot{harness.memory->nestedBlock, harness.memory}, harness.memory->nestedReply,
        aspi::CompletionMode::EventNotified, aspi::kInquiryLabel);
    EXPECT_TRUE(outcome.Succeeded());
    // 500 ms lies between the two signals, so a wait ended by the earlier one fails here.
    EXPECT_GE(std::chrono::steady_clock::now() - sent, 500ms) << "not ended by the other's signal";
    EXPECT_EQ(harness.memory->nestedBlock.SRB_PostProc.Get(), abandonedEvent);

    // Both commands have completed by now, so one call is enough to release the abandoned one.
    harness.abandoned.ReleaseFinished();
    EXPECT_EQ(harness.abandoned.Count(), 0u);
    EXPECT_EQ(testing_support::OpenDescriptorCount(), descriptorsBefore)
        << "the shared event is closed with its last command";
}

TEST(ExecuteCommand, FailureTraceNamesTheBlockValuesInHexadecimal) {
    Harness harness;
    harness.layer.duringCall = true;
    harness.layer.status = aspi::SS_ERR;
    const aspi::CommandOutcome outcome = harness.Run(aspi::CompletionMode::Polled);
    EXPECT_FALSE(outcome.Succeeded());
    // The numbers are hexadecimal without a prefix: the layer's 0x11 appears as 11 and 0x3A as 3A.
    // The words in brackets explain the host status, then the sense data.
    EXPECT_EQ(harness.trace.lines,
              std::vector<std::string>{"Inquiry: error in IO CmdStatus=4 HaStat=11 TargetStat=2 "
                                       "Sense Key=2 Sense Code=3A Qualifier=0 (selection "
                                       "timeout; Not Ready: Medium not present), 2 attempts"});
}

TEST(ExecuteCommand, PolledCommandRunsTheWindowsEventsAndANestedCommand) {
    Harness harness;
    harness.layer.delay = 200ms;  // the first poll surely comes first
    aspi::CommandOutcome nested;
    // Runs inside the outer command's first poll, and returns only when the nested command is
    // done, some 200 ms later. The outer command's 10 s limit leaves room for that.
    harness.pump.onFirstCall = [&harness, &nested] {
        constexpr std::array<std::uint8_t, 6> kCdb = {0x12, 0, 0, 0, 0x40, 0};
        nested =
            aspi::ExecuteCommand(harness.context, {0, 3}, kCdb,
                                 aspi::CommandSlot{harness.memory->nestedBlock, harness.memory},
                                 harness.memory->nestedReply, aspi::CompletionMode::Polled,
                                 aspi::CommandLabel{"nested", "nested"});
    };
    EXPECT_TRUE(harness.Run(aspi::CompletionMode::Polled).Succeeded());
    EXPECT_TRUE(nested.Succeeded());
    // Counts the polls of both commands, as they share one pump.
    EXPECT_GT(harness.pump.calls, 1);
    EXPECT_EQ(harness.memory->nestedReply[0], std::byte{0xA5});
}

}  // namespace
