// SPDX-License-Identifier: GPL-3.0-or-later
// What a bus file says about one device's drive: its identity, its disc and how it behaves.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shim/emulated/drive/emulated_command.h"
#include "shim/emulated/drive/sense.h"
#include "shim/emulated/media/disc_description.h"
#include "wire/mmc_drive_layouts.h"

namespace shim {

struct CommandFailure {
    std::uint8_t status = 0;
    std::uint8_t haStat = 0;
    std::uint8_t targStat = 0;
    SenseCode sense;
};

struct CommandBehaviour {
    std::optional<std::chrono::milliseconds> latency;  // else the drive's
    bool signalEvent = true;
    bool neverComplete = false;
    std::optional<std::uint32_t> replyLengthBytes;   // cut the reply to this many bytes
    std::optional<std::vector<std::uint8_t>> reply;  // served instead of the built one
    std::optional<CommandFailure> failure;
};

// What GET CONFIGURATION and MODE SENSE page 2Ah say of the drive; the defaults are those of a
// plain CD-ROM drive.
struct DriveCapabilities {
    std::uint16_t profile = mmc::kProfileCdRom;  // current while a disc is in, else none
    std::vector<std::uint16_t> profiles = {mmc::kProfileCdRom};
    std::uint8_t reads = 0;   // mmc::kReads* beside CD-ROM, which every such drive reads
    std::uint8_t writes = 0;  // mmc::kWrites*
    std::uint16_t maxReadSpeedKBps = 7056;  // 40x
    std::uint16_t bufferKiB = 128;
};

struct DriveDescription {
    std::uint8_t deviceType = 5;
    std::string vendor;    // 8 bytes, space-padded
    std::string product;   // 16 bytes, space-padded
    std::string revision;  // 4 bytes, space-padded
    std::uint8_t removable = 0x80;
    bool strict = true;
    std::chrono::milliseconds latency{2};
    // As a real drive after a disc change or a reset: UNIT ATTENTION to the first command after
    // the bus loads, NOT READY (becoming ready) to every command during its first milliseconds.
    bool unitAttentionOnLoad = false;
    std::chrono::milliseconds becomingReady{0};
    DriveCapabilities capabilities;
    std::optional<DiscDescription> disc;  // none: the tray is empty
    // By command; only a command with a bus-file key in the command table has one set.
    std::array<CommandBehaviour, kEmulatedCommandCount> behaviour;
};

}  // namespace shim
