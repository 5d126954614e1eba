// SPDX-License-Identifier: GPL-3.0-or-later
// The check conditions that the emulated drive reports, as a real drive would.
#pragma once

#include <cstdint>

#include "shim/backend.h"

namespace shim {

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
