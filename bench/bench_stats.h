// SPDX-License-Identifier: GPL-3.0-or-later
// Figures of repeated runs and the tables the benchmarks print: each figure's median and its
// spread, beside its baseline measured in the same run.
#pragma once

#include <cstddef>
#include <string>
#include <variant>
#include <vector>

namespace bench {

struct Summary {
    std::size_t runs = 0;
    double median = 0;
    double min = 0;
    double p90 = 0;
    double p99 = 0;
    double max = 0;
};

[[nodiscard]] Summary Summarize(std::vector<double> values);

// A bound that one statistic of a row's figures must stay at or under.
enum class Statistic { kMedian, kP99 };
struct Target {
    Statistic statistic;
    double atMost;
};

[[nodiscard]] constexpr Target MedianAtMost(double bound) {
    return {Statistic::kMedian, bound};
}
[[nodiscard]] constexpr Target P99AtMost(double bound) {
    return {Statistic::kP99, bound};
}

struct Row {
    std::string what;
    Summary figures;
    // A target, which the table says is met or not met; words for a row without one ("none",
    // "see the ratio"); empty for a baseline.
    std::variant<std::string, Target> target;
};

// A titled table in `unit`, one row per figure: runs, median, min, p90, p99, max, target, and
// whether the figure beside it meets the target.
void PrintTable(const std::string& title, const std::string& unit, const std::vector<Row>& rows);

// Seconds of a steady clock and of the process's processor time.
[[nodiscard]] double WallSeconds();
[[nodiscard]] double ProcessCpuSeconds();

}  // namespace bench
