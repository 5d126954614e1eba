// SPDX-License-Identifier: GPL-3.0-or-later
// The codes a disc carries in its Q sub-channel beside the positions: the media catalogue
// number of the disc and the ISRC of each track.
#pragma once

#include <algorithm>
#include <string_view>

namespace shim {

// 13 digits, as the Q sub-channel packs them in BCD.
[[nodiscard]] constexpr bool IsMediaCatalogNumber(std::string_view number) {
    return number.size() == 13 &&
           std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Country, owner, year and designation: 12 capital letters and digits, the characters that the
// Q sub-channel's six-bit code has.
[[nodiscard]] constexpr bool IsIsrc(std::string_view code) {
    return code.size() == 12 && std::all_of(code.begin(), code.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
           });
}

}  // namespace shim
