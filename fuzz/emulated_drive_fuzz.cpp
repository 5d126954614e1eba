// SPDX-License-Identifier: GPL-3.0-or-later
// Request blocks of any shape sent to the emulated drives: CDB bytes and their count, the reply
// length, flags and sense length come from the input. Every command must complete, and nothing
// may be written outside the block or past SRB_BufLen bytes of the reply area.
//   input: target selector, SRB_Flags, SRB_BufLen (2 bytes, little-endian), SRB_CDBLen,
//          SRB_SenseLen, then the 16 bytes of CDBByte; missing bytes are zero
#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <memory>
#include <span>
#include <thread>

#include "fuzz/decoder_input.h"
#include "platform/event.h"
#include "platform/low_memory.h"
#include "shim/emulated/emulated_bus.h"
#include "shim/srb_dispatch.h"
#include "wire/block_fields.h"
#include "wire/srb.h"

namespace {

constexpr std::array<std::uint8_t, 4> kTargets = {3, 4, 5, 6};
constexpr std::size_t kHeaderBytes = 6;
constexpr std::size_t kGuardBytes = 64;
constexpr std::size_t kLargestReply = 0xFFFF;
constexpr std::uint8_t kGuardFill = 0xCC;
constexpr auto kCompletionLimit = std::chrono::seconds(10);

// The block, a guard, the reply area at its largest, a guard: all below 4 GiB.
struct Memory {
    aspi::SRB_ExecSCSICmd block;
    std::array<std::uint8_t, kGuardBytes> afterBlock;
    std::array<std::uint8_t, kLargestReply + kGuardBytes> replyAndGuard;
};

struct Harness {
    std::unique_ptr<shim::Backend> bus;
    std::shared_ptr<platform::LowMemory> lowMemory;
    Memory* memory = nullptr;
    platform::EventHandle event = platform::kInvalidEvent;
};

Harness& TheHarness() {
    static Harness* const harness = [] {
        auto* made = new Harness;
        made->bus =
            shim::LoadEmulatedBus(TOCINFO_SOURCE_DIR "/fuzz/emulated_drive_bus.json", std::cerr);
        auto allocated = platform::LowMemory::Allocate(sizeof(Memory));
        fuzz::Require(made->bus != nullptr &&
                      std::holds_alternative<std::shared_ptr<platform::LowMemory>>(allocated));
        made->lowMemory = std::get<std::shared_ptr<platform::LowMemory>>(std::move(allocated));
        made->memory = new (made->lowMemory->Bytes().data()) Memory{};
        made->event = platform::CreateEventA();
        return made;
    }();
    return *harness;
}

[[nodiscard]] bool AllGuard(std::span<const std::uint8_t> bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == kGuardFill; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Harness& harness = TheHarness();
    Memory& memory = *harness.memory;
    std::array<std::uint8_t, kHeaderBytes + aspi::kCdbCapacity> input{};
    std::copy_n(data, std::min(size, input.size()), input.begin());

    const std::uint32_t replyBytes = input[2] | input[3] << 8;
    memory.block = aspi::SRB_ExecSCSICmd{};
    memory.afterBlock.fill(kGuardFill);
    memory.replyAndGuard.fill(kGuardFill);
    aspi::SRB_ExecSCSICmd& block = memory.block;
    block.SRB_Cmd = aspi::SC_EXEC_SCSI_CMD;
    block.SRB_Target = kTargets[input[0] % kTargets.size()];
    block.SRB_Flags = input[1];
    block.SRB_BufLen.Set(replyBytes);
    block.SRB_BufPointer.Set(aspi::ToBufferField(memory.replyAndGuard.data()).value_or(0));
    block.SRB_CDBLen = input[4];
    block.SRB_SenseLen = input[5];
    std::copy_n(input.begin() + kHeaderBytes, aspi::kCdbCapacity, block.CDBByte.begin());
    if ((block.SRB_Flags & aspi::SRB_EVENT_NOTIFY) != 0) {
        platform::ResetEvent(harness.event);
        block.SRB_PostProc.Set(aspi::ToEventField(harness.event));
    }

    shim::Dispatch(*harness.bus, &block);
    const auto deadline = std::chrono::steady_clock::now() + kCompletionLimit;
    while (aspi::LoadStatus(block) == aspi::SS_PENDING) {
        fuzz::Require(std::chrono::steady_clock::now() < deadline);
        std::this_thread::yield();
    }

    fuzz::Require(AllGuard(memory.afterBlock));
    fuzz::Require(AllGuard(std::span(memory.replyAndGuard).subspan(replyBytes)));
    return 0;
}
