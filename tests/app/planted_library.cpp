// SPDX-License-Identifier: GPL-3.0-or-later
// A library planted in the directory a user runs the program from, under the name of one the
// program loads. Whoever loads it runs its constructor, which leaves a marker file there.
#include <cstdio>

namespace {

// GCC and Clang: run when the library is loaded, before any of its functions is called.
__attribute__((constructor)) void Announce() {
    if (std::FILE* marker = std::fopen("planted-library-ran", "a")) {
        std::fputs(PLANTED_NAME "\n", marker);
        std::fclose(marker);
    }
}

}  // namespace
