// SPDX-License-Identifier: GPL-3.0-or-later
// Runs in the QEMU scenario VM, as root: sends commands that would write to, format or eject a
// device through the layer library's real backend, and prints the status each one got, one
// line per command: "WRITE(10) 0:0 E0". The library must refuse them all (E0, SS_INVALID_SRB).
// Then sends every other opcode that may not reach a device of the given type and prints one
// line for the device, "0:0 type 0: 248 of 248 refused", and one before it for each opcode that
// was not refused: "0:0 15h 01".
// usage: command_probe ADAPTER:TARGET:TYPE...
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <thread>
#include <variant>

#include "aspi/abandoned_commands.h"
#include "aspi/debug_trace.h"
#include "aspi/execute_command.h"
#include "aspi/layer_loader.h"
#include "platform/low_memory.h"
#include "tests/support/read_only_commands.h"

namespace {

struct Probe {
    const char* name;
    std::array<std::uint8_t, 10> cdb;
    std::size_t cdbBytes;
    std::size_t dataBytes;  // as a data-in area: data out the dispatch refuses before
};

// Each would change the device if it got through: one block of LBA 0 overwritten, the medium
// formatted, the medium stopped and ejected.
constexpr std::array<Probe, 3> kProbes = {{
    {"WRITE(10)", {0x2A, 0, 0, 0, 0, 0, 0, 0, 1, 0}, 10, 2048},
    {"FORMAT UNIT", {0x04, 0, 0, 0, 0, 0}, 6, 0},
    {"START STOP UNIT", {0x1B, 0, 0, 0, 0x02, 0}, 6, 0},
}};

// The CDB length of the opcode's group; the vendor and reserved groups get ten bytes.
std::size_t CdbBytes(std::uint8_t opcode) {
    switch (opcode >> 5) {
        case 0:
            return 6;
        case 4:
            return 16;
        case 5:
            return 12;
        default:
            return 10;
    }
}

class SleepingPump final : public aspi::PollPump {
  public:
    void ProcessPendingEvents(std::chrono::microseconds /*atMost*/) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
};

}  // namespace

int main(int argc, char** argv) {
    const auto candidates = aspi::DefaultLayerCandidates();
    const std::unique_ptr<aspi::Layer> layer = aspi::LoadLayer(candidates);
    if (!aspi::CheckLayer(*layer).present || (layer->GetASPI32SupportInfoEx() & 0xFF) == 0) {
        std::printf("no layer or no adapters: %s\n", std::string(layer->LoadProblem()).c_str());
        return 1;
    }
    auto allocated = platform::LowMemory::Allocate(sizeof(aspi::SRB_ExecSCSICmd) + 2048);
    if (const auto* problem = std::get_if<std::string>(&allocated)) {
        std::printf("%s\n", problem->c_str());
        return 1;
    }
    const auto memory = std::get<std::shared_ptr<platform::LowMemory>>(allocated);
    auto* block = new (memory->Bytes().data()) aspi::SRB_ExecSCSICmd{};
    const auto reply = memory->Bytes().subspan(sizeof(aspi::SRB_ExecSCSICmd));

    SleepingPump pump;
    aspi::NullTrace trace;
    aspi::CommandContext context{*layer, pump, trace, aspi::ProcessAbandonedCommands(), {}};
    for (int i = 1; i < argc; ++i) {
        aspi::DeviceLocation location;
        unsigned type = 0;
        if (std::sscanf(argv[i], "%hd:%hd:%u", &location.adapter, &location.target, &type) != 3 ||
            type > 0x1F) {
            std::printf("not ADAPTER:TARGET:TYPE: %s\n", argv[i]);
            return 2;
        }
        const std::string name =
            std::to_string(location.adapter) + ":" + std::to_string(location.target);
        for (const Probe& probe : kProbes) {
            const aspi::CommandOutcome outcome = aspi::ExecuteCommand(
                context, location, std::span(probe.cdb).first(probe.cdbBytes),
                aspi::CommandSlot{*block, memory}, reply.first(probe.dataBytes),
                aspi::CompletionMode::Polled, aspi::CommandLabel{probe.name, probe.name});
            std::printf("%s %s %02X\n", probe.name, name.c_str(), outcome.status);
        }
        int sent = 0;
        int refused = 0;
        for (int opcode = 0; opcode <= 0xFF; ++opcode) {
            std::array<std::uint8_t, 16> cdb{static_cast<std::uint8_t>(opcode)};
            if (testing_support::MayReachTheDevice(static_cast<std::uint8_t>(type), cdb[0])) {
                continue;
            }
            const aspi::CommandOutcome outcome = aspi::ExecuteCommand(
                context, location, std::span(cdb).first(CdbBytes(cdb[0])),
                aspi::CommandSlot{*block, memory}, reply.first(0), aspi::CompletionMode::Polled,
                aspi::CommandLabel{"opcode", "opcode"});
            ++sent;
            if (outcome.status == aspi::SS_INVALID_SRB) {
                ++refused;
            } else {
                std::printf("%s %02Xh %02X\n", name.c_str(), opcode, outcome.status);
            }
        }
        std::printf("%s type %u: %d of %d refused\n", name.c_str(), type, refused, sent);
    }
    return 0;
}
