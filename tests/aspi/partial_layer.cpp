// SPDX-License-Identifier: GPL-3.0-or-later
// A layer library that lacks SendASPI32CommandEx, for the loader's tests.
#include <cstdint>

extern "C" int CheckASP32InitializedEx() {
    return 1;
}
extern "C" std::uint32_t GetASPI32SupportInfoEx() {
    return 0x0101;
}
