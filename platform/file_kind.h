// SPDX-License-Identifier: GPL-3.0-or-later
// What a file of a given mode is, in words, for a message that says why a path is not what was
// asked for.
#pragma once

#include <sys/stat.h>

#include <string_view>

namespace platform {

// "a regular file", "a directory", "a symbolic link", "a FIFO", "a socket", "a character
// device", "a block device" or "a file of another kind".
[[nodiscard]] constexpr std::string_view FileKind(mode_t mode) {
    if (S_ISREG(mode)) {
        return "a regular file";
    }
    if (S_ISDIR(mode)) {
        return "a directory";
    }
    if (S_ISLNK(mode)) {
        return "a symbolic link";
    }
    if (S_ISFIFO(mode)) {
        return "a FIFO";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    if (S_ISCHR(mode)) {
        return "a character device";
    }
    return S_ISBLK(mode) ? "a block device" : "a file of another kind";
}

}  // namespace platform
