// SPDX-License-Identifier: GPL-3.0-or-later
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "readers/disc_information_reader.h"
#include "tests/support/hex_fixture.h"

namespace {

using readers::DecodeDiscInformation;
using readers::DiscInformation;

// The 34 standard bytes with the status byte and session count of each case.
std::vector<std::uint8_t> Reply(std::uint8_t status, std::uint8_t sessionsLow,
                                std::uint8_t sessionsHigh = 0) {
    // The first two bytes hold 0x20, so 32 bytes follow them and the reply is 34 long. The cases
    // overwrite bytes of this template and leave that length true.
    std::vector<std::uint8_t> reply = testing_support::HexBytes(R"(
        00 20 00 01 00 01 01 00 20 00 00 00
        00 00 00 00  FF FF FF FF  FF FF FF FF  00 00 00 00 00 00 00 00  00 00
    )");
    reply[2] = status;
    // The session count is split: its low byte is at offset 4 and its high byte at offset 9.
    reply[4] = sessionsLow;
    reply[9] = sessionsHigh;
    return reply;
}

TEST(DecodeDiscInformation, GivesTheStatusErasableAndSessions) {
    struct Case {
        std::uint8_t status;
        std::uint8_t sessionsLow;
        std::uint8_t sessionsHigh;
        DiscInformation expected;
    };
    // The low two bits of the status byte choose the text (0 empty, 1 incomplete, 2 complete, 3
    // other) and bit 0x10 means erasable. So 0x1A gives complete and erasable. Bits 2 and 3 differ
    // between the cases without changing the result. In the last case 1 * 256 + 0x2C is 300.
    const std::vector<Case> cases = {
        {0x0E, 1, 0, {"complete", false, 1}},    // a pressed CD
        {0x1A, 2, 0, {"complete", true, 2}},     // a closed CD-RW of two sessions
        {0x11, 3, 0, {"incomplete", true, 3}},   // an open CD-RW
        {0x10, 1, 0, {"empty", true, 1}},        // a blank CD-RW
        {0x03, 0x2C, 1, {"other", false, 300}},  // the count's high byte counts
    };
    for (const Case& c : cases) {
        const auto decoded = DecodeDiscInformation(Reply(c.status, c.sessionsLow, c.sessionsHigh));
        ASSERT_TRUE(std::holds_alternative<DiscInformation>(decoded));
        const auto& info = std::get<DiscInformation>(decoded);
        // The cast makes the message print a number; a std::uint8_t would be streamed as a
        // character.
        EXPECT_EQ(info.status, c.expected.status) << int(c.status);
        EXPECT_EQ(info.erasable, c.expected.erasable) << int(c.status);
        EXPECT_EQ(info.sessions, c.expected.sessions) << int(c.status);
    }
}

// A reply whose length ends early gives what it holds: the status without the session count when
// the length stops before the count's high byte.
TEST(DecodeDiscInformation, AShortReplyGivesTheFieldsItHolds) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> reply;
        std::optional<int> sessions;
    };
    std::vector<std::uint8_t> shortLength = Reply(0x0E, 1);
    shortLength[1] = 0x06;
    std::vector<std::uint8_t> toTheCount = Reply(0x0E, 2);
    toTheCount[1] = 0x08;
    std::vector<std::uint8_t> toTheStatus = Reply(0x0E, 1);
    toTheStatus[1] = 0x01;
    const Case cases[] = {
        {"length up to the status", toTheStatus, std::nullopt},
        {"length up to the first track", shortLength, std::nullopt},
        {"length up to the count's high byte", toTheCount, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto decoded = DecodeDiscInformation(c.reply);
        ASSERT_TRUE(std::holds_alternative<DiscInformation>(decoded))
            << std::get<readers::ReadFailure>(decoded).text;
        const auto& info = std::get<DiscInformation>(decoded);
        EXPECT_EQ(info.status, "complete");
        EXPECT_EQ(info.sessions, c.sessions);
    }
}

TEST(DecodeDiscInformation, RefusesAReplyWithoutStatusOrWithoutSessions) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> reply;
        std::string problem;
    };
    std::vector<std::uint8_t> cut = Reply(0x0E, 1);
    cut.resize(20);
    std::vector<std::uint8_t> noLength = Reply(0x0E, 1);
    noLength[1] = 0x00;
    const Case cases[] = {
        {"length 0", noLength, "invalid reply (no disc status)"},
        {"one byte", {0x00}, "invalid reply (no disc status)"},
        // Even a blank disc counts its open session; tracks were read beside it.
        {"no session", Reply(0x0E, 0), "invalid reply (0 sessions)"},
        // The transfer ended before what the length counts: nothing of it is read.
        {"area cut after the count", cut, "invalid reply (cut short: 20 of 34 bytes)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto decoded = DecodeDiscInformation(c.reply);
        ASSERT_TRUE(std::holds_alternative<readers::ReadFailure>(decoded));
        EXPECT_EQ(std::get<readers::ReadFailure>(decoded).text, c.problem);
    }
}

// Only the bytes that arrived are read: a reply that ends where its length says is whole.
TEST(DecodeDiscInformation, AReplyAsShortAsItsLengthIsRead) {
    std::vector<std::uint8_t> reply = Reply(0x0E, 2);
    reply[1] = 0x08;
    reply.resize(10);
    const auto decoded = DecodeDiscInformation(reply);
    ASSERT_TRUE(std::holds_alternative<DiscInformation>(decoded))
        << std::get<readers::ReadFailure>(decoded).text;
    EXPECT_EQ(std::get<DiscInformation>(decoded).sessions, 2);
}

}  // namespace
