// SPDX-License-Identifier: GPL-3.0-or-later
// An in-process layer for tests: a bus of adapters and devices, and a drive whose replies the
// test decides. Commands complete during the call unless the test supplies its own completion.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "aspi/debug_trace.h"
#include "aspi/layer.h"
#include "wire/srb.h"

namespace testing_support {

struct FakeAdapter {
    bool answers = true;
    // (target, lun) -> peripheral device type
    std::map<std::pair<std::uint8_t, std::uint8_t>, std::uint8_t> devices;
};

class FakeLayer : public aspi::Layer {
  public:
    int checkResult = 1;
    std::uint32_t supportWord = 0x0100;
    std::vector<FakeAdapter> adapters;
    // Completes an SC_EXEC_SCSI_CMD block; the default fails it with SS_ERR.
    std::function<void(aspi::SRB_ExecSCSICmd&)> execute;

    // What SC_GET_CDROM_ADDRESS answers for each index: SRB_HaId, SRB_Target and the kernel's
    // fields; SS_NO_DEVICE past the last.
    std::vector<aspi::SRB_CdRomAddress> cdRoms;
    // The generic and the block node of each, named for SRB_GENERIC_NODE and SRB_BLOCK_NODE in
    // place of the block's own SRB_DeviceNode.
    std::vector<std::pair<std::string, std::string>> cdRomNodes;

    // Every call, in order: "check", "support", "send:<cmd>".
    std::vector<std::string> calls;
    // Copies of every execute block as it was submitted.
    std::vector<aspi::SRB_ExecSCSICmd> submitted;

    int CheckASP32InitializedEx() override;
    std::uint32_t GetASPI32SupportInfoEx() override;
    std::uint32_t SendASPI32CommandEx(void* requestBlock) override;
};

// Writes `bytes` into the block's reply area (bounded by SRB_BufLen) and completes it.
void CompleteWith(aspi::SRB_ExecSCSICmd& block, const std::vector<std::uint8_t>& bytes,
                  std::uint8_t status = aspi::SS_COMP);

class RecordingTrace final : public aspi::DebugTrace {
  public:
    void Line(std::string_view text) override { lines.emplace_back(text); }
    std::vector<std::string> lines;
};

}  // namespace testing_support
