// SPDX-License-Identifier: GPL-3.0-or-later
// Commands whose wait ended while the layer still had them. Their request block, reply area and
// event must outlive the run that sent them, until the layer has let go.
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

    // Keeps `memory` (which holds `block` and its reply area) and `event` (kInvalidEvent for a
    // polled command) until the block's status leaves pending.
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
    std::vector<Command> m_commands;
};

// The process's own list. It is never destroyed: at exit the layer may still hold commands, and
// their memory must not be released under it.
[[nodiscard]] AbandonedCommands& ProcessAbandonedCommands();

}  // namespace aspi
