// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/bench_stats.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string_view>
#include <utility>

namespace bench {
namespace {

// The value below which `share` of the sorted values lie (nearest rank).
[[nodiscard]] double Quantile(const std::vector<double>& sorted, double share) {
    // For 10 sorted values, a share of 0.90 gives rank 9, the ninth value; 0.99 gives 9.9, rounded
    // up to rank 10, the largest.
    const auto rank =
        static_cast<std::size_t>(std::ceil(share * static_cast<double>(sorted.size())));
    // Ranks count from 1, indexes from 0. The list must not be empty, or the clamp's bounds would
    // cross; Summarize returns before that.
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

std::string TargetText(const Target& target) {
    std::ostringstream text;
    text << (target.statistic == Statistic::kMedian ? "median" : "p99") << " <= " << std::fixed
         << std::setprecision(2) << target.atMost;
    return text.str();
}

// The row's target in words and whether it is met; a target decides by its own statistic.
std::pair<std::string, std::string> TargetColumns(const Row& row) {
    // A target given as text has nothing to compare, so its "met" column stays blank.
    if (const auto* words = std::get_if<std::string>(&row.target)) {
        return {words->empty() ? "(baseline)" : *words, ""};
    }
    const Target& target = std::get<Target>(row.target);
    const double figure =
        target.statistic == Statistic::kMedian ? row.figures.median : row.figures.p99;
    // Compares the unrounded figure: 1.0004 against 1.00 prints as 1.000 and is still "not met".
    return {TargetText(target), figure <= target.atMost ? "met" : "not met"};
}

}  // namespace

// Takes its own copy, since it sorts the values. An empty list gives 0 runs and leaves the other
// figures at their defaults.
Summary Summarize(std::vector<double> values) {
    Summary summary;
    summary.runs = values.size();
    if (values.empty()) {
        return summary;
    }
    // The median, the extremes and Quantile all pick by position, so the sort must come first.
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    // An even count averages the two middle values: 1, 2, 3, 10 gives 2.5.
    summary.median =
        values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    summary.min = values.front();
    summary.p90 = Quantile(values, 0.90);
    summary.p99 = Quantile(values, 0.99);
    summary.max = values.back();
    return summary;
}

void PrintTable(const std::string& title, const std::string& unit, const std::vector<Row>& rows) {
    // A paragraph, then the table: Markdown as it stands.
    std::cout << '\n' << title << " (" << unit << ")\n\n";
    std::cout << std::left << "| " << std::setw(44) << "what" << std::right;
    for (const char* heading : {"runs", "median", "min", "p90", "p99", "max"}) {
        // The string_view makes this compare text, not pointers. A width holds for one item only,
        // while left and right stay in force.
        std::cout << " | " << std::setw(heading == std::string_view("runs") ? 5 : 9) << heading;
    }
    std::cout << " | " << std::left << std::setw(18) << "target"
              << " | " << std::setw(7) << "met"
              << " |\n";
    // Each run of dashes is its column's width plus the two spaces around it: 44 + 2, 5 + 2, then
    // 9 + 2 for the five figures.
    std::cout << '|' << std::string(46, '-') << '|' << std::string(7, '-');
    for (int column = 0; column < 5; ++column) {
        std::cout << '|' << std::string(11, '-');
    }
    std::cout << '|' << std::string(20, '-') << '|' << std::string(9, '-') << "|\n";
    for (const Row& row : rows) {
        const Summary& f = row.figures;
        std::cout << std::left << "| " << std::setw(44) << row.what << std::right << " | "
                  << std::setw(5) << f.runs << std::fixed << std::setprecision(3);
        for (const double value : {f.median, f.min, f.p90, f.p99, f.max}) {
            std::cout << " | " << std::setw(9) << value;
        }
        const auto [target, met] = TargetColumns(row);
        std::cout << " | " << std::left << std::setw(18) << target << " | " << std::setw(7) << met
                  << " |\n";
    }
    std::cout.flush();
}

double WallSeconds() {
    // The steady clock's starting point is arbitrary, so only the difference between two calls
    // means anything.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double ProcessCpuSeconds() {
    // Counts CPU time of all the process's threads; time spent asleep or blocked adds nothing.
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace bench
