// SPDX-License-Identifier: GPL-3.0-or-later
// The exit statuses the report shares with the headless runner.
#pragma once

namespace report {

inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitNoLayer = 3;
inline constexpr int kExitNoDrive = 4;
inline constexpr int kExitReadFailed = 5;

}  // namespace report
