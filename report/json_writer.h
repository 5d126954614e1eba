// SPDX-License-Identifier: GPL-3.0-or-later
// The report for scripts: one JSON document with a `drives` array and an `errors` array, as
// docs/report.md and docs/report.schema.json describe it. An absent value is null.
#pragma once

#include <string>
#include <vector>

#include "report/report_model.h"

namespace report {

// Indented, ending in a newline; text that is not UTF-8 shows U+FFFD where it breaks.
// `problems` are why nothing could be reported (no layer, no drive), in the top-level `errors`.
[[nodiscard]] std::string WriteJson(const std::vector<DriveReport>& drives,
                                    const std::vector<std::string>& problems = {});

// The list of drives: the same document, each drive with its names, identity and `discIn`.
[[nodiscard]] std::string WriteListJson(const std::vector<ListedDrive>& drives,
                                        const std::vector<std::string>& problems = {});

}  // namespace report
