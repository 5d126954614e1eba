// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "text/utf8.h"

namespace {

// Whether the byte can start a character of one to four bytes at all.
bool StartsACharacter(int lead) {
    return lead < 0x80 || (lead >= 0xC2 && lead <= 0xF4);
}

// A lead byte followed by five continuation bytes: for every lead byte some of them give a
// character, or none do. F8h to FFh (five and six bytes, and no length at all), C0h and C1h
// (always overlong), F5h to F7h (beyond U+10FFFF) and the continuation bytes start none; taken
// as valid, a Latin-1 text would pass for UTF-8.
TEST(Utf8, EveryLeadByteStartsACharacterOrNone) {
    for (int lead = 0; lead <= 0xFF; ++lead) {
        bool some = false;
        for (const unsigned char next : {0x80, 0x8F, 0x90, 0xA0, 0xBF}) {
            std::string text(1, static_cast<char>(lead));
            text.append(5, static_cast<char>(next));
            some = some || text::DecodeUtf8(text).length != 0;
        }
        EXPECT_EQ(some, StartsACharacter(lead)) << "lead byte " << std::hex << lead;
    }
}

// The largest overlong form of each length and the smallest proper form after it.
TEST(Utf8, OverlongFormsOfEveryLengthAreNoCharacter) {
    struct Case {
        const char* bytes;
        std::size_t length;  // 0: no character
    };
    const Case cases[] = {
        {"\xC0\x80", 0},
        {"\xC1\xBF", 0},
        {"\xC2\x80", 2},
        {"\xE0\x80\x80", 0},
        {"\xE0\x9F\xBF", 0},
        {"\xE0\xA0\x80", 3},
        {"\xF0\x80\x80\x80", 0},
        {"\xF0\x8F\xBF\xBF", 0},
        {"\xF0\x90\x80\x80", 4},
        {"\xF8\x88\x80\x80\x80", 0},
        {"\xFC\x84\x80\x80\x80\x80", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
        EXPECT_EQ(text::DecodeUtf8(c.bytes).length, c.length);
        EXPECT_EQ(text::IsValidUtf8(c.bytes), c.length != 0);
    }
}

}  // namespace
