// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/hex_fixture.h"
#include "tests/support/temp_directory.h"

namespace {

using ::testing::HasSubstr;
using testing_support::LoadHexFixture;

// Checks the fixture loader against real files, from accepted text to refused tokens and a path
// that does not exist. Each test gets its own scratch directory, where Write puts the text and
// returns the path to load. The directory goes with the test object.
class HexFixture : public ::testing::Test {
  protected:
    [[nodiscard]] std::string Write(const std::string& text) {
        return m_directory.Write("fixture.hex", text).string();
    }

  private:
    testing_support::TempDirectory m_directory;
};

TEST_F(HexFixture, ReadsBytesAndSkipsComments) {
    const std::string path = Write("# header\n00 0a FF\t7f # trailing\n\n  # indented\n80\n");
    EXPECT_EQ(LoadHexFixture(path), (std::vector<std::uint8_t>{0x00, 0x0A, 0xFF, 0x7F, 0x80}));
}

TEST_F(HexFixture, RefusesTokensThatAreNotOneByte) {
    // In turn: one digit, three digits, a letter that is not hexadecimal, and a 0x prefix on the
    // second line.
    for (const char* text : {"00 1\n", "00 123\n", "0g\n", "00\n0x1F\n"}) {
        SCOPED_TRACE(text);
        const std::string path = Write(text);
        try {
            static_cast<void>(LoadHexFixture(path));
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& error) {
            // The message must name the file as well as the fault.
            EXPECT_THAT(error.what(), HasSubstr(path));
            EXPECT_THAT(error.what(), HasSubstr("is not a byte"));
        }
    }
}

TEST_F(HexFixture, RefusesAMissingFile) {
    EXPECT_THROW(static_cast<void>(LoadHexFixture("/nonexistent/fixture.hex")), std::runtime_error);
}

}  // namespace
