// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/fake_layer.h"

#include <algorithm>
#include <cstring>

#include "wire/block_fields.h"

namespace testing_support {

// Answers the layer's calls from the public fields that a test fills in, and logs each call in
// `calls` before answering it. SendASPI32CommandEx picks the block type by SRB_Cmd, fills in the
// answer and stores the status before it returns. Execute blocks go to the test's `execute`
// instead, which may finish them with CompleteWith at once or later.
int FakeLayer::CheckASP32InitializedEx() {
    calls.emplace_back("check");
    return checkResult;
}

std::uint32_t FakeLayer::GetASPI32SupportInfoEx() {
    calls.emplace_back("support");
    return supportWord;
}

std::uint32_t FakeLayer::SendASPI32CommandEx(void* requestBlock) {
    auto& header = *static_cast<aspi::SRB_Header*>(requestBlock);
    calls.push_back("send:" + std::to_string(header.SRB_Cmd));
    switch (header.SRB_Cmd) {
        case aspi::SC_HA_INQUIRY: {
            auto& block = *static_cast<aspi::SRB_HAInquiry*>(requestBlock);
            // The bounds test must come first: with two adapters, id 2 is never looked up and gets
            // SS_INVALID_HA, yet HA_Count still says 2.
            const bool answers =
                block.SRB_HaId < adapters.size() && adapters[block.SRB_HaId].answers;
            block.HA_Count = static_cast<std::uint8_t>(adapters.size());
            aspi::StoreStatus(block, answers ? aspi::SS_COMP : aspi::SS_INVALID_HA);
            break;
        }
        case aspi::SC_GET_DEV_TYPE: {
            auto& block = *static_cast<aspi::SRB_GDEVBlock*>(requestBlock);
            // Stands unless the adapter index exists; `answers` plays no part here, only in the
            // inquiry.
            std::uint8_t status = aspi::SS_INVALID_HA;
            if (block.SRB_HaId < adapters.size()) {
                const auto& devices = adapters[block.SRB_HaId].devices;
                const auto found = devices.find({block.SRB_Target, block.SRB_Lun});
                status = found == devices.end() ? aspi::SS_NO_DEVICE : aspi::SS_COMP;
                if (found != devices.end()) {
                    block.SRB_DeviceType = found->second;
                }
            }
            aspi::StoreStatus(block, status);
            break;
        }
        case aspi::SC_EXEC_SCSI_CMD: {
            auto& block = *static_cast<aspi::SRB_ExecSCSICmd*>(requestBlock);
            // Copied before `execute` can change the block, so tests see it as submitted.
            submitted.push_back(block);
            if (execute) {
                execute(block);
            } else {
                aspi::StoreStatus(block, aspi::SS_ERR);
            }
            break;
        }
        case aspi::SC_GET_CDROM_ADDRESS: {
            auto& block = *static_cast<aspi::SRB_CdRomAddress*>(requestBlock);
            if (block.SRB_Index >= cdRoms.size()) {
                aspi::StoreStatus(block, aspi::SS_NO_DEVICE);
                break;
            }
            // Saved because the assignment below overwrites the whole block, the caller's index
            // and flags included.
            const std::uint8_t index = block.SRB_Index;
            const std::uint8_t flags = block.SRB_Flags;
            block = cdRoms[index];
            block.SRB_Cmd = aspi::SC_GET_CDROM_ADDRESS;
            block.SRB_Index = index;
            // With both flags set the generic node wins. An index past the end of `cdRomNodes`
            // keeps the node from its `cdRoms` entry.
            if ((flags & (aspi::SRB_GENERIC_NODE | aspi::SRB_BLOCK_NODE)) != 0 &&
                index < cdRomNodes.size()) {
                const std::string& node = (flags & aspi::SRB_GENERIC_NODE) != 0
                                              ? cdRomNodes[index].first
                                              : cdRomNodes[index].second;
                block.SRB_DeviceNode.fill('\0');
                // Copies at most one byte less than the field holds, so the fill above always
                // leaves a closing NUL.
                std::copy_n(node.begin(), std::min(node.size(), block.SRB_DeviceNode.size() - 1),
                            block.SRB_DeviceNode.begin());
            }
            aspi::StoreStatus(block, aspi::SS_COMP);
            break;
        }
        default:
            break;
    }
    // The same for every command: the outcome is in the block's status, which an unknown command
    // leaves untouched.
    return 0;
}

void CompleteWith(aspi::SRB_ExecSCSICmd& block, const std::vector<std::uint8_t>& bytes,
                  std::uint8_t status) {
    auto* reply = static_cast<std::uint8_t*>(aspi::FromBufferField(block.SRB_BufPointer.Get()));
    // The shorter length wins: 4 bytes for a 36-byte area write 4 and leave the other 32 alone.
    // The status follows the copy, so a finished block already has its reply.
    std::memcpy(reply, bytes.data(), std::min<std::size_t>(bytes.size(), block.SRB_BufLen.Get()));
    aspi::StoreStatus(block, status);
}

}  // namespace testing_support
