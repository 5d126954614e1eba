// SPDX-License-Identifier: GPL-3.0-or-later
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/hex_fixture.h"

namespace {

using ::testing::HasSubstr;

class HexFixture : public ::testing::Test {
  protected:
    [[nodiscard]] std::string Write(const std::string& text) {
        std::ofstream(m_path) << text;
        return m_path.string();
    }
    void TearDown() override { std::filesystem::remove(m_path); }

  private:
    std::filesystem::path m_path =
        std::filesystem::temp_directory_path() /
        ("hex_fixture_" + std::to_string(getpid()) + "_" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".hex");
};

TEST_F(HexFixture, ReadsBytesAndSkipsComments) {
    const std::string path = Write("# header\n00 0a FF\t7f # trailing\n\n  # indented\n80\n");
    EXPECT_EQ(LoadHexFixture(path), (std::vector<std::uint8_t>{0x00, 0x0A, 0xFF, 0x7F, 0x80}));
}

TEST_F(HexFixture, RefusesTokensThatAreNotOneByte) {
    for (const char* text : {"00 1\n", "00 123\n", "0g\n", "00\n0x1F\n"}) {
        SCOPED_TRACE(text);
        const std::string path = Write(text);
        try {
            static_cast<void>(LoadHexFixture(path));
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& error) {
            EXPECT_THAT(error.what(), HasSubstr(path));
            EXPECT_THAT(error.what(), HasSubstr("is not a byte"));
        }
    }
}

TEST_F(HexFixture, RefusesAMissingFile) {
    EXPECT_THROW(static_cast<void>(LoadHexFixture("/nonexistent/fixture.hex")), std::runtime_error);
}

}  // namespace
