// SPDX-License-Identifier: GPL-3.0-or-later
// What the layer library needs from whatever reaches the adapters and devices: the emulated bus
// of a bus file, or the kernel's SCSI generic driver. The request-block handling above it is the
// same for both, so neither backend sees a request block.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace shim {

struct AdapterAnswer {
    std::uint8_t status = 0;  // SS_COMP when the adapter answered
    std::uint8_t adapterCount = 0;
    std::uint8_t scsiId = 7;
    std::string managerId;   // cut to 16 bytes when it goes into the block
    std::string identifier;  // cut to 16 bytes when it goes into the block
};

struct DeviceAnswer {
    std::uint8_t status = 0;  // SS_COMP when a device is there
    std::uint8_t deviceType = 0;
};

// One SCSI command as the request block gave it: the reply area is exactly SRB_BufLen bytes.
struct ScsiCommand {
    std::uint8_t adapter = 0;
    std::uint8_t target = 0;
    std::uint8_t lun = 0;
    std::uint8_t flags = 0;
    std::span<const std::uint8_t> cdb;
    // The whole CDB area of the block, so that a strict emulated drive can refuse non-zero
    // bytes beyond SRB_CDBLen.
    std::span<const std::uint8_t> cdbArea;
    std::span<std::uint8_t> reply;
    std::uint8_t senseLength = 0;
};

struct ScsiResult {
    std::uint8_t status = 0;  // never SS_PENDING
    std::uint8_t haStat = 0;
    std::uint8_t targStat = 0;
    std::array<std::uint8_t, 16> sense{};
    bool signalEvent = true;    // false only for a drive told to complete silently
    std::uint8_t attempts = 1;  // how often the command was sent to the device
    // How many bytes at the start of command.reply the device sent; the rest keeps what it held.
    std::uint32_t transferredBytes = 0;
};

// Where the kernel has a device: host, channel, target and LUN.
struct KernelAddress {
    std::uint32_t host = 0;
    std::uint32_t channel = 0;
    std::uint32_t target = 0;
    std::uint32_t lun = 0;
};

// One CD-ROM device of the backend at its ASPI address (LUN 0).
struct CdRomEntry {
    std::uint8_t adapter = 0;
    std::uint8_t target = 0;
    std::optional<KernelAddress> kernel;  // none on the emulated bus
    // The device node the backend opens first for it, and the group that owns that node; empty
    // when there is none (the emulated bus) or it is not known.
    std::string node{};
    std::string nodeGroup{};
    // Both of its nodes, by which a user names the drive; empty where it has none.
    std::string genericNode{};  // "/dev/sg3"
    std::string blockNode{};    // "/dev/sr0"
};

using Completion = std::function<void(const ScsiResult&)>;

class Backend {
  public:
    virtual ~Backend() = default;

    // Whether the layer reports itself loaded and ready.
    [[nodiscard]] virtual bool Present() const = 0;
    // The SupportWord: status in bits 8 to 15, adapter count in the low byte.
    [[nodiscard]] virtual std::uint32_t SupportInfo() = 0;
    virtual AdapterAnswer InquireAdapter(std::uint8_t adapter) = 0;
    virtual DeviceAnswer DeviceType(std::uint8_t adapter, std::uint8_t target,
                                    std::uint8_t lun) = 0;
    // Writes the reply into command.reply on a thread of the backend, never on the caller's,
    // then calls done exactly once, also on that thread. A backend may keep the command for as
    // long as it likes: the caller keeps the memory alive until done has run.
    virtual void StartCommand(const ScsiCommand& command, Completion done) = 0;
    // The CD-ROM device number `index` in adapter-then-target order, or none past the last;
    // its nodeGroup stays empty unless asked for.
    [[nodiscard]] virtual std::optional<CdRomEntry> CdRom(std::size_t index,
                                                          bool withNodeGroup) = 0;
};

}  // namespace shim
