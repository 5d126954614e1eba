// SPDX-License-Identifier: GPL-3.0-or-later
// What the handlers of the command table share in building their replies.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "shim/emulated/drive/command_table.h"
#include "shim/emulated/drive/sense.h"
#include "shim/emulated/media/msf_text.h"
#include "wire/mmc_session_layouts.h"

namespace shim::handlers {

template <typename Wire>
void Append(std::vector<std::uint8_t>& data, const Wire& wire) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&wire);
    data.insert(data.end(), bytes, bytes + sizeof(wire));
}

[[nodiscard]] inline CommandReply Refuse(SenseCode code) {
    return CommandReply{CheckCondition(code), {}};
}

// As READ TOC and READ SUB-CHANNEL give an address: 0, M, S, F, or a block address that counts
// from the end of the lead-in (and is negative before it).
[[nodiscard]] inline std::array<std::uint8_t, 4> AddressOf(Msf msf, bool inMsf) {
    if (inMsf) {
        return {0, msf.minute, msf.second, msf.frame};
    }
    const auto lba = static_cast<std::uint32_t>(static_cast<std::int32_t>(msf.Frames()) -
                                                static_cast<std::int32_t>(kLeadInFrames));
    return {static_cast<std::uint8_t>(lba >> 24), static_cast<std::uint8_t>(lba >> 16),
            static_cast<std::uint8_t>(lba >> 8), static_cast<std::uint8_t>(lba)};
}

// The ADR/control byte of a descriptor: ADR in the high nibble, the track's control low.
[[nodiscard]] constexpr std::uint8_t AdrControl(std::uint8_t adr, std::uint8_t control) {
    return static_cast<std::uint8_t>(adr << mmc::kAdrShift | (control & mmc::kControlMask));
}

}  // namespace shim::handlers
