// SPDX-License-Identifier: GPL-3.0-or-later
// What a SCSI command left in its request block, as the readers and the failure trace use it.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "aspi/device_node.h"
#include "aspi/failure_words.h"
#include "wire/srb.h"

namespace aspi {

struct CommandOutcome {
    std::uint8_t status = SS_PENDING;
    std::uint8_t haStat = 0;
    std::uint8_t targStat = 0;
    std::uint8_t senseKey = 0;
    std::uint8_t senseCode = 0;
    std::uint8_t senseQualifier = 0;
    SenseBytes sense{};
    std::uint8_t attempts = 0;  // 0: the layer did not say
    // The reply bytes the device sent, at most SRB_BufLen; none: the layer did not say.
    std::optional<std::uint32_t> transferred{};
    // The node refused for lack of permission, when the layer names it; else an empty path.
    DeviceNode node{};
    // The wait that ran out while the command was still pending; none when it completed.
    std::optional<std::chrono::milliseconds> timedOutAfter{};

    [[nodiscard]] bool Succeeded() const { return status == SS_COMP; }
};

// Reads the outcome of a block; SRB_Status is loaded first so the other bytes are the layer's.
[[nodiscard]] CommandOutcome OutcomeOf(const SRB_ExecSCSICmd& block);

// The bytes of `area` (the command's reply area) that the device sent; the whole area when the
// layer does not say, as it stands then.
template <typename Byte>
[[nodiscard]] std::span<Byte> ArrivedBytes(std::span<Byte> area, const CommandOutcome& outcome) {
    return area.first(
        std::min<std::size_t>(area.size(), outcome.transferred.value_or(area.size())));
}

// "CmdStatus=4 HaStat=0 TargetStat=2 Sense Key=2 Sense Code=3A Qualifier=0 (Not Ready: Medium
// not present)": the values, then their words when there are any; a permission failure's words
// name the node when the outcome has it. A command still pending when its wait ran out begins
// with "timed out after 10 s, ".
[[nodiscard]] std::string FormatOutcomeValues(const CommandOutcome& outcome);

// ", 3 attempts" when the layer said how often it sent the command, else "".
[[nodiscard]] std::string FormatAttempts(const CommandOutcome& outcome);

}  // namespace aspi
