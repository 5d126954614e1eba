#include "bench/bench_stats.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace bench {
namespace {

// The value below which `share` of the sorted values lie (nearest rank).
[[nodiscard]] double Quantile(const std::vector<double>& sorted, double share) {
    const auto rank =
        static_cast<std::size_t>(std::ceil(share * static_cast<double>(sorted.size())));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

}  // namespace

Summary Summarize(std::vector<double> values) {
    Summary summary;
    summary.runs = values.size();
    if (values.empty()) {
        return summary;
    }
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    summary.median =
        values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    summary.min = values.front();
    summary.p90 = Quantile(values, 0.90);
    summary.p99 = Quantile(values, 0.99);
    summary.max = values.back();
    return summary;
}

void PrintTable(const std::string& title, const std::string& unit, const std::vector<Row>& rows) {
    std::printf("\n%s (%s)\n", title.c_str(), unit.c_str());
    std::printf("| %-44s | %5s | %9s | %9s | %9s | %9s | %9s | %-14s |\n", "what", "runs", "median",
                "min", "p90", "p99", "max", "target");
    std::printf(
        "|%s|%s|%s|%s|%s|%s|%s|%s|\n", std::string(46, '-').c_str(), std::string(7, '-').c_str(),
        std::string(11, '-').c_str(), std::string(11, '-').c_str(), std::string(11, '-').c_str(),
        std::string(11, '-').c_str(), std::string(11, '-').c_str(), std::string(16, '-').c_str());
    for (const Row& row : rows) {
        const Summary& f = row.figures;
        std::printf("| %-44s | %5zu | %9.3f | %9.3f | %9.3f | %9.3f | %9.3f | %-14s |\n",
                    row.what.c_str(), f.runs, f.median, f.min, f.p90, f.p99, f.max,
                    row.target.empty() ? "(baseline)" : row.target.c_str());
    }
    std::fflush(stdout);
}

double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace bench
