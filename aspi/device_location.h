// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace aspi {

// Where the CD-ROM drive was last found. It outlives a press; counts are 16-bit signed and the
// values are converted to bytes only when they go into a request block.
struct DeviceLocation {
    std::int16_t adapter = 0;
    std::int16_t target = 0;
    std::int16_t lun = 0;
};

}  // namespace aspi
