// SPDX-License-Identifier: GPL-3.0-or-later
#include "shim/emulated/drive/command_table.h"

#include "text/hex_byte.h"
#include "wire/opcodes.h"

namespace shim {
namespace {

// The control byte's vendor, NACA and link bits are not supported, so no command may set them.
constexpr CommandShape kCommands[] = {
    {mmc::kOpTestUnitReady,
     KnownCommand::kTestUnitReady,
     "TEST UNIT READY",
     6,
     0,
     {0xFF, 0, 0, 0, 0, 0x00}},
    {mmc::kOpInquiry,
     KnownCommand::kInquiry,
     "INQUIRY",
     6,
     3,
     {
         0xFF,  // operation code
         0x01,  // EVPD
         0xFF,  // page code
         0xFF,  // allocation length, high byte
         0xFF,  // allocation length, low byte
         0x00,  // control
     }},
    {mmc::kOpReadToc,
     KnownCommand::kReadToc,
     "READ TOC/PMA/ATIP",
     10,
     7,
     {
         0xFF,              // operation code
         0x02,              // MSF
         0x0F,              // format
         0x00, 0x00, 0x00,  // reserved
         0xFF,              // track or session number
         0xFF,              // allocation length, high byte
         0xFF,              // allocation length, low byte
         0x00,              // control
     }},
};

}  // namespace

const CommandShape* FindCommand(std::uint8_t opcode) {
    for (const CommandShape& shape : kCommands) {
        if (shape.opcode == opcode) {
            return &shape;
        }
    }
    return nullptr;
}

std::optional<std::string> FindStrayBits(const CommandShape& shape,
                                         std::span<const std::uint8_t> cdb,
                                         std::span<const std::uint8_t> cdbArea) {
    if (cdb.size() < shape.length) {
        return std::string(shape.name) + " needs a CDB of " + std::to_string(shape.length) +
               " bytes, SRB_CDBLen is " + std::to_string(cdb.size());
    }
    for (std::size_t i = 0; i < cdbArea.size() || i < cdb.size(); ++i) {
        const bool sent = i < cdb.size();
        const std::uint8_t value = sent ? cdb[i] : cdbArea[i];
        const std::uint8_t mask = i < shape.length ? shape.mask[i] : 0x00;
        if ((value & ~mask) == 0) {
            continue;
        }
        if (!sent) {
            return std::string(shape.name) + " CDB byte " + std::to_string(i) +
                   " beyond SRB_CDBLen is " + text::HexByte(value) + ", not 00";
        }
        return std::string(shape.name) + " CDB byte " + std::to_string(i) + " has bits " +
               text::HexByte(static_cast<std::uint8_t>(value & ~mask)) + " outside its mask " +
               text::HexByte(mask);
    }
    return std::nullopt;
}

}  // namespace shim
