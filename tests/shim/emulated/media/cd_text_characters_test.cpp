// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shim/emulated/media/cd_text_characters.h"
#include "tests/support/cp932_extensions.h"

namespace {

std::string Bytes(std::vector<unsigned char> bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Double-byte MS-JIS holds no character of one byte: what CP932 writes in one byte goes out in
// its full-width form, as Japanese authoring software writes it.
TEST(CdTextCharacters, MsJisWritesOneByteCharactersFullWidth) {
    struct Case {
        const char* name;
        const char* utf8;
        std::string cp932;
    };
    const Case cases[] = {
        {"Latin letters and digits", "A1z", Bytes({0x82, 0x60, 0x82, 0x50, 0x82, 0x9A})},
        {"a space between kanji", "\u591c \u591c", Bytes({0x96, 0xE9, 0x81, 0x40, 0x96, 0xE9})},
        {"the ends of the ASCII range", "!~", Bytes({0x81, 0x49, 0x81, 0x60})},
        {"backslash, yen sign, overline", "\\\u00a5\u203e",
         Bytes({0x81, 0x5F, 0x81, 0x8F, 0x81, 0x50})},
        {"half-width katakana", "\uff71\uff9d", Bytes({0x83, 0x41, 0x83, 0x93})},
        {"a voiced mark joins its kana", "\uff76\uff9e", Bytes({0x83, 0x4B})},
        {"a semi-voiced mark joins its kana", "\uff8a\uff9f", Bytes({0x83, 0x70})},
        {"u with a voiced mark is vu", "\uff73\uff9e", Bytes({0x83, 0x94})},
        // CP932 has no wa with a voiced mark, so the mark stays a sign of its own.
        {"a mark without a joined form", "\uff9c\uff9e", Bytes({0x83, 0x8F, 0x81, 0x4A})},
        {"a mark alone", "\uff9f", Bytes({0x81, 0x4B})},
        {"half-width punctuation", "\uff61\uff62\uff63\uff64\uff65",
         Bytes({0x81, 0x42, 0x81, 0x75, 0x81, 0x76, 0x81, 0x41, 0x81, 0x45})},
        {"full-width text stays", "\uff21\u3000\u30ac",
         Bytes({0x82, 0x60, 0x81, 0x40, 0x83, 0x4B})},
    };
    shim::CdTextCharacters characters(shim::CdTextCharacterCode::kMsJis);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const shim::EncodedText encoded = characters.Encode(c.utf8);
        ASSERT_TRUE(encoded.ok) << encoded.fault;
        EXPECT_EQ(encoded.bytes, c.cp932);
    }
}

// The single-byte codes write ASCII as it is.
TEST(CdTextCharacters, SingleByteCodesKeepAscii) {
    for (const auto code :
         {shim::CdTextCharacterCode::kAscii, shim::CdTextCharacterCode::kIso8859_1}) {
        SCOPED_TRACE(shim::CharacterCodeName(code));
        shim::CdTextCharacters characters(code);
        const shim::EncodedText encoded = characters.Encode("A b~");
        ASSERT_TRUE(encoded.ok) << encoded.fault;
        EXPECT_EQ(encoded.bytes, "A b~");
    }
}

// The emulated drive writes MS-JIS as code page 932: plain Shift-JIS has no circled digits and
// refuses the full-width tilde and hyphen-minus.
TEST(CdTextCharacters, MsJisWritesTheExtensionsOfCodePage932) {
    shim::CdTextCharacters characters(shim::CdTextCharacterCode::kMsJis);
    for (const testing_support::Cp932Character& c : testing_support::kCp932Extensions) {
        SCOPED_TRACE(c.name);
        const shim::EncodedText encoded = characters.Encode(c.utf8);
        EXPECT_TRUE(encoded.ok) << encoded.fault;
        EXPECT_EQ(encoded.bytes, c.written);
    }
}

}  // namespace
