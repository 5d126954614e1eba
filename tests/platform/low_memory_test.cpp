// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cstdint>

#include <gtest/gtest.h>

#include "platform/low_memory.h"

namespace {

// Allocates low memory and checks its size, its zeroed content and that it lies wholly below 4
// GiB; a failure comes back as text in place of the memory.
TEST(LowMemory, IsZeroedAndEndsBelowFourGiB) {
    auto allocated = platform::LowMemory::Allocate(6000);
    ASSERT_TRUE(std::holds_alternative<std::shared_ptr<platform::LowMemory>>(allocated))
        << std::get<std::string>(allocated);
    const auto bytes = std::get<std::shared_ptr<platform::LowMemory>>(allocated)->Bytes();
    ASSERT_EQ(bytes.size(), 6000u);
    const auto end = reinterpret_cast<std::uintptr_t>(bytes.data()) + bytes.size();
    // The end is one past the last byte, so being equal to 4 GiB is still allowed.
    EXPECT_LE(end, std::uintptr_t{1} << 32);
    EXPECT_TRUE(
        std::all_of(bytes.begin(), bytes.end(), [](std::byte b) { return b == std::byte{0}; }));
}

TEST(LowMemory, ZeroLengthIsRefused) {
    EXPECT_TRUE(std::holds_alternative<std::string>(platform::LowMemory::Allocate(0)));
}

}  // namespace
