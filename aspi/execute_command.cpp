// SPDX-License-Identifier: GPL-3.0-or-later
#include "aspi/execute_command.h"

#include <algorithm>
#include <limits>
#include <string>
#include <thread>

#include "aspi/abandoned_commands.h"
#include "aspi/cdrom_addresses.h"
#include "platform/event.h"
#include "wire/block_fields.h"

namespace aspi {
namespace {

using Clock = std::chrono::steady_clock;

void Prepare(SRB_ExecSCSICmd& block, DeviceLocation location, std::span<const std::uint8_t> cdb,
             std::uint32_t replyField, std::size_t replyBytes, CompletionMode mode,
             bool runInCall) {
    block = SRB_ExecSCSICmd{};
    block.SRB_Cmd = SC_EXEC_SCSI_CMD;
    block.SRB_HaId = static_cast<std::uint8_t>(location.adapter);
    block.SRB_Target = static_cast<std::uint8_t>(location.target);
    block.SRB_Lun = static_cast<std::uint8_t>(location.lun);
    block.SRB_Flags = SRB_DIR_IN;
    if (mode == CompletionMode::EventNotified) {
        block.SRB_Flags |= SRB_EVENT_NOTIFY;
    }
    if (runInCall) {
        block.SRB_Flags |= SRB_RUN_IN_CALL;
    }
    block.SRB_SenseLen = SENSE_LEN;
    block.SRB_BufLen.Set(static_cast<std::uint32_t>(replyBytes));
    block.SRB_BufPointer.Set(replyField);
    const std::size_t cdbBytes = std::min(cdb.size(), block.CDBByte.size());
    block.SRB_CDBLen = static_cast<std::uint8_t>(cdbBytes);
    std::copy_n(cdb.begin(), cdbBytes, block.CDBByte.begin());
}

// Tells the watch, if any, that the wait has ended however it ends.
class WatchedWait {
  public:
    WatchedWait(CommandWatch* watch, const CommandLabel& label, DeviceLocation location)
        : m_watch(watch) {
        if (m_watch != nullptr) {
            m_watch->Started(label.name, location);
        }
    }
    WatchedWait(const WatchedWait&) = delete;
    WatchedWait& operator=(const WatchedWait&) = delete;
    ~WatchedWait() {
        if (m_watch != nullptr) {
            m_watch->Finished();
        }
    }

  private:
    CommandWatch* m_watch;
};

bool Pending(const SRB_ExecSCSICmd& block) {
    return LoadStatus(block) == SS_PENDING;
}

// How long a poll, or a wait whose event came before the status, sleeps between two looks at
// the status: short at first, as most commands end within a millisecond, then doubling up to a step
// that still has an end noticed within a millisecond at some 1,100 wake-ups a second.
constexpr std::chrono::microseconds kFirstPollStep{25};
constexpr std::chrono::microseconds kLongestPollStep{900};

// Waits on the event while the command is pending, at most `limit` in all. The layer signals
// just before it stores the status, so a wake-up can see pending for a moment: only then is
// there a pause, as the signalled event would answer every further wait at once. The first
// pause is short: on one processor the layer's thread stores the status as soon as it runs
// again, and a millisecond's pause would be most of a quick command's time.
void WaitForEvent(const SRB_ExecSCSICmd& block, platform::EventHandle event, PollPump& pump,
                  std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    auto pause = kFirstPollStep;
    while (Pending(block)) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return;
        }
        if (pump.WaitForEvent(event, left) && Pending(block)) {
            std::this_thread::sleep_for(pause);
            pause = std::min(2 * pause, kLongestPollStep);
        }
    }
}

void Poll(const SRB_ExecSCSICmd& block, PollPump& pump, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    auto step = kFirstPollStep;
    while (Pending(block) && Clock::now() < deadline) {
        pump.ProcessPendingEvents(step);
        step = std::min(2 * step, kLongestPollStep);
    }
}

}  // namespace

bool PollPump::WaitForEvent(platform::EventHandle event, std::chrono::milliseconds limit) {
    const auto timeoutMs = static_cast<std::uint32_t>(std::clamp<std::chrono::milliseconds::rep>(
        limit.count(), 0, std::numeric_limits<std::uint32_t>::max()));
    return platform::WaitForSingleObject(event, timeoutMs) == platform::WAIT_OBJECT_0;
}

CommandOutcome ExecuteCommand(CommandContext& context, DeviceLocation location,
                              std::span<const std::uint8_t> cdb, const CommandSlot& slot,
                              std::span<std::byte> reply, CompletionMode mode,
                              const CommandLabel& label) {
    context.abandoned.ReleaseFinished();
    SRB_ExecSCSICmd& block = slot.block;
    const std::optional<std::uint32_t> replyField = ToBufferField(reply.data());
    if (!replyField) {
        context.trace.Line(std::string(label.failureText) + " reply area above 4 GiB");
        return CommandOutcome{};
    }
    Prepare(block, location, cdb, *replyField, reply.size(), mode, context.runInCall);

    platform::EventHandle event = platform::kInvalidEvent;
    if (mode == CompletionMode::EventNotified) {
        event = context.abandoned.TakeEvent();
        block.SRB_PostProc.Set(ToEventField(event));
    }
    {
        const WatchedWait watched(context.watch, label, location);
        context.layer.SendASPI32CommandEx(&block);
        if (mode == CompletionMode::EventNotified) {
            WaitForEvent(block, event, context.pump, context.timings.eventWait);
        } else {
            Poll(block, context.pump, context.timings.pollLimit);
        }
    }

    CommandOutcome outcome;
    if (Pending(block)) {
        // The layer still owns the block: none of its bytes may be read, and its memory and
        // event stay alive until the layer lets go. It counts as failed.
        context.abandoned.Keep(slot.memory, block, event);
        outcome.timedOutAfter = mode == CompletionMode::EventNotified ? context.timings.eventWait
                                                                      : context.timings.pollLimit;
    } else {
        context.abandoned.GiveBack(event);
        outcome = OutcomeOf(block);
        if (outcome.haStat == HASTAT_NO_PERMISSION || outcome.haStat == HASTAT_KERNEL_REFUSED) {
            outcome.node = CdRomNode(context.layer, location).value_or(DeviceNode{});
        }
    }
    // The words of a failure cost a look-up in the sense tables: only for a trace that keeps them.
    if (!outcome.Succeeded() && context.trace.Records()) {
        context.trace.Line(std::string(label.failureText) + " " + FormatOutcomeValues(outcome) +
                           FormatAttempts(outcome));
    }
    return outcome;
}

}  // namespace aspi
