// SPDX-License-Identifier: GPL-3.0-or-later
// The check conditions that the emulated drive reports, as a real drive would.
#pragma once

#include <cstdint>

#include "shim/backend.h"
#include "wire/scsi_sense.h"

namespace shim {

struct SenseCode {
    std::uint8_t key = 0;
    std::uint8_t asc = 0;
    std::uint8_t ascq = 0;
};

inline constexpr SenseCode kInvalidOperationCode{scsi::kSenseKeyIllegalRequest,
                                                 scsi::kAscInvalidOperationCode, 0};
inline constexpr SenseCode kInvalidField{scsi::kSenseKeyIllegalRequest, scsi::kAscInvalidFieldInCdb,
                                         0};
inline constexpr SenseCode kLbaOutOfRange{scsi::kSenseKeyIllegalRequest, scsi::kAscLbaOutOfRange,
                                          0};
inline constexpr SenseCode kIllegalModeForTrack{scsi::kSenseKeyIllegalRequest,
                                                scsi::kAscIllegalModeForTrack, 0};
inline constexpr SenseCode kMediumNotPresent{scsi::kSenseKeyNotReady, scsi::kAscMediumNotPresent,
                                             0};
inline constexpr SenseCode kMediumMayHaveChanged{scsi::kSenseKeyUnitAttention,
                                                 scsi::kAscMediumMayHaveChanged, 0};
inline constexpr SenseCode kBecomingReady{scsi::kSenseKeyNotReady, scsi::kAscNotReady,
                                          scsi::kAscqBecomingReady};

// SS_ERR, HaStat 0, TargStat CHECK CONDITION, with fixed-format sense data.
[[nodiscard]] ScsiResult CheckCondition(SenseCode code);

// A result with the given statuses and, when `sense` has a key, fixed-format sense data.
[[nodiscard]] ScsiResult Failure(std::uint8_t status, std::uint8_t haStat, std::uint8_t targStat,
                                 SenseCode sense);

[[nodiscard]] ScsiResult Good();

}  // namespace shim
