// SPDX-License-Identifier: GPL-3.0-or-later
#include "aspi/command_names.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The names the wait notice gives, from the CDBs the readers send, and what else may come.
TEST(CommandName, NamesTheCommandFromItsDescriptorBlock) {
    struct Case {
        std::vector<std::uint8_t> cdb;
        const char* name;
    };
    const Case cases[] = {
        {{0x43, 0x02, 0x00, 0, 0, 0, 0, 0x03, 0x24, 0}, "READ TOC"},
        {{0x43, 0x02, 0x05, 0, 0, 0, 0, 0x12, 0x04, 0}, "READ TOC format 5"},
        {{0x43, 0x02, 0xF2}, "READ TOC format 2"},  // reserved bits above the format
        {{0x12, 0, 0, 0, 0x56, 0}, "INQUIRY"},
        {{0x5A, 0x08, 0xEA, 0, 0, 0, 0, 0, 0xFF, 0}, "MODE SENSE page 2Ah"},
        {{0x00, 0, 0, 0, 0, 0}, "TEST UNIT READY"},
        {{0x42, 0x02, 0x40, 0x03}, "READ SUB-CHANNEL"},
        {{0xBE, 0, 0}, "command BEh"},
        {{0x43}, "READ TOC"},  // a block too short for its format reads as format 0
        {{}, "no command"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(aspi::CommandName(c.cdb), c.name);
    }
}

}  // namespace
