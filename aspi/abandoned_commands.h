// SPDX-License-Identifier: GPL-3.0-or-later
// Commands whose wait ended while the layer still had them. Their request block, reply area and
// event must outlive the run that sent them, until the layer has let go. The events of
// event-notified commands come from here too: a command sent while others are abandoned shares
// their event, so that a drive that never answers does not cost a descriptor a press.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/event.h"
#include "wire/srb.h"

namespace aspi {

class AbandonedCommands {
  public:
    AbandonedCommands() = default;
    AbandonedCommands(const AbandonedCommands&) = delete;
    AbandonedCommands& operator=(const AbandonedCommands&) = delete;
    ~AbandonedCommands();

    // An event, not signalled, for a new event-notified command: the one that abandoned
    // commands hold, if any, else a new one. A late completion of an abandoned command may then
    // signal it while the new command waits; the waiter looks at the status, not the event alone.
    [[nodiscard]] platform::EventHandle TakeEvent();
    // Gives back an event from TakeEvent once its command is done; the last holder closes it.
    void GiveBack(platform::EventHandle event);

    // Keeps `memory` (which holds `block` and its reply area) and `event` (from TakeEvent, or
    // kInvalidEvent for a polled command) until the block's status leaves pending.
    void Keep(std::shared_ptr<const void> memory, const SRB_ExecSCSICmd& block,
              platform::EventHandle event);

    // Releases every kept command that the layer has finished with.
    void ReleaseFinished();

    [[nodiscard]] std::size_t Count() const { return m_commands.size(); }

  private:
    struct Command {
        std::shared_ptr<const void> memory;
        const SRB_ExecSCSICmd* block;
        platform::EventHandle event;
    };
    struct SharedEvent {
        platform::EventHandle event;
        std::size_t holders;    // commands sent with it and not yet given back
        std::size_t abandoned;  // of those, the ones kept here
    };
    [[nodiscard]] SharedEvent* Find(platform::EventHandle event);

    std::vector<Command> m_commands;
    // At most one while every command is sent from one thread; more only when a nested run
    // takes one while another run's command still waits.
    std::vector<SharedEvent> m_events;
};

// The process's own list. It is never destroyed: at exit the layer may still hold commands, and
// their memory must not be released under it.
[[nodiscard]] AbandonedCommands& ProcessAbandonedCommands();

}  // namespace aspi
