// SPDX-License-Identifier: GPL-3.0-or-later
// The report for scripts: one JSON document with a `drives` array, as docs/report.md and
// docs/report.schema.json describe it. An absent value is null.
#pragma once

#include <string>
#include <vector>

#include "report/report_model.h"

namespace report {

// Indented, ending in a newline; text that is not UTF-8 shows U+FFFD where it breaks.
[[nodiscard]] std::string WriteJson(const std::vector<DriveReport>& drives);

}  // namespace report
