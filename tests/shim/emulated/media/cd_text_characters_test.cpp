// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "shim/emulated/media/cd_text_characters.h"
#include "tests/support/cp932_extensions.h"

namespace {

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
