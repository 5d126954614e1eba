// SPDX-License-Identifier: GPL-3.0-or-later
#include "aspi/abandoned_commands.h"

#include <algorithm>
#include <utility>

namespace aspi {

// Keeps unfinished commands alive and shares their events by two counts: holders rises in
// TakeEvent and falls in GiveBack, abandoned rises in Keep and falls in ReleaseFinished. A command
// ends either with GiveBack or with Keep, after which ReleaseFinished gives its event back.
// Nothing here locks, so calls from several threads must not overlap.
AbandonedCommands::~AbandonedCommands() {
    // Only a list whose layer can no longer complete anything is destroyed (a test's own list);
    // its events are closed, the memory goes with the last owner.
    for (const SharedEvent& shared : m_events) {
        platform::CloseHandle(shared.event);
    }
}

platform::EventHandle AbandonedCommands::TakeEvent() {
    for (SharedEvent& shared : m_events) {
        // Only an event that no command still waits on: resetting it cannot hide a signal.
        if (shared.abandoned > 0 && shared.abandoned == shared.holders) {
            // One abandoned command has holders 1 and abandoned 1; this makes it 2 and 1, so a
            // nested call no longer matches and gets another event.
            ++shared.holders;
            platform::ResetEvent(shared.event);
            return shared.event;
        }
    }
    const platform::EventHandle event = platform::CreateEventA();
    if (event != platform::kInvalidEvent) {
        m_events.push_back(SharedEvent{event, 1, 0});
    }
    return event;
}

// The pointer leads into m_events and is good only until an element is added or erased.
AbandonedCommands::SharedEvent* AbandonedCommands::Find(platform::EventHandle event) {
    const auto shared = std::find_if(m_events.begin(), m_events.end(),
                                     [&](const SharedEvent& held) { return held.event == event; });
    return shared == m_events.end() ? nullptr : &*shared;
}

void AbandonedCommands::GiveBack(platform::EventHandle event) {
    SharedEvent* shared = Find(event);
    // kInvalidEvent is never listed, so giving back a polled command's event ends here.
    if (shared == nullptr) {
        return;
    }
    if (--shared->holders == 0) {
        platform::CloseHandle(shared->event);
        m_events.erase(m_events.begin() + (shared - m_events.data()));
    }
}

void AbandonedCommands::Keep(std::shared_ptr<const void> memory, const SRB_ExecSCSICmd& block,
                             platform::EventHandle event) {
    // holders stays unchanged, as the kept command still uses the event.
    if (SharedEvent* shared = Find(event)) {
        ++shared->abandoned;
    }
    m_commands.push_back(Command{std::move(memory), &block, event});
}

void AbandonedCommands::ReleaseFinished() {
    std::vector<platform::EventHandle> released;
    const auto finished =
        std::remove_if(m_commands.begin(), m_commands.end(), [&](const Command& command) {
            if (LoadStatus(*command.block) == SS_PENDING) {
                return false;
            }
            released.push_back(command.event);
            return true;
        });
    m_commands.erase(finished, m_commands.end());
    for (const platform::EventHandle event : released) {
        if (SharedEvent* shared = Find(event)) {
            // This comes before GiveBack, which may erase the entry. From holders 2 and abandoned
            // 1 the counts become 1 and 0, and the event stays open for the command still waiting.
            --shared->abandoned;
        }
        GiveBack(event);
    }
}

AbandonedCommands& ProcessAbandonedCommands() {
    static auto* const commands = new AbandonedCommands;
    return *commands;
}

}  // namespace aspi
