// SPDX-License-Identifier: GPL-3.0-or-later
#include "aspi/cdrom_addresses.h"

#include <cstdint>
#include <string>

#include "wire/srb.h"

namespace aspi {
namespace {

// SRB_Index is one byte.
constexpr int kMaxCdRoms = UINT8_MAX + 1;

std::string KernelAddress(const SRB_CdRomAddress& block) {
    return std::to_string(block.SRB_KernelHost.Get()) + ":" +
           std::to_string(block.SRB_KernelChannel.Get()) + ":" +
           std::to_string(block.SRB_KernelTarget.Get()) + ":" +
           std::to_string(block.SRB_KernelLun.Get());
}

// The layer's answer for its CD-ROM device number `index`, or nothing past the last.
std::optional<SRB_CdRomAddress> AddressBlock(Layer& layer, int index) {
    SRB_CdRomAddress block{};
    block.SRB_Cmd = SC_GET_CDROM_ADDRESS;
    block.SRB_Index = static_cast<std::uint8_t>(index);
    layer.SendASPI32CommandEx(&block);
    if (LoadStatus(block) != SS_COMP) {
        return std::nullopt;
    }
    return block;
}

}  // namespace

void TraceCdRomAddresses(Layer& layer, DeviceLocation chosen, DebugTrace& trace) {
    std::string chosenAddress;
    std::string others;
    for (int index = 0; index < kMaxCdRoms; ++index) {
        const std::optional<SRB_CdRomAddress> answer = AddressBlock(layer, index);
        if (!answer) {
            break;
        }
        const SRB_CdRomAddress& block = *answer;
        const bool known = block.SRB_HasKernelAddress == 1;
        if (block.SRB_HaId == chosen.adapter && block.SRB_Target == chosen.target) {
            if (known) {
                chosenAddress = KernelAddress(block);
            }
            continue;
        }
        others += others.empty() ? "" : ", ";
        others +=
            "HA:" + std::to_string(block.SRB_HaId) + " ID:" + std::to_string(block.SRB_Target);
        if (known) {
            others += " (" + KernelAddress(block) + ")";
        }
    }
    if (!chosenAddress.empty()) {
        trace.Line("Kernel address " + chosenAddress + " (host:channel:target:LUN)");
    }
    if (!others.empty()) {
        trace.Line("Other CD-ROM drives: " + others);
    }
}

std::optional<std::string> KernelAddressOf(Layer& layer, DeviceLocation location) {
    for (int index = 0; index < kMaxCdRoms; ++index) {
        const std::optional<SRB_CdRomAddress> block = AddressBlock(layer, index);
        if (!block) {
            break;
        }
        if (block->SRB_HaId == location.adapter && block->SRB_Target == location.target) {
            return block->SRB_HasKernelAddress == 1 ? std::optional(KernelAddress(*block))
                                                    : std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace aspi
