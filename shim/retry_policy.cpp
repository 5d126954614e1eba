// SPDX-License-Identifier: GPL-3.0-or-later
#include "shim/retry_policy.h"

#include "aspi/srb.h"

namespace shim {
namespace {

constexpr std::uint8_t kSenseKeyNotReady = 0x02;
constexpr std::uint8_t kSenseKeyUnitAttention = 0x06;
// NOT READY, LOGICAL UNIT NOT READY (04) with these qualifiers: becoming ready (01),
// operation in progress (07), long write in progress (08).
constexpr std::uint8_t kAscNotReady = 0x04;
constexpr std::uint8_t kAscqBecomingReady = 0x01;
constexpr std::uint8_t kAscqOperationInProgress = 0x07;
constexpr std::uint8_t kAscqLongWriteInProgress = 0x08;

// The sense key of a CHECK CONDITION with fixed-format sense, or none.
std::optional<std::uint8_t> CheckConditionKey(const ScsiResult& result) {
    if (result.status == aspi::SS_COMP || result.targStat != aspi::STATUS_CHKCOND) {
        return std::nullopt;
    }
    if (!aspi::IsFixedFormatSense(result.sense[aspi::kSenseResponseCodeOffset])) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(result.sense[aspi::kSenseKeyOffset] & aspi::kSenseKeyMask);
}

bool IsBecomingReady(const ScsiResult& result) {
    if (CheckConditionKey(result) != kSenseKeyNotReady ||
        result.sense[aspi::kAdditionalSenseCodeOffset] != kAscNotReady) {
        return false;
    }
    const std::uint8_t ascq = result.sense[aspi::kAdditionalSenseQualifierOffset];
    return ascq == kAscqBecomingReady || ascq == kAscqOperationInProgress ||
           ascq == kAscqLongWriteInProgress;
}

}  // namespace

bool IsUnitAttention(const ScsiResult& result) {
    return CheckConditionKey(result) == kSenseKeyUnitAttention;
}

std::optional<Milliseconds> RetryDelay(const ScsiResult& result, int unitAttentions,
                                       Milliseconds sinceFirst) {
    if (IsUnitAttention(result)) {
        if (unitAttentions < kMaxUnitAttentionAttempts) {
            return Milliseconds{0};
        }
        return std::nullopt;
    }
    if (IsBecomingReady(result) && sinceFirst + kBecomingReadyInterval <= kBecomingReadyBudget) {
        return kBecomingReadyInterval;
    }
    return std::nullopt;
}

}  // namespace shim
