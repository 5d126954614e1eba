// SPDX-License-Identifier: GPL-3.0-or-later
// The commands the emulated drive knows, each with the CDB bits it may use. A bit outside its
// mask, or a non-zero byte beyond the CDB, is what a careless caller leaves behind; the strict
// drive refuses it as a real drive may.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace shim {

enum class KnownCommand { kTestUnitReady, kInquiry, kReadToc };

struct CommandShape {
    std::uint8_t opcode;
    KnownCommand command;
    const char* name;
    std::size_t length;
    std::size_t allocationLengthAt;  // first byte of the big-endian allocation length; 0: none
    std::array<std::uint8_t, 16> mask;
};

[[nodiscard]] const CommandShape* FindCommand(std::uint8_t opcode);

// What is wrong with the CDB for this command, if anything. `cdb` is what SRB_CDBLen covers,
// `cdbArea` the whole CDB area of the request block.
[[nodiscard]] std::optional<std::string> FindStrayBits(const CommandShape& shape,
                                                       std::span<const std::uint8_t> cdb,
                                                       std::span<const std::uint8_t> cdbArea);

}  // namespace shim
