// SPDX-License-Identifier: GPL-3.0-or-later
// A command as a person reads its name, told from its descriptor block.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace aspi {

// "READ TOC", "READ TOC format 5", "INQUIRY", "MODE SENSE page 2Ah", ...; "command BBh" for an
// operation code without a name here.
[[nodiscard]] std::string CommandName(std::span<const std::uint8_t> cdb);

}  // namespace aspi
