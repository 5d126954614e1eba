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

// One line a drive: "Drive 0:3:0  kernel 2:0:3:0  nodes /dev/sr0 /dev/sg3  QEMU / QEMU CD-ROM /
// 2.5+  disc in", "emulated" in place of the kernel address and nodes on the emulated bus, and
// the failures after it.
[[nodiscard]] std::string WriteListText(const std::vector<ListedDrive>& drives);

}  // namespace report
