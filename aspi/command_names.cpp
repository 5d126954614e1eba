// SPDX-License-Identifier: GPL-3.0-or-later
#include "aspi/command_names.h"

#include "aspi/debug_trace.h"
#include "wire/opcodes.h"

namespace aspi {
namespace {

// The byte at `index`, 0 when the block is shorter.
std::uint8_t ByteAt(std::span<const std::uint8_t> cdb, std::size_t index) {
    // Bounds are checked here so that a block cut short still gets a name instead of being read
    // past its end.
    return index < cdb.size() ? cdb[index] : 0;
}

}  // namespace

std::string CommandName(std::span<const std::uint8_t> cdb) {
    if (cdb.empty()) {
        // Answered before the switch, since cdb[0] must not be read from an empty span.
        return "no command";
    }
    switch (cdb[0]) {
        case mmc::kOpTestUnitReady:
            return "TEST UNIT READY";
        case mmc::kOpInquiry:
            return "INQUIRY";
        case mmc::kOpReadToc: {
            // The mask drops the bits of byte 2 outside the format field, so they cannot change
            // the name. Format 5 gives "READ TOC format 5", while kTocFormatToc gives the bare
            // name.
            const std::uint8_t format = ByteAt(cdb, 2) & mmc::kTocFormatMask;
            return format == mmc::kTocFormatToc ? "READ TOC"
                                                : "READ TOC format " + std::to_string(format);
        }
        case mmc::kOpReadSubChannel:
            return "READ SUB-CHANNEL";
        case mmc::kOpGetConfiguration:
            return "GET CONFIGURATION";
        case mmc::kOpModeSense10:
            // The page code is masked out of its byte first, so page 0x2A reads "2Ah" whatever the
            // other bits hold.
            return "MODE SENSE page " + TraceHex(ByteAt(cdb, 2) & mmc::kModePageCodeMask) + "h";
        case mmc::kOpReadDiscInformation:
            return "READ DISC INFORMATION";
        default:
            return "command " + TraceHex(cdb[0]) + "h";
    }
}

}  // namespace aspi
