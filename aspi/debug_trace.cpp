// SPDX-License-Identifier: GPL-3.0-or-later
#include "aspi/debug_trace.h"

#include <array>

namespace aspi {

// Writes a byte in its shortest hexadecimal form by adding the high digit only from 0x10 up: 0x3A
// gives "3A", 0x0A gives "A" and 0 gives "0".
std::string TraceHex(std::uint8_t value) {
    constexpr std::array<char, 16> kDigits = {'0', '1', '2', '3', '4', '5', '6', '7',
                                              '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
    std::string text;
    if (value >= 0x10) {
        text += kDigits[value >> 4];
    }
    text += kDigits[value & 0x0F];
    return text;
}

}  // namespace aspi
