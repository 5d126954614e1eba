// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "shim/emulated/media/bounded_file.h"
#include "tests/support/temp_directory.h"

namespace {

// Whole files up to the cap, whatever size the file claimed when it was opened.
TEST(BoundedFile, ReadsTheWholeFileUpToTheCapAndNoFurther) {
    const testing_support::TempDirectory dir;
    // Each file is a run of one letter, so its length alone is enough to rebuild the expected
    // contents further down. The files last as long as dir does.
    auto write = [&](const char* name, std::size_t bytes) {
        return dir.Write(name, std::string(bytes, 'x')).string();
    };
    struct Case {
        const char* name;
        std::string path;
        std::size_t cap;
        std::variant<std::size_t, std::string> expected;  // the bytes read, or the fault
    };
    const Case cases[] = {
        {"empty", write("empty", 0), 16, std::size_t{0}},
        {"below the cap", write("below", 15), 16, std::size_t{15}},
        {"exactly the cap", write("exact", 16), 16, std::size_t{16}},
        {"one byte over", write("over", 17), 16, std::string("is larger than 16 bytes")},
        {"far over", write("far", 5000), 16, std::string("is larger than 16 bytes")},
        {"a cap of nothing", write("one", 1), 0, std::string("is larger than 0 bytes")},
        // Claims a size of 0 and holds far more: the buffer grows as it is filled.
        {"size hint 0", "/proc/self/maps", 1 << 20, std::size_t{0}},
        {"size hint 0, over", "/proc/self/maps", 8, std::string("is larger than 8 bytes")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = shim::ReadBoundedFile(c.path, c.cap);
        // The alternative a row holds picks the outcome: a string is the exact fault, a number the
        // count of bytes read. A file over the cap gives the fault alone, so 17 bytes against a
        // cap of 16 do not come back as the first 16.
        if (const auto* fault = std::get_if<std::string>(&c.expected)) {
            ASSERT_TRUE(std::holds_alternative<std::string>(read));
            EXPECT_EQ(std::get<std::string>(read), *fault);
            continue;
        }
        // The message behind the assertion is evaluated only when it fails; on success the result
        // holds bytes, and get<std::string> would throw.
        ASSERT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(read))
            << std::get<std::string>(read);
        const auto& bytes = std::get<std::vector<std::uint8_t>>(read);
        // The process's memory map has no fixed length, so the 0 in its row is not compared: more
        // than 100 bytes and a closing newline stand in for it.
        if (c.path.rfind("/proc/", 0) == 0) {
            EXPECT_GT(bytes.size(), 100U);
            EXPECT_EQ(bytes.back(), '\n');
        } else {
            EXPECT_EQ(bytes, std::vector<std::uint8_t>(std::get<std::size_t>(c.expected), 'x'));
        }
    }
}

}  // namespace
