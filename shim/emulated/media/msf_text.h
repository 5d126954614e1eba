// SPDX-License-Identifier: GPL-3.0-or-later
// Disc addresses as bus files and CUE sheets write them, "MM:SS:FF", in the wire layer's M:S:F.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "wire/msf.h"

namespace shim {

using mmc::kFramesPerMinute;
using mmc::kFramesPerSecond;
using mmc::kLeadInFrames;
using mmc::kMaxFrames;
using mmc::Msf;

// "MM:SS:FF" with seconds below 60 and frames below 75; minutes up to 99.
[[nodiscard]] std::optional<Msf> ParseMsf(std::string_view text);

}  // namespace shim
