// SPDX-License-Identifier: GPL-3.0-or-later
#include "aspi/command_outcome.h"

#include <algorithm>

#include "aspi/debug_trace.h"
#include "aspi/permission_words.h"
#include "wire/scsi_sense.h"

namespace aspi {
namespace {

// "10", "0.25": a wait in seconds, as the words of a timeout give it.
std::string FormatSeconds(std::chrono::milliseconds wait) {
    // A negative wait counts as 0, which keeps the remainder below from going negative and
    // spoiling the digits.
    const auto count = std::max<std::chrono::milliseconds::rep>(wait.count(), 0);
    std::string text = std::to_string(count / 1000);
    if (const auto fraction = count % 1000; fraction != 0) {
        // Adding 1000 before cutting off the first digit keeps the leading zeros: 10050 ms leaves
        // 50, then "1050", "050" and, without the trailing zero, "05", so the text is "10.05".
        std::string digits = std::to_string(1000 + fraction).substr(1);
        // The fraction is not 0 here, so a digit other than '0' is always found.
        digits.erase(digits.find_last_not_of('0') + 1);
        text += "." + digits;
    }
    return text;
}

}  // namespace

CommandOutcome OutcomeOf(const SRB_ExecSCSICmd& block) {
    CommandOutcome outcome;
    outcome.status = LoadStatus(block);
    outcome.haStat = block.SRB_HaStat;
    outcome.targStat = block.SRB_TargStat;
    outcome.senseKey = block.SenseArea[scsi::kSenseKeyOffset];
    outcome.senseCode = block.SenseArea[scsi::kAdditionalSenseCodeOffset];
    outcome.senseQualifier = block.SenseArea[scsi::kAdditionalSenseQualifierOffset];
    std::copy_n(block.SenseArea.begin(), outcome.sense.size(), outcome.sense.begin());
    outcome.attempts = block.SRB_Attempts;
    if (block.SRB_HasTransferCount == kTransferCountSet) {
        // Capped at the buffer length, so a count of 300 for a reply of 256 bytes becomes 256.
        // Without the flag the field stays empty and ArrivedBytes returns the whole area.
        outcome.transferred = std::min(block.SRB_TransferCount.Get(), block.SRB_BufLen.Get());
    }
    return outcome;
}

std::string FormatOutcomeValues(const CommandOutcome& outcome) {
    const std::string values =
        "CmdStatus=" + TraceHex(outcome.status) + " HaStat=" + TraceHex(outcome.haStat) +
        " TargetStat=" + TraceHex(outcome.targStat) + " Sense Key=" + TraceHex(outcome.senseKey) +
        " Sense Code=" + TraceHex(outcome.senseCode) +
        " Qualifier=" + TraceHex(outcome.senseQualifier);
    // ExecuteCommand fills in the node only after a permission or kernel refusal, so other
    // outcomes skip these words.
    const std::string permission =
        outcome.node.path.empty() ? std::string() : PermissionWords(outcome.haStat, outcome.node);
    // The permission words replace the host status words, so the same failure is not told twice.
    const std::string host = permission.empty() ? HostStatusWords(outcome.haStat) : permission;
    const std::string sense = SenseWords(outcome.targStat, outcome.sense);
    // The "; " goes in only when both texts exist; otherwise the sum is just the one that is
    // there, or empty.
    const std::string both = host.empty() || sense.empty() ? host + sense : host + "; " + sense;
    const std::string timeout =
        outcome.timedOutAfter ? "timed out after " + FormatSeconds(*outcome.timedOutAfter) + " s, "
                              : std::string();
    return timeout + (both.empty() ? values : values + " (" + both + ")");
}

std::string FormatAttempts(const CommandOutcome& outcome) {
    // Zero means the layer gave no count, so nothing is added rather than "0 attempts".
    if (outcome.attempts == 0) {
        return "";
    }
    return ", " + std::to_string(outcome.attempts) +
           (outcome.attempts == 1 ? " attempt" : " attempts");
}

}  // namespace aspi
