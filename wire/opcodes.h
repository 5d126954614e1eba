// SPDX-License-Identifier: GPL-3.0-or-later
// The SCSI and MMC operation codes both sides name, and the format fields of the commands that
// have several replies.
#pragma once

#include <cstdint>

namespace mmc {

// Every kind of device (SPC).
inline constexpr std::uint8_t kOpTestUnitReady = 0x00;
inline constexpr std::uint8_t kOpRequestSense = 0x03;
inline constexpr std::uint8_t kOpInquiry = 0x12;
inline constexpr std::uint8_t kOpModeSense6 = 0x1A;
inline constexpr std::uint8_t kOpModeSense10 = 0x5A;

// Devices of blocks (SBC, MMC).
inline constexpr std::uint8_t kOpReadCapacity = 0x25;
inline constexpr std::uint8_t kOpRead10 = 0x28;
inline constexpr std::uint8_t kOpRead12 = 0xA8;

// CD and DVD devices (MMC).
inline constexpr std::uint8_t kOpReadSubChannel = 0x42;
inline constexpr std::uint8_t kOpReadToc = 0x43;
inline constexpr std::uint8_t kOpGetConfiguration = 0x46;
inline constexpr std::uint8_t kOpGetEventStatusNotification = 0x4A;
inline constexpr std::uint8_t kOpReadDiscInformation = 0x51;
inline constexpr std::uint8_t kOpReadTrackInformation = 0x52;
inline constexpr std::uint8_t kOpReadCdMsf = 0xB9;
inline constexpr std::uint8_t kOpMechanismStatus = 0xBD;
inline constexpr std::uint8_t kOpReadCd = 0xBE;

// READ TOC/PMA/ATIP: CDB byte 1 bit 1 asks for MSF addresses; byte 2 holds the format.
inline constexpr std::uint8_t kReadTocMsfBit = 0x02;
inline constexpr std::uint8_t kTocFormatMask = 0x0F;
inline constexpr std::uint8_t kTocFormatToc = 0x00;
inline constexpr std::uint8_t kTocFormatSessionInfo = 0x01;
inline constexpr std::uint8_t kTocFormatFullToc = 0x02;
inline constexpr std::uint8_t kTocFormatCdText = 0x05;

// READ SUB-CHANNEL: CDB byte 1 bit 1 MSF, byte 2 bit 6 SubQ (return the data), byte 3 the
// format, byte 6 the track (for an ISRC).
inline constexpr std::uint8_t kSubChannelSubQBit = 0x40;
inline constexpr std::uint8_t kSubChannelCurrentPosition = 0x01;
inline constexpr std::uint8_t kSubChannelMcn = 0x02;
inline constexpr std::uint8_t kSubChannelIsrc = 0x03;

// GET CONFIGURATION: CDB byte 1 holds RT; 2 returns only the one feature the CDB names.
inline constexpr std::uint8_t kConfigurationAll = 0x00;
inline constexpr std::uint8_t kConfigurationCurrent = 0x01;
inline constexpr std::uint8_t kConfigurationOne = 0x02;

// MODE SENSE(10): CDB byte 1 bit 3 DBD (no block descriptors); byte 2 page control and code.
inline constexpr std::uint8_t kModeSenseDbdBit = 0x08;
inline constexpr std::uint8_t kModePageCdCapabilities = 0x2A;
inline constexpr std::uint8_t kModePageCodeMask = 0x3F;

// READ DISC INFORMATION: CDB byte 1 bits 0-2, the data type; 0 is standard disc information.
inline constexpr std::uint8_t kDiscInformationStandard = 0x00;

}  // namespace mmc
