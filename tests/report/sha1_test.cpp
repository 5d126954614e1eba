// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/sha1.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

// The test vectors of FIPS 180's examples, and messages whose padding takes a block of its own.
TEST(Sha1, GivesTheStandardsDigests) {
    struct Case {
        const char* name;
        std::string message;
        const char* digest;
    };
    // SHA-1 appends at least 9 bytes, a 0x80 byte and an 8-byte length, then fills up to a
    // multiple of 64. "abc" needs 3 + 9 = 12 bytes and stays in one block; the 56-byte message
    // needs 65 and the 64-byte one 73, so both spill into a second.
    const Case cases[] = {
        {"empty", "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"448 bits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {"one block exactly", std::string(64, 'a'), "0098ba824b5c16427bd7a1122a5a442a25ec644d"},
        {"a million", std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string hex;
        for (const std::uint8_t byte : report::Sha1(c.message)) {
            // Room for two digits and the NUL. The zero in %02x keeps a leading zero, so 0x0d adds
            // "0d" and not "d".
            std::array<char, 3> digits{};
            static_cast<void>(std::snprintf(digits.data(), digits.size(), "%02x", byte));
            hex += digits.data();
        }
        EXPECT_EQ(hex, c.digest);
    }
}

}  // namespace
