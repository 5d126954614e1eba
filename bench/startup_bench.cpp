// Start-up to the first painted frame, and the peak resident set up to it, of the program beside
// a minimal Qt Widgets program with one empty window (targets: within 1.2 times its time and
// within 4 MiB of its peak). Each is started as a new process, in turn A B A B, offscreen; the
// preloaded probe notes the first frame and ends it.
//   startup_bench PROGRAM MINIMAL_PROGRAM PROBE_LIBRARY
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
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
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    long long framed = 0;
    if (!(std::ifstream(frameFile) >> framed)) {
        return std::nullopt;
    }
    return Start{static_cast<double>(framed - started) / 1e6,
                 static_cast<double>(usage.ru_maxrss) / 1024.0};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: startup_bench PROGRAM MINIMAL_PROGRAM PROBE_LIBRARY\n";
        return 2;
    }
    const std::string programs[2] = {argv[1], argv[2]};
    const std::string probe = std::filesystem::absolute(argv[3]).string();
    const std::string frameFile = (std::filesystem::temp_directory_path() /
                                   ("tocinfo-first-frame-" + std::to_string(getpid())))
                                      .string();
    std::vector<double> ms[2];
    std::vector<double> mib[2];
    std::vector<double> timeRatio;
    std::vector<double> peakDifference;
    for (int run = 0; run < kWarmUpRuns + kRuns; ++run) {
        Start starts[2]{};
        for (int which = 0; which < 2; ++which) {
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
        for (int which = 0; which < 2; ++which) {
            ms[which].push_back(starts[which].firstFrameMs);
            mib[which].push_back(starts[which].peakMiB);
        }
        timeRatio.push_back(starts[0].firstFrameMs / starts[1].firstFrameMs);
        peakDifference.push_back(starts[0].peakMiB - starts[1].peakMiB);
    }
    std::filesystem::remove(frameFile);

    bench::PrintTable(
        "Start-up to the first painted frame", "ms",
        {{"the program (tocinfo)", bench::Summarize(ms[0]), "<= 1.2 x minimal"},
         {"minimal Qt Widgets window", bench::Summarize(ms[1]), ""},
         {"ratio program / minimal, pair by pair", bench::Summarize(timeRatio), "median <= 1.2"}});
    bench::PrintTable("Peak resident set up to the first frame", "MiB",
                      {{"the program (tocinfo)", bench::Summarize(mib[0]), "<= minimal + 4"},
                       {"minimal Qt Widgets window", bench::Summarize(mib[1]), ""},
                       {"difference program - minimal, pair by pair",
                        bench::Summarize(peakDifference), "median <= 4"}});
    return 0;
}
