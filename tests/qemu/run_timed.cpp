// SPDX-License-Identifier: GPL-3.0-or-later
// Times whole runs of two commands inside the VM, interleaved, and prints each one's median,
// minimum and maximum in milliseconds, one line each: "<label> median MIN MAX". A command is
// its words split at spaces; its output goes to /dev/null. Any run that does not exit 0 or the
// allowed status fails the timing.
//   run_timed RUNS STATUS_A "COMMAND A" STATUS_B "COMMAND B"
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Words(const std::string& command) {
    std::istringstream stream(command);
    std::vector<std::string> words;
    for (std::string word; stream >> word;) {
        words.push_back(word);
    }
    return words;
}

// Milliseconds of one whole run, or a negative value when it did not end with `allowed`.
double TimedRun(const std::vector<std::string>& words, int allowed) {
    std::vector<char*> argv;
    for (const std::string& word : words) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) {
        return -1;
    }
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - start;
    const bool ok =
        WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == allowed);
    return ok ? elapsed.count() : -1;
}

void Print(const char* label, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    const std::size_t n = times.size();
    const double median = n % 2 == 1 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
    std::printf("%s %.2f %.2f %.2f\n", label, median, times.front(), times.back());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr,
                     "usage: run_timed RUNS STATUS_A \"COMMAND A\" STATUS_B \"COMMAND B\"\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const int allowedA = std::atoi(argv[2]);
    const int allowedB = std::atoi(argv[4]);
    const std::vector<std::string> a = Words(argv[3]);
    const std::vector<std::string> b = Words(argv[5]);
    if (runs < 1 || a.empty() || b.empty()) {
        std::fprintf(stderr, "run_timed: nothing to run\n");
        return 2;
    }
    std::vector<double> timesA;
    std::vector<double> timesB;
    for (int run = 0; run < runs; ++run) {
        timesA.push_back(TimedRun(a, allowedA));
        timesB.push_back(TimedRun(b, allowedB));
        if (timesA.back() < 0 || timesB.back() < 0) {
            std::fprintf(stderr, "run_timed: run %d failed\n", run + 1);
            return 1;
        }
    }
    Print("a", timesA);
    Print("b", timesB);
    return 0;
}
