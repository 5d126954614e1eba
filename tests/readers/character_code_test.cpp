// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

#include <gtest/gtest.h>

#include "readers/character_code.h"
#include "tests/support/cp932_extensions.h"

namespace {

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
