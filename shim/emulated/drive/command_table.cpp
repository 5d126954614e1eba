// SPDX-License-Identifier: GPL-3.0-or-later
#include "shim/emulated/drive/command_table.h"

#include "shim/emulated/drive/command_handlers.h"
#include "text/hex_byte.h"
#include "wire/opcodes.h"

namespace shim {
namespace {

// Maps a CDB to the row that describes and answers it, and finds the bits that a row does not
// allow. FindCommand takes the first row that matches, so the rows with a sub-format must stand
// before their opcode's catch-all row. That order, the masks and the unique behaviour keys are
// checked at compile time by TableHolds, so the lookup and FindStrayBits can index rows without
// checks of their own. The table is constant, and nothing here changes at run time.
constexpr std::array<std::uint8_t, 16> kReadTocMask = {
    0xFF,              // operation code
    0x02,              // MSF
    0x0F,              // format
    0x00, 0x00, 0x00,  // reserved
    0xFF,              // track or session number
    0xFF,              // allocation length, high byte
    0xFF,              // allocation length, low byte
    0x00,              // control
};
// The low four bits of byte 2 pick the READ TOC row: 0 the track list, 5 the CD-TEXT, and any
// other value falls through to the row with the default sub-format.
constexpr std::size_t kReadTocFormatAt = 2;
constexpr std::uint8_t kReadTocFormatMask = 0x0F;

constexpr std::array<std::uint8_t, 16> kReadSubChannelMask = {
    0xFF,        // operation code
    0x02,        // MSF
    0x40,        // SubQ
    0xFF,        // format
    0x00, 0x00,  // reserved
    0xFF,        // track number
    0xFF,        // allocation length, high byte
    0xFF,        // allocation length, low byte
    0x00,        // control
};
constexpr std::size_t kReadSubChannelFormatAt = 3;
constexpr std::uint8_t kReadSubChannelFormatMask = 0xFF;

// The rows of one command with sub-formats share all but their format, key and handler.
constexpr CommandRow ReadTocRow(EmulatedCommand command, SubFormat subFormat, std::string_view key,
                                CommandHandler handler) {
    return {
        .command = command,
        .opcode = mmc::kOpReadToc,
        .subFormat = subFormat,
        .name = "READ TOC/PMA/ATIP",
        .length = 10,
        .allocationLengthAt = 7,
        .mask = kReadTocMask,
        .behaviourKey = key,
        .answersWhileStartingUp = false,
        .needsDisc = true,
        .handler = handler,
    };
}

constexpr CommandRow ReadSubChannelRow(EmulatedCommand command, SubFormat subFormat,
                                       std::string_view key, CommandHandler handler) {
    return {
        .command = command,
        .opcode = mmc::kOpReadSubChannel,
        .subFormat = subFormat,
        .name = "READ SUB-CHANNEL",
        .length = 10,
        .allocationLengthAt = 7,
        .mask = kReadSubChannelMask,
        .behaviourKey = key,
        .answersWhileStartingUp = false,
        .needsDisc = true,
        .handler = handler,
    };
}

// In the order of EmulatedCommand. The control byte's vendor, NACA and link bits are not
// supported, so no command may set them.
constexpr CommandRow kCommands[] = {
    {
        .command = EmulatedCommand::kTestUnitReady,
        .opcode = mmc::kOpTestUnitReady,
        .subFormat = {},
        .name = "TEST UNIT READY",
        .length = 6,
        .allocationLengthAt = 0,
        .mask = {0xFF, 0, 0, 0, 0, 0x00},
        .behaviourKey = "",
        .answersWhileStartingUp = false,
        .needsDisc = false,
        .handler = handlers::TestUnitReady,
    },
    {
        .command = EmulatedCommand::kInquiry,
        .opcode = mmc::kOpInquiry,
        .subFormat = {},
        .name = "INQUIRY",
        .length = 6,
        .allocationLengthAt = 3,
        .mask =
            {
                0xFF,  // operation code
                0x01,  // EVPD
                0xFF,  // page code
                0xFF,  // allocation length, high byte
                0xFF,  // allocation length, low byte
                0x00,  // control
            },
        .behaviourKey = "inquiry",
        .answersWhileStartingUp = true,
        .needsDisc = false,
        .handler = handlers::Inquiry,
    },
    ReadTocRow(EmulatedCommand::kReadToc,
               {kReadTocFormatAt, kReadTocFormatMask, mmc::kTocFormatToc}, "readToc",
               handlers::ReadTocFormatToc),
    ReadTocRow(EmulatedCommand::kReadCdText,
               {kReadTocFormatAt, kReadTocFormatMask, mmc::kTocFormatCdText}, "readCdText",
               handlers::ReadTocFormatCdText),
    ReadTocRow(EmulatedCommand::kReadTocSessionInfo,
               {kReadTocFormatAt, kReadTocFormatMask, mmc::kTocFormatSessionInfo},
               "readTocSessions", handlers::ReadTocSessionInfo),
    ReadTocRow(EmulatedCommand::kReadTocFullToc,
               {kReadTocFormatAt, kReadTocFormatMask, mmc::kTocFormatFullToc}, "readFullToc",
               handlers::ReadTocFullToc),
    ReadTocRow(EmulatedCommand::kReadTocOtherFormat, {}, "", handlers::OtherFormat),
    ReadSubChannelRow(EmulatedCommand::kReadSubChannelMcn,
                      {kReadSubChannelFormatAt, kReadSubChannelFormatMask, mmc::kSubChannelMcn},
                      "readSubChannelMcn", handlers::ReadSubChannelMcn),
    ReadSubChannelRow(EmulatedCommand::kReadSubChannelIsrc,
                      {kReadSubChannelFormatAt, kReadSubChannelFormatMask, mmc::kSubChannelIsrc},
                      "readSubChannelIsrc", handlers::ReadSubChannelIsrc),
    ReadSubChannelRow(EmulatedCommand::kReadSubChannelOtherFormat, {}, "", handlers::OtherFormat),
    {
        .command = EmulatedCommand::kGetConfiguration,
        .opcode = mmc::kOpGetConfiguration,
        .subFormat = {},
        .name = "GET CONFIGURATION",
        .length = 10,
        .allocationLengthAt = 7,
        .mask =
            {
                0xFF,              // operation code
                0x03,              // RT
                0xFF, 0xFF,        // starting feature number
                0x00, 0x00, 0x00,  // reserved
                0xFF,              // allocation length, high byte
                0xFF,              // allocation length, low byte
                0x00,              // control
            },
        .behaviourKey = "getConfiguration",
        .answersWhileStartingUp = false,
        .needsDisc = false,
        .handler = handlers::GetConfiguration,
    },
    {
        .command = EmulatedCommand::kModeSense10,
        .opcode = mmc::kOpModeSense10,
        .subFormat = {},
        .name = "MODE SENSE(10)",
        .length = 10,
        .allocationLengthAt = 7,
        .mask =
            {
                0xFF,              // operation code
                0x18,              // LLBAA, DBD
                0xFF,              // page control, page code
                0xFF,              // subpage code
                0x00, 0x00, 0x00,  // reserved
                0xFF,              // allocation length, high byte
                0xFF,              // allocation length, low byte
                0x00,              // control
            },
        .behaviourKey = "modeSense",
        .answersWhileStartingUp = false,
        .needsDisc = false,
        .handler = handlers::ModeSense10,
    },
    {
        .command = EmulatedCommand::kReadDiscInformation,
        .opcode = mmc::kOpReadDiscInformation,
        .subFormat = {},
        .name = "READ DISC INFORMATION",
        .length = 10,
        .allocationLengthAt = 7,
        .mask =
            {
                0xFF,                    // operation code
                0x07,                    // data type
                0x00, 0x00, 0x00, 0x00,  // reserved
                0x00,                    // reserved
                0xFF,                    // allocation length, high byte
                0xFF,                    // allocation length, low byte
                0x00,                    // control
            },
        .behaviourKey = "readDiscInformation",
        .answersWhileStartingUp = false,
        .needsDisc = true,
        .handler = handlers::ReadDiscInformation,
    },
    {
        .command = EmulatedCommand::kReadCd,
        .opcode = mmc::kOpReadCd,
        .subFormat = {},
        .name = "READ CD",
        .length = 12,
        .allocationLengthAt = 0,
        .mask =
            {
                0xFF,                    // operation code
                0x1E,                    // expected sector type, DAP
                0xFF, 0xFF, 0xFF, 0xFF,  // logical block address
                0xFF, 0xFF, 0xFF,        // transfer length in sectors
                0xFE,                    // sync, header codes, user data, EDC and ECC, C2
                0x07,                    // sub-channel selection
                0x00,                    // control
            },
        .behaviourKey = "readCd",
        .answersWhileStartingUp = false,
        .needsDisc = true,
        .handler = handlers::ReadCd,
    },
};

// A default sub-format compares 0 with 0 and so matches every CDB of the opcode. For 43 00 05 the
// format 0 row fails (05 & 0F is not 00) and the format 5 row matches. Bits outside the
// sub-format's mask play no part, so 45 in byte 2 selects that row too, and only the strict check
// objects to the 40.
constexpr bool Selects(const CommandRow& row, std::span<const std::uint8_t, 16> cdb) {
    return cdb[0] == row.opcode &&
           (cdb[row.subFormat.at] & row.subFormat.mask) == row.subFormat.value;
}

// What a row's shape must hold for the strict check, the allocation length and the lookup to
// mean what they say; a new row that breaks it fails the build.
constexpr bool ShapeHolds(const CommandRow& row) {
    const SubFormat& sub = row.subFormat;
    // The upper bound is the size of the mask array. lengthHolds guards the later reads at
    // row.length - 1 and at the allocation length, which could otherwise fall outside the array.
    const bool lengthHolds = row.length >= 6 && row.length <= row.mask.size();
    const bool maskHolds = lengthHolds && row.mask[0] == 0xFF && row.mask[row.length - 1] == 0;
    bool nothingBeyond = true;
    for (std::size_t i = row.length; lengthHolds && i < row.mask.size(); ++i) {
        nothingBeyond = nothingBeyond && row.mask[i] == 0;
    }
    // 0 can stand for "none" because byte 0 is the operation code. Otherwise both length bytes
    // must lie before the control byte: READ TOC has 7 + 1 < 9, but a start of 8 would fail. They
    // need full masks so that strict mode accepts every length.
    const std::size_t at = row.allocationLengthAt;
    const bool allocationHolds = at == 0 || (lengthHolds && at + 1 < row.length - 1 &&
                                             row.mask[at] == 0xFF && row.mask[at + 1] == 0xFF);
    // The selecting bits are bits the command may use, or strict mode would refuse the row.
    const bool subFormatHolds =
        (sub.value & ~sub.mask) == 0 && sub.at < row.length &&
        (sub.mask == 0 || (sub.at != 0 && (sub.mask & ~row.mask[sub.at]) == 0));
    // A sub-format value with bits outside its own mask could never match, and the name must be
    // there because FindStrayBits opens its messages with it.
    return maskHolds && nothingBeyond && allocationHolds && subFormatHolds && !row.name.empty();
}

// Whether every CDB that `later` selects, `earlier` selects first.
constexpr bool Shadows(const CommandRow& earlier, const CommandRow& later) {
    const SubFormat& e = earlier.subFormat;
    const SubFormat& l = later.subFormat;
    // The earlier row shadows the later when it tests no bit that the later leaves open and the
    // later's value passes that test. Format 0 does not shadow format 5, since 05 & 0F differs
    // from 00; the catch-all placed before them would shadow both.
    return earlier.opcode == later.opcode &&
           (e.mask == 0 ||
            (e.at == l.at && (e.mask & ~l.mask) == 0 && (l.value & e.mask) == e.value));
}

constexpr bool TableHolds() {
    for (std::size_t i = 0; i < std::size(kCommands); ++i) {
        const CommandRow& row = kCommands[i];
        // Execute passes row.command on, and the behaviour array is indexed by it, so each
        // enumerator must equal its row's index: kReadCdText is 3 and stands fourth.
        if (static_cast<std::size_t>(row.command) != i || !ShapeHolds(row)) {
            return false;
        }
        for (std::size_t j = 0; j < i; ++j) {
            const CommandRow& earlier = kCommands[j];
            // Empty keys are exempt, since several rows may be closed to the bus file.
            const bool sameKey =
                !row.behaviourKey.empty() && row.behaviourKey == earlier.behaviourKey;
            // Rows of one opcode are one command to a caller: one length, one allocation length.
            const bool shapeDiffers = row.opcode == earlier.opcode &&
                                      (row.name != earlier.name || row.length != earlier.length ||
                                       row.allocationLengthAt != earlier.allocationLengthAt);
            if (Shadows(earlier, row) || sameKey || shapeDiffers) {
                return false;
            }
        }
    }
    return true;
}

// The count comes from the last enumerator, so a command added after kReadTocOtherFormat must also
// be made the new end in kEmulatedCommandCount.
static_assert(std::size(kCommands) == kEmulatedCommandCount, "one row for each EmulatedCommand");
static_assert(TableHolds(), "a row is out of order, malformed, shadowed or shares a key");

}  // namespace

std::span<const CommandRow> CommandTable() {
    return kCommands;
}

// The pointer leads into the constant table, so it stays valid and is not the caller's to free. An
// unknown opcode gives nullptr.
const CommandRow* FindCommand(std::span<const std::uint8_t, 16> cdb) {
    for (const CommandRow& row : kCommands) {
        if (Selects(row, cdb)) {
            return &row;
        }
    }
    return nullptr;
}

std::optional<std::string> FindStrayBits(const CommandRow& row, std::span<const std::uint8_t> cdb,
                                         std::span<const std::uint8_t> cdbArea) {
    const std::string name(row.name);
    // Past this check every byte that the row's mask describes comes from what was sent, never
    // from the rest of the area.
    if (cdb.size() < row.length) {
        return name + " needs a CDB of " + std::to_string(row.length) + " bytes, SRB_CDBLen is " +
               std::to_string(cdb.size());
    }
    // Runs to the end of the longer span, and bytes that were sent take precedence over the
    // area's. Only the first offending byte is reported.
    for (std::size_t i = 0; i < cdbArea.size() || i < cdb.size(); ++i) {
        const bool sent = i < cdb.size();
        const std::uint8_t value = sent ? cdb[i] : cdbArea[i];
        // Bytes past the command's length get mask 0, so a 6-byte command sent with SRB_CDBLen 10
        // must have zeros in bytes 6 to 9.
        const std::uint8_t mask = i < row.length ? row.mask[i] : 0x00;
        // For INQUIRY, 03 in byte 1 against mask 01 leaves 02, the bits that the message names.
        if ((value & ~mask) == 0) {
            continue;
        }
        // An unsent byte lies past the row's length, so its mask is 0 and the whole value is
        // stray.
        if (!sent) {
            return name + " CDB byte " + std::to_string(i) + " beyond SRB_CDBLen is " +
                   text::HexByte(value) + ", not 00";
        }
        return name + " CDB byte " + std::to_string(i) + " has bits " +
               text::HexByte(static_cast<std::uint8_t>(value & ~mask)) + " outside its mask " +
               text::HexByte(mask);
    }
    return std::nullopt;
}

}  // namespace shim
