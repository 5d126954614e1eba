// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up to the first painted frame, and the peak resident set at it, of the program beside two
// yardsticks: a plain Qt Widgets program that creates the same widgets at the same places with
// the same fonts (targets: at most 1.00 times its time, at most 0.10 MiB over its peak), and a
// minimal one with an empty window. Each is started as a new process, in turns whose order
// rotates from round to round (A B C, B C A, C A B),
// offscreen and, when DISPLAY names an X server, on it through the xcb plug-in, the two
// platforms taking turns too; the preloaded probe notes the time and the peak at the first frame
// and ends the process.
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
constexpr int kPrograms = 3;  // the program, the same widgets, the empty window

struct Start {
    double firstFrameMs;
    double peakMiB;
};

[[nodiscard]] long long MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

[[nodiscard]] std::optional<Start> StartOnce(const std::string& program,
                                             const std::string& platform, const std::string& probe,
                                             const std::string& frameFile) {
    std::filesystem::remove(frameFile);
    std::vector<std::string> settings = {"QT_QPA_PLATFORM=" + platform, "LD_PRELOAD=" + probe,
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

struct Figures {
    std::vector<double> ms[kPrograms];
    std::vector<double> mib[kPrograms];
    std::vector<double> timeRatio[kPrograms];
    std::vector<double> peakDifference[kPrograms];
};

void PrintFigures(const std::string& platform, const Figures& f) {
    bench::PrintTable(
        "Start-up to the first painted frame, " + platform, "ms",
        {{"the program (tocinfo)", bench::Summarize(f.ms[0]), "see the ratio"},
         {"plain Qt program, the same widgets", bench::Summarize(f.ms[1]), ""},
         {"minimal Qt Widgets window, empty", bench::Summarize(f.ms[2]), ""},
         {"ratio program / same widgets, pair by pair", bench::Summarize(f.timeRatio[1]),
          bench::MedianAtMost(1.00)},
         {"ratio program / empty window, pair by pair", bench::Summarize(f.timeRatio[2]), "none"}});
    bench::PrintTable(
        "Peak resident set at the first frame, " + platform, "MiB",
        {{"the program (tocinfo)", bench::Summarize(f.mib[0]), "see the difference"},
         {"plain Qt program, the same widgets", bench::Summarize(f.mib[1]), ""},
         {"minimal Qt Widgets window, empty", bench::Summarize(f.mib[2]), ""},
         {"difference program - same widgets", bench::Summarize(f.peakDifference[1]),
          bench::MedianAtMost(0.10)},
         {"difference program - empty window", bench::Summarize(f.peakDifference[2]), "none"}});
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: startup_bench PROGRAM SAME_WIDGETS_PROGRAM MINIMAL_PROGRAM "
                     "PROBE_LIBRARY\n";
        return 2;
    }
    const std::string programs[kPrograms] = {argv[1], argv[2], argv[3]};
    const std::string probe = std::filesystem::absolute(argv[4]).string();
    const std::string frameFile = (std::filesystem::temp_directory_path() /
                                   ("tocinfo-first-frame-" + std::to_string(getpid())))
                                      .string();
    std::vector<std::string> platforms = {"offscreen"};
    const char* display = std::getenv("DISPLAY");
    if (display != nullptr && *display != '\0') {
        platforms.emplace_back("xcb");
    } else {
        std::cerr << "startup_bench: no DISPLAY, so offscreen only\n";
    }
    std::vector<Figures> figures(platforms.size());
    for (int run = 0; run < kWarmUpRuns + kRuns; ++run) {
        for (std::size_t platform = 0; platform < platforms.size(); ++platform) {
            Start starts[kPrograms]{};
            // Each round starts with another program, so that none always comes first after
            // the one before it (whose exit the X server may still be cleaning up).
            for (int turn = 0; turn < kPrograms; ++turn) {
                const int which = (run + turn) % kPrograms;
                const std::optional<Start> start =
                    StartOnce(programs[which], platforms[platform], probe, frameFile);
                if (!start) {
                    std::cerr << "startup_bench: " << programs[which]
                              << " did not start and paint (" << platforms[platform] << ")\n";
                    return 1;
                }
                starts[which] = *start;
            }
            if (run < kWarmUpRuns) {
                continue;
            }
            Figures& f = figures[platform];
            for (int which = 0; which < kPrograms; ++which) {
                f.ms[which].push_back(starts[which].firstFrameMs);
                f.mib[which].push_back(starts[which].peakMiB);
                f.timeRatio[which].push_back(starts[0].firstFrameMs / starts[which].firstFrameMs);
                f.peakDifference[which].push_back(starts[0].peakMiB - starts[which].peakMiB);
            }
        }
    }
    std::filesystem::remove(frameFile);
    for (std::size_t platform = 0; platform < platforms.size(); ++platform) {
        PrintFigures(platforms[platform], figures[platform]);
    }
    return 0;
}
