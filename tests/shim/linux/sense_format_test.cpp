// SPDX-License-Identifier: GPL-3.0-or-later
#include <array>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "shim/linux/sense_format.h"

namespace {

using Sense = std::array<std::uint8_t, 16>;

// In each case the first list is the bytes written and the second the 16 bytes expected.
// Descriptor format has the sense key in byte 1 and the two code bytes in 2 and 3; fixed format
// wants them in 2, 12 and 13. So 72h 02h 3Ah 00h gives 70h, 02h at byte 2 and 3Ah 00h at bytes 12
// and 13.
TEST(FixedFormatSense, DescriptorSenseBecomesFixedAndTheRestStaysAsItCame) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> written;
        // Bytes a case leaves out are zero, so the whole array is compared, padding included.
        Sense expected;
    };
    const Case cases[] = {
        {"descriptor, current, no descriptors",
         {0x72, 0x02, 0x3A, 0x00, 0, 0, 0, 0x00},
         {0x70, 0, 0x02, 0, 0, 0, 0, 0x0A, 0, 0, 0, 0, 0x3A, 0x00}},
        {"descriptor, deferred, with an information descriptor",
         {0x73, 0x06, 0x28, 0x00, 0, 0, 0, 0x0C, 0x00, 0x0A, 0x80, 0, 0, 0},
         {0x71, 0, 0x06, 0, 0, 0, 0, 0x0A, 0, 0, 0, 0, 0x28, 0x00}},
        {"descriptor with the valid bit",
         {0xF2, 0x02, 0x04, 0x01, 0, 0, 0, 0},
         {0x70, 0, 0x02, 0, 0, 0, 0, 0x0A, 0, 0, 0, 0, 0x04, 0x01}},
        {"fixed stays as it is",
         {0x70, 0, 0x05, 0, 0, 0, 0, 0x0A, 0, 0, 0, 0, 0x24, 0x00},
         {0x70, 0, 0x05, 0, 0, 0, 0, 0x0A, 0, 0, 0, 0, 0x24, 0x00}},
        {"descriptor shorter than its header is not guessed at",
         {0x72, 0x02, 0x3A},
         {0x72, 0x02, 0x3A}},
        {"unknown response code", {0x7F, 1, 2, 3, 4, 5, 6, 7, 8}, {0x7F, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"nothing written", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shim::FixedFormatSense(c.written), c.expected);
    }
}

}  // namespace
