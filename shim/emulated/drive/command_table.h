// SPDX-License-Identifier: GPL-3.0-or-later
// The one table of what the emulated drive answers: a row a command, with its CDB shape, what a
// bus file may change of it, and the handler that builds its reply. A new command is a line of
// EmulatedCommand, a row and a handler. A bit outside a row's mask, or a non-zero byte beyond the
// CDB, is what a careless caller leaves behind; the strict drive refuses it as a real drive may.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shim/backend.h"
#include "shim/emulated/drive/drive_description.h"
#include "shim/emulated/drive/emulated_command.h"

namespace shim {

struct CommandReply {
    ScsiResult result;
    std::vector<std::uint8_t> data;  // before the allocation length and the bus file cut it
};

// The CDB as the drive reads it: what was sent, zeros past it.
using CommandHandler = CommandReply (*)(const DriveDescription& drive,
                                        std::span<const std::uint8_t, 16> cdb);

// The bits of one CDB byte that choose among the rows of one opcode (the format of READ TOC).
// The default mask 0 takes every CDB of the opcode, so such a row comes after the opcode's
// other rows.
struct SubFormat {
    std::size_t at = 0;
    std::uint8_t mask = 0;
    std::uint8_t value = 0;
};

// The fields in the order a row is read; a few constant rows make the padding no matter.
struct CommandRow {           // NOLINT(clang-analyzer-optin.performance.Padding)
    EmulatedCommand command;  // the row's own place in the table
    std::uint8_t opcode;
    SubFormat subFormat;
    std::string_view name;  // as notices name it; the rows of one opcode share it
    std::size_t length;
    std::size_t allocationLengthAt;  // first byte of the big-endian allocation length; 0: none
    std::array<std::uint8_t, 16> mask;
    // Its key under a drive's "commands" in a bus file, whose behaviours (latency, events, a
    // command that never completes, failures, replies served or cut) then apply to every
    // answer of the handler; empty: a bus file cannot change it.
    std::string_view behaviourKey;
    // INQUIRY answers at once, as on a real drive, and leaves a unit attention pending.
    bool answersWhileStartingUp;
    // A command about the disc: another device type refuses it as an unknown command (no
    // behaviour of the bus file applies), an empty tray with MEDIUM NOT PRESENT.
    bool needsDisc;
    CommandHandler handler;
};

[[nodiscard]] std::span<const CommandRow> CommandTable();

// The first row of the CDB's opcode whose sub-format it has, if any.
[[nodiscard]] const CommandRow* FindCommand(std::span<const std::uint8_t, 16> cdb);

// What is wrong with the CDB for this command, if anything. `cdb` is what SRB_CDBLen covers,
// `cdbArea` the whole CDB area of the request block.
[[nodiscard]] std::optional<std::string> FindStrayBits(const CommandRow& row,
                                                       std::span<const std::uint8_t> cdb,
                                                       std::span<const std::uint8_t> cdbArea);

}  // namespace shim
