// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up to the first painted frame, and the peak resident set at it, of the program beside two
// yardsticks: a plain Qt Widgets program that creates the same widgets at the same places with
// the same fonts (targets: at most 0.92 times its time, at most 0.25 MiB over its peak), and a
// minimal one with an empty window. Each is started as a new process, in turn A B C A B C,
// offscreen; the preloaded probe notes the time and the peak at the first frame and ends it.
//   startup_bench PROGRAM SAME_WIDGETS_PROGRAM MINIMAL_PROGRAM PROBE_LIBRARY
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_stats.h"

extern char** environ;

namespace {

constexpr int kWarmUpRuns = 2;
constexpr int kRuns = 15;

struct Start {
    double firstFrameMs;
    double peakMiB;
};

[[nodiscard]] long long MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

[[nodiscard]] std::optional<Start> StartOnce(const std::string& program, const std::string& probe,
                                             const std::string& frameFile) {
    std::filesystem::remove(frameFile);
    std::vector<std::string> settings = {"QT_QPA_PLATFORM=offscreen", "LD_PRELOAD=" + probe,
                                         "TOCINFO_FIRST_FRAME_FILE=" + frameFile};
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string setting = *variable;
        if (setting.rfind("QT_QPA_PLATFORM=", 0) != 0 && setting.rfind("LD_PRELOAD=", 0) != 0) {
            settings.push_back(setting);
        }
    }
    std::vector<char*> envp;
    envp.reserve(settings.size() + 1);
    for (std::string& setting : settings) {
        envp.push_back(setting.data());
    }
    envp.push_back(nullptr);
    std::string name = program;
    char* argv[] = {name.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const long long started = MonotonicNs();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return std::nullopt;
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    long long framed = 0;
    long peakKiB = 0;
    std::ifstream reported(frameFile);
    if (!(reported >> framed >> peakKiB) || peakKiB <= 0) {
        return std::nullopt;
    }
    return Start{static_cast<double>(framed - started) / 1e6,
                 static_cast<double>(peakKiB) / 1024.0};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: startup_bench PROGRAM SAME_WIDGETS_PROGRAM MINIMAL_PROGRAM "
                     "PROBE_LIBRARY\n";
        return 2;
    }
    constexpr int kPrograms = 3;  // the program, the same widgets, the empty window
    const std::string programs[kPrograms] = {argv[1], argv[2], argv[3]};
    const std::string probe = std::filesystem::absolute(argv[4]).string();
    const std::string frameFile = (std::filesystem::temp_directory_path() /
                                   ("tocinfo-first-frame-" + std::to_string(getpid())))
                                      .string();
    std::vector<double> ms[kPrograms];
    std::vector<double> mib[kPrograms];
    std::vector<double> timeRatio[kPrograms];
    std::vector<double> peakDifference[kPrograms];
    for (int run = 0; run < kWarmUpRuns + kRuns; ++run) {
        Start starts[kPrograms]{};
        for (int which = 0; which < kPrograms; ++which) {
            const std::optional<Start> start = StartOnce(programs[which], probe, frameFile);
            if (!start) {
                std::cerr << "startup_bench: " << programs[which] << " did not start and paint\n";
                return 1;
            }
            starts[which] = *start;
        }
        if (run < kWarmUpRuns) {
            continue;
        }
        for (int which = 0; which < kPrograms; ++which) {
            ms[which].push_back(starts[which].firstFrameMs);
            mib[which].push_back(starts[which].peakMiB);
            timeRatio[which].push_back(starts[0].firstFrameMs / starts[which].firstFrameMs);
            peakDifference[which].push_back(starts[0].peakMiB - starts[which].peakMiB);
        }
    }
    std::filesystem::remove(frameFile);

    bench::PrintTable(
        "Start-up to the first painted frame", "ms",
        {{"the program (tocinfo)", bench::Summarize(ms[0]), "see the ratio"},
         {"plain Qt program, the same widgets", bench::Summarize(ms[1]), ""},
         {"minimal Qt Widgets window, empty", bench::Summarize(ms[2]), ""},
         {"ratio program / same widgets, pair by pair", bench::Summarize(timeRatio[1]),
          "median <= 0.92"},
         {"ratio program / empty window, pair by pair", bench::Summarize(timeRatio[2]), "none"}});
    bench::PrintTable(
        "Peak resident set at the first frame", "MiB",
        {{"the program (tocinfo)", bench::Summarize(mib[0]), "see the difference"},
         {"plain Qt program, the same widgets", bench::Summarize(mib[1]), ""},
         {"minimal Qt Widgets window, empty", bench::Summarize(mib[2]), ""},
         {"difference program - same widgets", bench::Summarize(peakDifference[1]),
          "median <= 0.25"},
         {"difference program - empty window", bench::Summarize(peakDifference[2]), "none"}});
    return 0;
}
