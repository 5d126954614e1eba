// SPDX-License-Identifier: GPL-3.0-or-later
#include "shim/retry_policy.h"

#include <algorithm>

#include "wire/scsi_sense.h"
#include "wire/srb.h"

namespace shim {
namespace {

// The sense key of a CHECK CONDITION with fixed-format sense, or none.
std::optional<std::uint8_t> CheckConditionKey(const ScsiResult& result) {
    if (result.status == aspi::SS_COMP || result.targStat != aspi::STATUS_CHKCOND) {
        return std::nullopt;
    }
    if (!scsi::IsFixedFormatSense(result.sense[scsi::kSenseResponseCodeOffset])) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(result.sense[scsi::kSenseKeyOffset] & scsi::kSenseKeyMask);
}

bool IsBecomingReady(const ScsiResult& result) {
    if (CheckConditionKey(result) != scsi::kSenseKeyNotReady ||
        result.sense[scsi::kAdditionalSenseCodeOffset] != scsi::kAscNotReady) {
        return false;
    }
    const std::uint8_t ascq = result.sense[scsi::kAdditionalSenseQualifierOffset];
    return ascq == scsi::kAscqBecomingReady || ascq == scsi::kAscqOperationInProgress ||
           ascq == scsi::kAscqLongWriteInProgress;
}

}  // namespace

bool IsUnitAttention(const ScsiResult& result) {
    return CheckConditionKey(result) == scsi::kSenseKeyUnitAttention;
}

std::optional<Milliseconds> RetryDelay(const ScsiResult& result, int unitAttentions,
                                       Milliseconds sinceFirst) {
    if (IsUnitAttention(result)) {
        if (unitAttentions < kMaxUnitAttentionAttempts) {
            return Milliseconds{0};
        }
        return std::nullopt;
    }
    // Attempts take time of their own, so the interval would end the window short of the
    // budget: while any of it is left the next attempt comes, at the latest when it runs out,
    // so that the last attempt is made at or after the budget's end.
    if (IsBecomingReady(result) && sinceFirst < kBecomingReadyBudget) {
        return std::min(kBecomingReadyInterval, kBecomingReadyBudget - sinceFirst);
    }
    return std::nullopt;
}

}  // namespace shim
