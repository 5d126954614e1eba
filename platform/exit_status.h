// SPDX-License-Identifier: GPL-3.0-or-later
// The exit statuses of the programs, one number for one end in the window, the headless runner
// and the report alike, so that a script tells success from each kind of failure. The runner
// prints its boxes whatever the status.
#pragma once

namespace platform {

inline constexpr int kExitRead = 0;        // every read succeeded
inline constexpr int kExitFault = 1;       // the program itself failed (its output not written)
inline constexpr int kExitUsage = 2;       // a wrong option or value
inline constexpr int kExitNoLayer = 3;     // no ASPI layer
inline constexpr int kExitNoCdRom = 4;     // no adapters, or no CD-ROM device on them
inline constexpr int kExitReadFailed = 5;  // one or more reads failed

}  // namespace platform
