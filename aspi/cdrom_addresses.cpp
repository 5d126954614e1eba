// SPDX-License-Identifier: GPL-3.0-or-later
#include "aspi/cdrom_addresses.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "wire/srb.h"

namespace aspi {
namespace {

// SRB_Index is one byte.
constexpr int kMaxCdRoms = UINT8_MAX + 1;

// Whether an answer needs the node's group, which the layer must look up.
enum class Group { kWanted, kUnwanted };

// The answer for CD-ROM device number `index`, none past the last or from a layer that does not
// know the command.
std::optional<SRB_CdRomAddress> AskCdRom(Layer& layer, int index, Group group) {
    SRB_CdRomAddress block{};
    block.SRB_Cmd = SC_GET_CDROM_ADDRESS;
    block.SRB_Flags = group == Group::kWanted ? 0 : SRB_NO_NODE_GROUP;
    block.SRB_Index = static_cast<std::uint8_t>(index);
    layer.SendASPI32CommandEx(&block);
    if (LoadStatus(block) != SS_COMP) {
        return std::nullopt;
    }
    return block;
}

// A name field up to its NUL; a field without one is unreadable and names nothing.
template <std::size_t Capacity>
std::string NameOf(const std::array<char, Capacity>& field) {
    const auto end = std::find(field.begin(), field.end(), '\0');
    return end == field.end() ? std::string() : std::string(field.begin(), end);
}

std::string KernelAddress(const SRB_CdRomAddress& block) {
    return std::to_string(block.SRB_KernelHost.Get()) + ":" +
           std::to_string(block.SRB_KernelChannel.Get()) + ":" +
           std::to_string(block.SRB_KernelTarget.Get()) + ":" +
           std::to_string(block.SRB_KernelLun.Get());
}

// The layer's answer for the CD-ROM device at `location`, none when it names no such device.
std::optional<SRB_CdRomAddress> FindCdRom(Layer& layer, DeviceLocation location, Group group) {
    for (int index = 0; index < kMaxCdRoms; ++index) {
        const std::optional<SRB_CdRomAddress> answer = AskCdRom(layer, index, group);
        if (!answer) {
            break;
        }
        if (answer->SRB_HaId == location.adapter && answer->SRB_Target == location.target) {
            return answer;
        }
    }
    return std::nullopt;
}

}  // namespace

void TraceCdRomAddresses(Layer& layer, DeviceLocation chosen, DebugTrace& trace) {
    std::string chosenAddress;
    std::string others;
    for (int index = 0; index < kMaxCdRoms; ++index) {
        const std::optional<SRB_CdRomAddress> answer = AskCdRom(layer, index, Group::kUnwanted);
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

std::optional<DeviceNode> CdRomNode(Layer& layer, DeviceLocation location) {
    const std::optional<SRB_CdRomAddress> answer = FindCdRom(layer, location, Group::kWanted);
    if (!answer) {
        return std::nullopt;
    }
    DeviceNode node{NameOf(answer->SRB_DeviceNode), NameOf(answer->SRB_NodeGroup)};
    if (node.path.empty()) {
        return std::nullopt;
    }
    return node;
}

std::vector<std::optional<std::string>> KernelAddressesOf(
    Layer& layer, std::span<const DeviceLocation> locations) {
    std::map<std::pair<int, int>, std::string> known;
    for (int index = 0; index < kMaxCdRoms; ++index) {
        const std::optional<SRB_CdRomAddress> answer = AskCdRom(layer, index, Group::kUnwanted);
        if (!answer) {
            break;
        }
        if (answer->SRB_HasKernelAddress == 1) {
            known.try_emplace({answer->SRB_HaId, answer->SRB_Target}, KernelAddress(*answer));
        }
    }
    std::vector<std::optional<std::string>> addresses;
    addresses.reserve(locations.size());
    for (const DeviceLocation& location : locations) {
        const auto found = known.find({location.adapter, location.target});
        addresses.push_back(found == known.end() ? std::nullopt
                                                 : std::optional<std::string>(found->second));
    }
    return addresses;
}

}  // namespace aspi
