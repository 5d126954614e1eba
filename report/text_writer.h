// SPDX-License-Identifier: GPL-3.0-or-later
// The report for people: per drive the sections drive, media, disc, tracks, CD-TEXT and
// failures. A value the drive did not give reads "unknown".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "report/report_model.h"

namespace report {

// "mm:ss:ff" of a frame count.
[[nodiscard]] std::string Msf(std::uint32_t frames);

[[nodiscard]] std::string WriteText(const std::vector<DriveReport>& drives);

}  // namespace report
