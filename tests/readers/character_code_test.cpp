// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "readers/character_code.h"
#include "tests/support/cp932_extensions.h"
#include "text/iconv_converter.h"

namespace {

using namespace std::string_literals;
using readers::CharacterCode;

const std::string kBad = "\xEF\xBF\xBD";  // U+FFFD

// Each text is byte pairs from its first byte; a pair that does not decode is one mark, and
// the pair after it is read from its own first byte. A second byte that is a character of its
// own must not show as one, and a second byte that starts a character must not swallow the
// next pair's first byte.
TEST(Utf8Converter, DoubleByteCodesDecodePairByPair) {
    struct Case {
        const char* name;
        CharacterCode code;
        std::string bytes;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"MS-JIS: second byte a single-byte '@'", CharacterCode::kMsJis, "\x85\x40\x82\xa0"s,
         kBad + "あ"},
        {"MS-JIS: second byte a lead byte", CharacterCode::kMsJis, "\x85\x82\x82\xa0"s,
         kBad + "あ"},
        {"MS-JIS: two bad pairs are two marks", CharacterCode::kMsJis, "\xff\xff\xff\xff"s,
         kBad + kBad},
        {"MS-JIS: a pair cut short at the end", CharacterCode::kMsJis, "\x82\xa0\x82"s,
         "あ" + kBad},
        {"EUC-KR: second byte a single-byte 'A'", CharacterCode::kEucKr, "\xb0\x41\xb0\xa1"s,
         kBad + "가"},
        {"EUC-KR: second byte a lead byte", CharacterCode::kEucKr, "\x80\xb0\xb0\xa1"s,
         kBad + "가"},
        {"EUC-KR: an ASCII pair is its two characters", CharacterCode::kEucKr, "AB\xc7\xd1"s,
         "AB한"},
        {"GB2312: second byte a single-byte 'A'", CharacterCode::kGb2312, "\xd6\x41\xd6\xd0"s,
         kBad + "中"},
        {"GB2312: second byte a lead byte", CharacterCode::kGb2312, "\x80\xd6\xd6\xd0"s,
         kBad + "中"},
        {"GB2312: a lead byte then an ASCII byte", CharacterCode::kGb2312,
         "\xd6"
         "A\xce\xc4"s,
         kBad + "文"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        readers::Utf8Converter converter(c.code);
        EXPECT_EQ(converter.ToUtf8(c.bytes), c.text);
        // The converter is reused for the next string: no state is carried over.
        EXPECT_EQ(converter.ToUtf8(c.bytes), c.text);
    }
}

TEST(Utf8Converter, SingleByteTextIsReadByteForByte) {
    readers::Utf8Converter latin1(CharacterCode::kIso8859_1);
    EXPECT_EQ(latin1.ToUtf8("A\xe9\0B"s), "Aé\0B"s);
    // Every byte as the C library's own converter reads it.
    std::string everyByte;
    for (int byte = 0; byte <= 0xFF; ++byte) {
        everyByte += static_cast<char>(byte);
    }
    text::IconvConverter iconv("UTF-8", "ISO-8859-1");
    ASSERT_TRUE(iconv.Usable());
    std::string expected;
    std::string_view rest = everyByte;
    ASSERT_TRUE(iconv.Convert(rest, expected));
    EXPECT_EQ(latin1.ToUtf8(everyByte), expected);
}

// MS-JIS texts read as code page 932: plain Shift-JIS would give U+FFFD for the extensions
// and the wave dash and minus sign for the full-width forms.
TEST(CharacterCode, MsJisReadsTheExtensionsOfCodePage932) {
    readers::Utf8Converter converter(readers::CharacterCode::kMsJis);
    std::string all;
    std::string allUtf8;
    for (const testing_support::Cp932Character& c : testing_support::kCp932Extensions) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(converter.ToUtf8(c.bytes), c.utf8);
        all += c.bytes;
        allUtf8 += c.utf8;
    }
    EXPECT_EQ(converter.ToUtf8(all), allUtf8) << "one text of them all";
}

}  // namespace
