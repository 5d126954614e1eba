// SPDX-License-Identifier: GPL-3.0-or-later
// Sends one SCSI command to the drive and waits until the layer has finished with it.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "aspi/command_labels.h"
#include "aspi/command_outcome.h"
#include "aspi/debug_trace.h"
#include "aspi/device_location.h"
#include "aspi/layer.h"
#include "platform/event.h"
#include "wire/srb.h"

namespace aspi {

class AbandonedCommands;

enum class CompletionMode {
    EventNotified,  // SRB_EVENT_NOTIFY: wait on an event object, bounded
    Polled,         // let the window run its event loop between looks at SRB_Status
};

// How the window stays alive while a command is waited for.
class PollPump {
  public:
    virtual ~PollPump() = default;
    // The window's "process pending events". It must block until some event arrives or at most
    // `atMost` passes, so that a poll keeps the window alive without spinning; the poll makes
    // `atMost` short at first and longer while the command stays pending.
    virtual void ProcessPendingEvents(std::chrono::microseconds atMost) = 0;
    // Blocks until `event` is signalled (true) or `limit` has passed (false). A window keeps
    // repainting meanwhile but holds user input back until the wait ends, so no nested run can
    // start during it. Without a window this is the plain wait on the event.
    [[nodiscard]] virtual bool WaitForEvent(platform::EventHandle event,
                                            std::chrono::milliseconds limit);
};

// Told when each command is sent and when its wait has ended, whatever the outcome; Started is
// called on the caller's thread, between the caller's other calls into the layer.
class CommandWatch {
  public:
    virtual ~CommandWatch() = default;
    // `command` as its label names it.
    virtual void Started(std::string_view command, DeviceLocation location) = 0;
    virtual void Finished() = 0;
};

struct CommandTimings {
    std::chrono::milliseconds eventWait{10000};
    std::chrono::milliseconds pollLimit{60000};
};

// The request block of one command and the memory that holds it and its reply area. The owner
// keeps the memory alive for as long as the layer may still write into it.
struct CommandSlot {
    SRB_ExecSCSICmd& block;
    std::shared_ptr<const void> memory;
};

struct CommandContext {
    Layer& layer;
    PollPump& pump;
    DebugTrace& trace;
    AbandonedCommands& abandoned;
    CommandTimings timings;
    // A caller with nothing to do while a command runs, which no window waits on: it asks the
    // layer to run each command in the call (SRB_RUN_IN_CALL) and still waits as `mode` says.
    bool runInCall = false;
    CommandWatch* watch = nullptr;
};

// The block is rebuilt from zero bytes; `reply` must lie inside `slot.memory` below 4 GiB.
[[nodiscard]] CommandOutcome ExecuteCommand(CommandContext& context, DeviceLocation location,
                                            std::span<const std::uint8_t> cdb,
                                            const CommandSlot& slot, std::span<std::byte> reply,
                                            CompletionMode mode, const CommandLabel& label);

}  // namespace aspi
