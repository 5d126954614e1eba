// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "text/escape.h"

namespace {

std::string Hex(std::uint32_t value) {
    constexpr char kDigits[] = "0123456789abcdef";
    return std::string("\\x") + kDigits[(value >> 4) & 0xF] + kDigits[value & 0xF];
}

// Scripts read the runner's lines: every rule of the escaping, each named.
TEST(EscapedForOutput, EveryRule) {
    struct Case {
        const char* name;
        // A std::string and not a pointer, since the NUL row passes its length of 3; read as a C
        // string it would end after the "a".
        std::string in;
        std::string out;
    };
    // Bytes that form no valid character are escaped one by one, so the cut E2 82 gives \xe2\x82,
    // while the valid pair C2 80 gives the single \x80 of its code point. Some literals are split
    // because a hex escape takes every hex digit that follows: "\x9b2J" would read 9b2 as one
    // number.
    const Case cases[] = {
        {"plain ASCII", "Album: OK ~", "Album: OK ~"},
        {"carriage return", "a\rb", "a\\rb"},
        {"line feed", "a\nb", "a\\nb"},
        {"CR LF", "a\r\nb", "a\\r\\nb"},
        {"tab", "a\tb", "a\\tb"},
        {"backslash doubled", "a\\b", "a\\\\b"},
        {"a backslash before n stays two characters", "\\n", "\\\\n"},
        {"NUL", std::string("a\0b", 3), "a\\x00b"},
        {"ESC", "\x1b[2J", "\\x1b[2J"},
        {"DEL", "\x7f", "\\x7f"},
        {"C1 U+0080", "\xc2\x80", "\\x80"},
        {"C1 U+009F", "\xc2\x9f", "\\x9f"},
        {"no-break space U+00A0 kept", "\xc2\xa0", "\xc2\xa0"},
        {"Latin-1 letters kept", "Caf\xc3\xa9 \xc3\xa0 l'\xc3\xa9t\xc3\xa9",
         "Caf\xc3\xa9 \xc3\xa0 l'\xc3\xa9t\xc3\xa9"},
        {"U+00FF kept", "\xc3\xbf", "\xc3\xbf"},
        {"beyond Latin-1: the euro sign", "\xe2\x82\xac", "\xe2\x82\xac"},
        {"beyond Latin-1: Japanese", "\xe6\x97\xa5\xe6\x9c\xac", "\xe6\x97\xa5\xe6\x9c\xac"},
        {"beyond the BMP", "\xf0\x9f\x8e\xb5", "\xf0\x9f\x8e\xb5"},
        {"a stray continuation byte", "a\x80z", "a\\x80z"},
        {"a Latin-1 byte that is no UTF-8", "caf\xe9", "caf\\xe9"},
        {"a cut sequence at the end", "\xe2\x82", "\\xe2\\x82"},
        {"an overlong form of '/'", "\xc0\xaf", "\\xc0\\xaf"},
        {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"9Bh alone, an 8-bit terminal's control sequence introducer",
         "\x9b"
         "2J",
         "\\x9b"
         "2J"},
        {"a right-to-left override before a file name",
         "\xe2\x80\xae"
         "exe.txt",
         "\\u202E"
         "exe.txt"},
        {"an isolate pair",
         "\xe2\x81\xa8"
         "x"
         "\xe2\x81\xa9",
         "\\u2068x\\u2069"},
        {"the line separator",
         "a\xe2\x80\xa8"
         "b",
         "a\\u2028b"},
        {"the paragraph separator",
         "a\xe2\x80\xa9"
         "b",
         "a\\u2029b"},
        {"the Arabic letter mark", "\xd8\x9c", "\\u061C"},
        {"a zero-width joiner kept: it joins, it does not reorder", "\xe2\x80\x8d", "\xe2\x80\x8d"},
        {"U+2065 beside the isolates kept", "\xe2\x81\xa5", "\xe2\x81\xa5"},
        {"U+202F beside the embeddings kept", "\xe2\x80\xaf", "\xe2\x80\xaf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text::EscapedForOutput(c.in), c.out);
    }
}

TEST(EscapedForOutput, EachC0ControlByItsCode) {
    for (std::uint32_t byte = 0; byte < 0x20; ++byte) {
        SCOPED_TRACE(byte);
        // The three controls with a short form of their own come first; the others take the hex
        // form, so 7 gives \x07.
        const std::string expected = byte == '\r'   ? "\\r"
                                     : byte == '\n' ? "\\n"
                                     : byte == '\t' ? "\\t"
                                                    : Hex(byte);
        // The count constructor makes a string of one byte even for 0, where a C string would be
        // empty.
        EXPECT_EQ(text::EscapedForOutput(std::string(1, static_cast<char>(byte))), expected);
    }
}

TEST(EscapedForOutput, EachC1ControlByItsCode) {
    for (std::uint32_t code = 0x80; code < 0xA0; ++code) {
        SCOPED_TRACE(code);
        // The two-byte UTF-8 form: 0x85 >> 6 is 2, which gives C2, and the low six bits give 85.
        const std::string utf8 = {static_cast<char>(0xC0 | code >> 6),
                                  static_cast<char>(0x80 | (code & 0x3F))};
        EXPECT_EQ(text::EscapedForOutput(utf8), Hex(code));
    }
}

// Every character with Unicode's Bidi_Control property, and the two separators.
TEST(EscapedForOutput, EachDirectionControlAndSeparatorByItsCode) {
    for (const std::uint32_t code :
         {0x061Cu, 0x200Eu, 0x200Fu, 0x2028u, 0x2029u, 0x202Au, 0x202Bu, 0x202Cu, 0x202Du, 0x202Eu,
          0x2066u, 0x2067u, 0x2068u, 0x2069u}) {
        SCOPED_TRACE(code);
        std::string utf8;
        // Of the listed codes just 0x061C fits in two bytes (D8 9C); the others need three, as
        // 0x202E gives E2 80 AE.
        if (code < 0x800) {
            utf8 = {static_cast<char>(0xC0 | code >> 6), static_cast<char>(0x80 | (code & 0x3F))};
        } else {
            utf8 = {static_cast<char>(0xE0 | code >> 12),
                    static_cast<char>(0x80 | ((code >> 6) & 0x3F)),
                    static_cast<char>(0x80 | (code & 0x3F))};
        }
        constexpr char kDigits[] = "0123456789ABCDEF";
        std::string expected = "\\u";
        // Four digits from the highest down, so the leading zero of 061C is kept.
        for (int shift = 12; shift >= 0; shift -= 4) {
            expected += kDigits[(code >> shift) & 0xF];
        }
        EXPECT_EQ(text::EscapedForOutput(utf8), expected);
    }
}

}  // namespace
