// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the emulated-bus tests: bus files in a scratch directory and request blocks sent
// through the library's own dispatch.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "platform/low_memory.h"
#include "shim/backend.h"
#include "shim/clock.h"
#include "tests/support/temp_directory.h"
#include "wire/srb.h"

namespace testing_support {

// The bus of `busJson`, failing the test (and giving null) when it does not load.
std::unique_ptr<shim::Backend> LoadBus(const TempDirectory& dir, const std::string& busJson);

aspi::SRB_HAInquiry InquireAdapter(shim::Backend& bus, std::uint8_t adapter);
aspi::SRB_GDEVBlock GetDeviceType(shim::Backend& bus, std::uint8_t adapter, std::uint8_t target,
                                  std::uint8_t lun = 0);

inline constexpr std::size_t kCanaryBytes = 64;
inline constexpr std::uint8_t kCanary = 0xA5;

// One SC_EXEC_SCSI_CMD with its reply area in memory below 4 GiB, followed by canary bytes
// that the layer must never touch.
class ExecCommand {
  public:
    ExecCommand(std::span<const std::uint8_t> cdb, std::uint32_t bufLen,
                std::uint8_t flags = aspi::SRB_DIR_IN, std::uint8_t target = 3,
                std::uint8_t adapter = 0);

    // What SendASPI32CommandEx returned.
    std::uint32_t Send(shim::Backend& bus);
    // Waits (in real time, a few seconds at most) until SRB_Status has left pending.
    [[nodiscard]] bool WaitDone(std::chrono::milliseconds limit = std::chrono::seconds(5)) const;

    [[nodiscard]] std::uint8_t Status() const { return aspi::LoadStatus(m_block); }
    [[nodiscard]] const aspi::SRB_ExecSCSICmd& Block() const { return m_block; }
    aspi::SRB_ExecSCSICmd& Block() { return m_block; }
    [[nodiscard]] std::vector<std::uint8_t> Reply() const;
    [[nodiscard]] bool CanaryIntact() const;
    [[nodiscard]] std::uint8_t SenseKey() const { return m_block.SenseArea[2] & 0x0F; }
    [[nodiscard]] std::uint8_t Asc() const { return m_block.SenseArea[12]; }

  private:
    aspi::SRB_ExecSCSICmd m_block{};
    std::shared_ptr<platform::LowMemory> m_memory;
    std::uint32_t m_bufLen;
};

// A bus on a manual clock: every command stays pending until the test moves time on.
struct ManualBus {
    TempDirectory dir;
    shim::ManualClock clock;
    std::ostringstream notices;
    std::unique_ptr<shim::Backend> bus;  // last, so that it goes before the clock it runs on

    // Fails the test (and leaves `bus` null) when the bus file does not load.
    explicit ManualBus(const std::string& busJson);

    // Sends the command, checks that it is pending, lets the latency pass and waits.
    void Run(ExecCommand& command);
};

inline constexpr std::array<std::uint8_t, 6> kInquiry = {0x12, 0, 0, 0, 0x56, 0};
inline constexpr std::array<std::uint8_t, 10> kReadTocFormat0 = {0x43, 0x02, 0x00, 0,    0,
                                                                 0,    0,    0x03, 0x24, 0};
inline constexpr std::array<std::uint8_t, 10> kReadTocFormat5 = {0x43, 0x02, 0x05, 0,    0,
                                                                 0,    0,    0x12, 0x04, 0};

}  // namespace testing_support
