// SPDX-License-Identifier: GPL-3.0-or-later
// A byte as two upper-case hexadecimal digits ("2A"), as the SCSI standards write opcodes and
// CDB bytes in messages.
#pragma once

#include <cstdint>
#include <string>

namespace text {

[[nodiscard]] inline std::string HexByte(std::uint8_t value) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    return {kDigits[value >> 4], kDigits[value & 0x0F]};
}

}  // namespace text
