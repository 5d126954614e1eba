// SPDX-License-Identifier: GPL-3.0-or-later
// The sense bytes as the layer hands them on: fixed format (response code 70h or 71h) whatever
// format the device chose, so that bytes 2, 12 and 13 of SenseArea mean the same for every drive.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace shim {

// `written` holds the bytes the kernel wrote. Descriptor format (72h, 73h) with its whole
// 8-byte header becomes fixed format with the same sense key, ASC and ASCQ (70h for 72h, 71h
// for 73h). Anything else is copied as it came, so that whoever reads it can tell that it makes
// no sense; bytes beyond `written` are 0.
[[nodiscard]] std::array<std::uint8_t, 16> FixedFormatSense(std::span<const std::uint8_t> written);

}  // namespace shim
