// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/standard_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

namespace platform {

void HoldClosedStandardDescriptors() {
    for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) {
            continue;
        }
        const int placeholder = open("/dev/null", O_RDONLY);
        if (placeholder >= 0 && placeholder != descriptor) {
            static_cast<void>(dup2(placeholder, descriptor));
            close(placeholder);
        }
    }
}

bool WriteStandardOutput(std::string_view program, std::string_view text) {
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
        std::fflush(stdout) == 0) {
        return true;
    }
    const int reason = errno;
    // Through the C library's stream, not a C++ one: a program that sets up no C++ streams
    // (their locales cost a short run more than its work) must not get them for this line.
    const std::string line =
        std::string(program) + ": cannot write to standard output: " +
        (reason != 0 ? std::error_code(reason, std::generic_category()).message() : "short write") +
        "\n";
    WriteStandardError(line);
    return false;
}

void WriteStandardError(std::string_view text) {
    static_cast<void>(std::fwrite(text.data(), 1, text.size(), stderr) == text.size() &&
                      std::fflush(stderr) == 0);
}

}  // namespace platform
