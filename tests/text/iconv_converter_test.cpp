// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "text/iconv_converter.h"

namespace {

// A text whose UTF-8 form is `bytes` long: three-byte characters, so that a chunk of output
// ends inside one, and ASCII to make up the rest.
std::string Utf8OfLength(std::size_t bytes) {
    std::string text;
    while (text.size() + 3 <= bytes) {
        text += "\xE3\x81\x82";  // U+3042
    }
    text.append(bytes - text.size(), 'a');
    return text;
}

// The converter fills its output a chunk at a time: a full chunk is not unreadable input,
// however long the text, in either direction.
TEST(IconvConverter, TextsLongerThanOneChunkConvertWhole) {
    text::IconvConverter toCp932("CP932", "UTF-8");
    text::IconvConverter fromCp932("UTF-8", "CP932");
    ASSERT_TRUE(toCp932.Usable() && fromCp932.Usable());
    for (const std::size_t length : {255, 256, 257, 4000}) {
        SCOPED_TRACE(length);
        const std::string utf8 = Utf8OfLength(length);
        std::string_view input = utf8;
        std::string cp932;
        EXPECT_TRUE(toCp932.Convert(input, cp932));
        EXPECT_TRUE(input.empty());
        EXPECT_EQ(cp932.size(), length / 3 * 2 + length % 3);

        std::string_view back = cp932;
        std::string again;
        EXPECT_TRUE(fromCp932.Convert(back, again));
        EXPECT_TRUE(back.empty());
        EXPECT_EQ(again, utf8);
    }
}

}  // namespace
