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

// The answer for CD-ROM device number `index`, none past the last or from a layer that does not
// know the command. `flags` asks for the node's group (0), which the layer must look up, or not,
// and for which of the drive's nodes.
std::optional<SRB_CdRomAddress> AskCdRom(Layer& layer, int index, std::uint8_t flags) {
    // A fresh zeroed block for each question, so that no name or address from an earlier answer
    // can be taken for this one's.
    SRB_CdRomAddress block{};
    block.SRB_Cmd = SC_GET_CDROM_ADDRESS;
    block.SRB_Flags = flags;
    block.SRB_Index = static_cast<std::uint8_t>(index);
    layer.SendASPI32CommandEx(&block);
    // Any status but SS_COMP counts as no answer, which the loops below take as the end of the
    // list.
    if (LoadStatus(block) != SS_COMP) {
        return std::nullopt;
    }
    return block;
}

// A name field up to its NUL; a field without one is unreadable and names nothing.
template <std::size_t Capacity>
std::string NameOf(const std::array<char, Capacity>& field) {
    // Without a NUL the search reaches the end of the field, and the empty string tells callers
    // that there is no name.
    const auto end = std::find(field.begin(), field.end(), '\0');
    return end == field.end() ? std::string() : std::string(field.begin(), end);
}

// Joins the four numbers in the order host, channel, target, LUN: host 2, channel 0, target 1, LUN
// 0 gives "2:0:1:0".
std::string KernelAddress(const SRB_CdRomAddress& block) {
    return std::to_string(block.SRB_KernelHost.Get()) + ":" +
           std::to_string(block.SRB_KernelChannel.Get()) + ":" +
           std::to_string(block.SRB_KernelTarget.Get()) + ":" +
           std::to_string(block.SRB_KernelLun.Get());
}

// The layer's answer for the CD-ROM device at `location`, none when it names no such device.
std::optional<SRB_CdRomAddress> FindCdRom(Layer& layer, DeviceLocation location,
                                          std::uint8_t flags) {
    // The index is an int because a one-byte counter would wrap from 255 to 0 and never reach the
    // limit of 256. The first number without an answer ends the search, so drives are expected to
    // be numbered without gaps.
    for (int index = 0; index < kMaxCdRoms; ++index) {
        const std::optional<SRB_CdRomAddress> answer = AskCdRom(layer, index, flags);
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

// Goes through the drives once and gathers two texts, written only after the loop, so the chosen
// drive's line comes first wherever it stands in the list. A text that stayed empty writes no
// line.
void TraceCdRomAddresses(Layer& layer, DeviceLocation chosen, DebugTrace& trace) {
    std::string chosenAddress;
    std::string others;
    for (int index = 0; index < kMaxCdRoms; ++index) {
        const std::optional<SRB_CdRomAddress> answer = AskCdRom(layer, index, SRB_NO_NODE_GROUP);
        if (!answer) {
            break;
        }
        const SRB_CdRomAddress& block = *answer;
        const bool known = block.SRB_HasKernelAddress == 1;
        if (block.SRB_HaId == chosen.adapter && block.SRB_Target == chosen.target) {
            if (known) {
                chosenAddress = KernelAddress(block);
            }
            // The chosen drive is left out of the others even when its kernel address is not
            // known.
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
    // Flags of 0 leave out SRB_NO_NODE_GROUP, so the layer also looks up the group that the result
    // carries.
    const std::optional<SRB_CdRomAddress> answer = FindCdRom(layer, location, 0);
    if (!answer) {
        return std::nullopt;
    }
    DeviceNode node{NameOf(answer->SRB_DeviceNode), NameOf(answer->SRB_NodeGroup)};
    // A node without a path is no node at all, while an empty group is passed on to the caller.
    if (node.path.empty()) {
        return std::nullopt;
    }
    return node;
}

std::vector<CdRomNames> ListCdRoms(Layer& layer) {
    std::vector<CdRomNames> listed;
    for (int index = 0; index < kMaxCdRoms; ++index) {
        // The generic question decides whether the drive exists and supplies its address. The
        // block question for the same index only adds a name: if it fails, blockNode stays as it
        // was and the drive is still listed.
        const std::optional<SRB_CdRomAddress> generic =
            AskCdRom(layer, index, SRB_NO_NODE_GROUP | SRB_GENERIC_NODE);
        if (!generic) {
            break;
        }
        CdRomNames names{{generic->SRB_HaId, generic->SRB_Target, 0}};
        if (generic->SRB_HasKernelAddress == 1) {
            names.kernelAddress = KernelAddress(*generic);
        }
        names.genericNode = NameOf(generic->SRB_DeviceNode);
        if (const auto block = AskCdRom(layer, index, SRB_NO_NODE_GROUP | SRB_BLOCK_NODE)) {
            names.blockNode = NameOf(block->SRB_DeviceNode);
        }
        listed.push_back(std::move(names));
    }
    return listed;
}

// Gives one entry for each location, in the order asked, so callers can pair the two by position.
// The map holds pointers into `listed`, which has to stay unchanged only during the call.
std::vector<CdRomNames> NamesOf(std::span<const CdRomNames> listed,
                                std::span<const DeviceLocation> locations) {
    std::map<std::pair<int, int>, const CdRomNames*> byAddress;
    for (const CdRomNames& names : listed) {
        // When two entries share an adapter and target, try_emplace keeps the first.
        byAddress.try_emplace({names.location.adapter, names.location.target}, &names);
    }
    std::vector<CdRomNames> found;
    found.reserve(locations.size());
    for (const DeviceLocation& location : locations) {
        const auto entry = byAddress.find({location.adapter, location.target});
        // A location that was not listed still gets an entry, holding the location without names
        // from the list.
        found.push_back(entry == byAddress.end() ? CdRomNames{location} : *entry->second);
        // The lookup compares adapter and target only, so the caller's whole location replaces the
        // listed one.
        found.back().location = location;
    }
    return found;
}

}  // namespace aspi
