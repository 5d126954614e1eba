// SPDX-License-Identifier: GPL-3.0-or-later
// The check conditions that the emulated drive reports, as a real drive would.
#pragma once

#include <cstdint>

#include "shim/backend.h"

namespace shim {

inline constexpr std::uint8_t kSenseNotReady = 0x02;
inline constexpr std::uint8_t kSenseIllegalRequest = 0x05;
inline constexpr std::uint8_t kSenseUnitAttention = 0x06;

inline constexpr std::uint8_t kAscInvalidOperationCode = 0x20;
inline constexpr std::uint8_t kAscInvalidFieldInCdb = 0x24;
inline constexpr std::uint8_t kAscMediumNotPresent = 0x3A;
inline constexpr std::uint8_t kAscNotReady = 0x04;
inline constexpr std::uint8_t kAscqBecomingReady = 0x01;
inline constexpr std::uint8_t kAscMediumMayHaveChanged = 0x28;

struct SenseCode {
    std::uint8_t key = 0;
    std::uint8_t asc = 0;
    std::uint8_t ascq = 0;
};

// SS_ERR, HaStat 0, TargStat CHECK CONDITION, with fixed-format sense data.
[[nodiscard]] ScsiResult CheckCondition(SenseCode code);

// A result with the given statuses and, when `sense` has a key, fixed-format sense data.
[[nodiscard]] ScsiResult Failure(std::uint8_t status, std::uint8_t haStat, std::uint8_t targStat,
                                 SenseCode sense);

[[nodiscard]] ScsiResult Good();

}  // namespace shim
