// SPDX-License-Identifier: GPL-3.0-or-later
// SHA-1 of a byte string, for the disc IDs that a database derives from it. Only an identifier,
// never a protection: SHA-1 is broken for that.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace report {

[[nodiscard]] std::array<std::uint8_t, 20> Sha1(std::string_view message);

}  // namespace report
