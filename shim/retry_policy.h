// SPDX-License-Identifier: GPL-3.0-or-later
// When the layer sends a command to the device again, as the kernel's own CD-ROM driver does
// for its commands: a unit attention (a disc was put in, the drive was reset) is reported once
// to the first command after it, and a drive that is becoming ready answers within seconds.
#pragma once

#include <optional>

#include "shim/backend.h"
#include "shim/clock.h"

namespace shim {

// At most this many attempts of one command end in UNIT ATTENTION.
inline constexpr int kMaxUnitAttentionAttempts = 3;
// A drive that is becoming ready is asked again this often while the budget lasts, and once
// more when it runs out: well below the program's 10-second wait for the TOC.
inline constexpr Milliseconds kBecomingReadyInterval{250};
inline constexpr Milliseconds kBecomingReadyBudget{8000};

// Whether the device answered CHECK CONDITION with sense key UNIT ATTENTION.
[[nodiscard]] bool IsUnitAttention(const ScsiResult& result);

// The wait before the next attempt, or none when `result` is the command's last. Reads
// fixed-format sense, which both backends deliver. `unitAttentions` counts the attempts so far
// that ended in UNIT ATTENTION, this one included; `sinceFirst` is the time from the first
// attempt to now.
[[nodiscard]] std::optional<Milliseconds> RetryDelay(const ScsiResult& result, int unitAttentions,
                                                     Milliseconds sinceFirst);

}  // namespace shim
