// SPDX-License-Identifier: GPL-3.0-or-later
#include "shim/emulated/drive/emulated_drive.h"

#include <algorithm>

#include "shim/emulated/drive/command_table.h"
#include "shim/emulated/drive/sense.h"
#include "wire/srb.h"

namespace shim {
namespace {

// Takes one CDB through a fixed series of checks and turns it into an answer. Execute finds the
// table row, then tests for start-up, stray bits and device type, and each of these refusals
// returns before the bus file's behaviour can apply. Only then does the handler build a reply,
// which ApplyBehaviour may replace, fail or shorten before the allocation length cuts it. The
// state that changes between calls is two atomic flags, each taken with exchange so that one
// caller alone sees the first use.
DriveAnswer Refuse(SenseCode code) {
    return DriveAnswer{CheckCondition(code), {}, std::nullopt};
}

// The disc check must come before the handler, which may dereference drive.disc. It gives a
// CommandReply and not an early refusal, so the bus file still applies: a reply set for "readToc"
// is served even with an empty tray.
CommandReply Reply(const CommandRow& row, const DriveDescription& drive,
                   std::span<const std::uint8_t, 16> cdb) {
    if (row.needsDisc && !drive.disc) {
        return CommandReply{CheckCondition(kMediumNotPresent), {}};
    }
    return row.handler(drive, cdb);
}

}  // namespace

EmulatedDrive::EmulatedDrive(DriveDescription description, std::string where, std::ostream& notices)
    : m_description(std::move(description)),
      m_where(std::move(where)),
      m_notices(notices),
      m_unitAttentionPending(m_description.unitAttentionOnLoad) {}

// With becomingReady at 500 ms and an attention pending, the first command at 200 ms gets the unit
// attention, the next one "becoming ready", and one at 500 ms passes.
std::optional<SenseCode> EmulatedDrive::StartingUp(std::chrono::milliseconds sinceLoad) {
    // The unit attention goes to one command only, whichever thread asks.
    if (m_unitAttentionPending.exchange(false)) {
        return kMediumMayHaveChanged;
    }
    if (sinceLoad < m_description.becomingReady) {
        return kBecomingReady;
    }
    return std::nullopt;
}

DriveAnswer EmulatedDrive::Execute(std::span<const std::uint8_t> cdb,
                                   std::span<const std::uint8_t> cdbArea,
                                   std::chrono::milliseconds sinceLoad) {
    // Without this, the zero-filled copy below would read as opcode 00, TEST UNIT READY.
    if (cdb.empty()) {
        return Refuse(kInvalidOperationCode);
    }
    // The drive reads its CDB from the request block's area, zeros past what was sent.
    std::array<std::uint8_t, 16> full{};
    std::copy_n(cdb.begin(), std::min(cdb.size(), full.size()), full.begin());
    const CommandRow* row = FindCommand(full);
    if (row == nullptr) {
        return Refuse(kInvalidOperationCode);
    }
    if (!row->answersWhileStartingUp) {
        // This precedes the strict check, so a command with stray bits still uses up the pending
        // unit attention.
        if (const std::optional<SenseCode> starting = StartingUp(sinceLoad)) {
            return Refuse(*starting);
        }
    }
    if (m_description.strict) {
        if (const auto stray = FindStrayBits(*row, cdb, cdbArea)) {
            // One notice per drive: a caller with a stray bit sends it on every command.
            if (!m_strayBitsReported.exchange(true)) {
                m_notices << "ASPIshim: " << m_where << ": strict mode refuses " << *stray
                          << " (ILLEGAL REQUEST, INVALID FIELD IN CDB)\n";
            }
            return Refuse(kInvalidField);
        }
    }
    if (row->needsDisc && m_description.deviceType != aspi::DTYPE_CDROM) {
        return Refuse(kInvalidOperationCode);
    }
    CommandReply reply = Reply(*row, m_description, full);
    DriveAnswer answer{reply.result, std::move(reply.data),
                       row->behaviourKey.empty() ? std::nullopt : std::optional(row->command)};
    // Runs before the cut below, so a reply from the bus file obeys the allocation length too.
    ApplyBehaviour(answer);
    if (row->allocationLengthAt != 0) {
        // A drive never sends more than the CDB allows, whatever it has.
        const std::size_t allowed =
            full[row->allocationLengthAt] << 8 | full[row->allocationLengthAt + 1];
        // The minimum keeps resize from growing the data with zeros. Length bytes 01 2C allow 300
        // bytes; a length of 0 empties the data but leaves the result as it is.
        answer.data.resize(std::min(answer.data.size(), allowed));
    }
    return answer;
}

void EmulatedDrive::ApplyBehaviour(DriveAnswer& answer) const {
    if (!answer.command) {
        return;
    }
    const CommandBehaviour& behaviour =
        m_description.behaviour[static_cast<std::size_t>(*answer.command)];
    // Replaces even a handler's refusal with success.
    if (behaviour.reply) {
        answer.result = Good();
        answer.data = *behaviour.reply;
    }
    // Comes after the served reply, so a failure wins when both are set. Its data survives only if
    // replyLengthBytes is given, which makes a failure with partial data possible.
    if (behaviour.failure) {
        const CommandFailure& failure = *behaviour.failure;
        answer.result = Failure(failure.status, failure.haStat, failure.targStat, failure.sense);
        if (!behaviour.replyLengthBytes) {
            answer.data.clear();
        }
    }
    if (behaviour.replyLengthBytes) {
        answer.data.resize(std::min<std::size_t>(answer.data.size(), *behaviour.replyLengthBytes));
    }
    // Set last, because the steps above may replace the whole result.
    answer.result.signalEvent = behaviour.signalEvent;
}

}  // namespace shim
