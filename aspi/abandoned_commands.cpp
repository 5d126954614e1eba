// SPDX-License-Identifier: GPL-3.0-or-later
#include "aspi/abandoned_commands.h"

#include <algorithm>
#include <utility>

namespace aspi {

AbandonedCommands::~AbandonedCommands() {
    // Only a list whose layer can no longer complete anything is destroyed (a test's own list);
    // its events are closed, the memory goes with the last owner.
    for (const Command& command : m_commands) {
        if (command.event != platform::kInvalidEvent) {
            platform::CloseHandle(command.event);
        }
    }
}

void AbandonedCommands::Keep(std::shared_ptr<const void> memory, const SRB_ExecSCSICmd& block,
                             platform::EventHandle event) {
    m_commands.push_back(Command{std::move(memory), &block, event});
}

void AbandonedCommands::ReleaseFinished() {
    const auto finished =
        std::remove_if(m_commands.begin(), m_commands.end(), [](const Command& command) {
            if (LoadStatus(*command.block) == SS_PENDING) {
                return false;
            }
            if (command.event != platform::kInvalidEvent) {
                platform::CloseHandle(command.event);
            }
            return true;
        });
    m_commands.erase(finished, m_commands.end());
}

AbandonedCommands& ProcessAbandonedCommands() {
    static auto* const commands = new AbandonedCommands;
    return *commands;
}

}  // namespace aspi
