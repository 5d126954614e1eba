// SPDX-License-Identifier: GPL-3.0-or-later
// Characters that code page 932 has beyond plain Shift-JIS, or maps to other Unicode
// characters: for the tests of both directions, the drive's and the program's.
#pragma once

#include <array>

namespace testing_support {

struct Cp932Character {
    const char* name;
    const char* bytes;    // as code page 932 writes the character
    const char* utf8;     // what it reads as
    const char* written;  // how code page 932 writes that character back
};

inline constexpr std::array<Cp932Character, 19> kCp932Extensions = {{
    // NEC special characters, row 13.
    {"circled digit one", "\x87\x40", "\u2460", "\x87\x40"},
    {"roman numeral one", "\x87\x54", "\u2160", "\x87\x54"},
    {"square milli", "\x87\x5F", "\u3349", "\x87\x5F"},
    {"numero sign", "\x87\x82", "\u2116", "\x87\x82"},
    {"parenthesized ideograph stock", "\x87\x8A", "\u3231", "\x87\x8A"},
    // NEC-selected IBM extensions, rows 89 to 92: written back as the IBM extension or the JIS
    // character they repeat.
    {"NEC-selected ideograph", "\xED\x40", "\u7E8A", "\xFA\x5C"},
    {"NEC-selected small roman numeral one", "\xEE\xEF", "\u2170", "\xFA\x40"},
    {"NEC-selected not sign", "\xEE\xF9", "\uFFE2", "\x81\xCA"},
    // IBM extensions, rows 115 to 119.
    {"IBM small roman numeral one", "\xFA\x40", "\u2170", "\xFA\x40"},
    {"IBM broken bar", "\xFA\x55", "\uFFE4", "\xFA\x55"},
    {"IBM first ideograph", "\xFA\x5C", "\u7E8A", "\xFA\x5C"},
    {"IBM last ideograph", "\xFC\x4B", "\u9ED1", "\xFC\x4B"},
    // Where plain Shift-JIS reads a wave dash, a minus sign, a double vertical line and the
    // ASCII look-alikes, code page 932 has the full-width forms.
    {"full-width tilde", "\x81\x60", "\uFF5E", "\x81\x60"},
    {"full-width hyphen-minus", "\x81\x7C", "\uFF0D", "\x81\x7C"},
    {"full-width reverse solidus", "\x81\x5F", "\uFF3C", "\x81\x5F"},
    {"parallel to", "\x81\x61", "\u2225", "\x81\x61"},
    {"full-width cent sign", "\x81\x91", "\uFFE0", "\x81\x91"},
    {"full-width pound sign", "\x81\x92", "\uFFE1", "\x81\x92"},
    {"full-width not sign", "\x81\xCA", "\uFFE2", "\x81\xCA"},
}};

}  // namespace testing_support
