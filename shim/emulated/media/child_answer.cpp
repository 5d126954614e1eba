// SPDX-License-Identifier: GPL-3.0-or-later
#include "shim/emulated/media/child_answer.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "platform/descriptor_write.h"

namespace shim {

// Runs `work` in a forked child and brings its answer back through a pipe. The parent reads to the
// end of the pipe before it waits, since a child with an answer larger than the pipe holds would
// otherwise block in its write and never exit. An answer counts only if it was read whole and the
// child exited with 0.
std::optional<std::string> AnswerOfChild(const std::function<std::string()>& work) {
    int ends[2] = {-1, -1};
    if (pipe2(ends, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        const std::string answer = work();
        const bool written = platform::WriteAll(ends[1], answer) == answer.size();
        // Nothing of the parent's (its buffered streams, its exit handlers, a leak check) is the
        // child's to run.
        _exit(written ? 0 : 1);
    }
    // The parent's own write end must be closed first, or read would never report the end of the
    // answer.
    close(ends[1]);
    std::string answer;
    bool readWhole = child > 0;
    char buffer[4096];
    while (readWhole) {
        const ssize_t got = read(ends[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            readWhole = false;
        }
        if (got <= 0) {
            break;
        }
        answer.append(buffer, static_cast<std::size_t>(got));
    }
    close(ends[0]);
    if (child < 0) {
        return std::nullopt;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return std::nullopt;
        }
    }
    if (!readWhole || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return answer;
}

}  // namespace shim
