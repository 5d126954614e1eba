// SPDX-License-Identifier: GPL-3.0-or-later
// The command descriptor blocks the readers send. Each allocation length is the size of the
// reader's reply area, so the drive never writes past it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "readers/replies.h"
#include "wire/mmc_q_subchannel.h"
#include "wire/opcodes.h"

namespace readers {

inline constexpr std::array<std::uint8_t, 10> kReadTocMsfFormat0 = {
    mmc::kOpReadToc,      // READ TOC/PMA/ATIP
    mmc::kReadTocMsfBit,  // MSF
    mmc::kTocFormatToc,
    0x00,  // reserved
    0x00,  // reserved
    0x00,  // reserved
    0x00,  // starting track
    0x03,  // allocation length, high byte
    0x24,  // allocation length 804
    0x00,  // control
};
static_assert((kReadTocMsfFormat0[7] << 8 | kReadTocMsfFormat0[8]) == sizeof(TocReply));

// Asks only whether the drive is there and ready: it moves no data.
inline constexpr std::array<std::uint8_t, 6> kTestUnitReady = {
    mmc::kOpTestUnitReady, 0x00, 0x00, 0x00, 0x00, 0x00,
};

inline constexpr std::array<std::uint8_t, 6> kInquiry = {
    mmc::kOpInquiry,  // INQUIRY
    0x00,             // no EVPD: standard data
    0x00,             // page code
    0x00,             // allocation length, high byte
    0x56,             // allocation length 86
    0x00,             // control
};
static_assert((kInquiry[3] << 8 | kInquiry[4]) == sizeof(InquiryReply));

inline constexpr std::array<std::uint8_t, 10> kReadTocMsfFormat5 = {
    mmc::kOpReadToc,      // READ TOC/PMA/ATIP
    mmc::kReadTocMsfBit,  // MSF
    mmc::kTocFormatCdText,
    0x00,  // reserved
    0x00,  // reserved
    0x00,  // reserved
    0x00,  // starting track
    0x12,  // allocation length, high byte
    0x04,  // allocation length 4612
    0x00,  // control
};
static_assert((kReadTocMsfFormat5[7] << 8 | kReadTocMsfFormat5[8]) == sizeof(CdTextReply));

// The reply areas of the report's commands, and CDBs whose allocation length is that size.
inline constexpr std::size_t kFullTocReplyBytes = 4 + 11 * 256;
inline constexpr std::size_t kSessionInfoReplyBytes = 12;
inline constexpr std::size_t kSubChannelReplyBytes = 24;
inline constexpr std::size_t kConfigurationReplyBytes = 8 + 4 + 252;
inline constexpr std::size_t kModeSenseReplyBytes = 512;
inline constexpr std::size_t kDiscInformationReplyBytes = 34;
// Eight blocks of 256 packs: each block may number its packs from 0 to 255.
inline constexpr std::size_t kCdTextReplyBytes = 4 + 18 * 256 * 8;

[[nodiscard]] constexpr std::uint8_t HighByte(std::size_t value) {
    return static_cast<std::uint8_t>(value >> 8);
}
[[nodiscard]] constexpr std::uint8_t LowByte(std::size_t value) {
    return static_cast<std::uint8_t>(value);
}

inline constexpr std::array<std::uint8_t, 10> kReadFullToc = {
    mmc::kOpReadToc,         // READ TOC/PMA/ATIP
    mmc::kReadTocMsfBit,     // MSF
    mmc::kTocFormatFullToc,  // format 2: full TOC
    0x00,                    // reserved
    0x00,                    // reserved
    0x00,                    // reserved
    0x01,                    // starting session
    HighByte(kFullTocReplyBytes),
    LowByte(kFullTocReplyBytes),
    0x00,  // control
};

inline constexpr std::array<std::uint8_t, 10> kReadSessionInfo = {
    mmc::kOpReadToc,             // READ TOC/PMA/ATIP
    mmc::kReadTocMsfBit,         // MSF
    mmc::kTocFormatSessionInfo,  // format 1: session information
    0x00,                        // reserved
    0x00,                        // reserved
    0x00,                        // reserved
    0x00,                        // track or session number
    HighByte(kSessionInfoReplyBytes),
    LowByte(kSessionInfoReplyBytes),
    0x00,  // control
};

inline constexpr std::array<std::uint8_t, 10> kReadCdTextEveryBlock = {
    mmc::kOpReadToc,      // READ TOC/PMA/ATIP
    mmc::kReadTocMsfBit,  // MSF
    mmc::kTocFormatCdText,
    0x00,  // reserved
    0x00,  // reserved
    0x00,  // reserved
    0x00,  // starting track
    HighByte(kCdTextReplyBytes),
    LowByte(kCdTextReplyBytes),
    0x00,  // control
};

// READ SUB-CHANNEL of the media catalog number (track 0) or of a track's ISRC.
[[nodiscard]] constexpr std::array<std::uint8_t, 10> ReadSubChannelCdb(std::uint8_t format,
                                                                       std::uint8_t track) {
    return {
        mmc::kOpReadSubChannel,   // READ SUB-CHANNEL
        0x00,                     // LBA addresses: none is asked for
        mmc::kSubChannelSubQBit,  // return the sub-channel data
        format,
        0x00,   // reserved
        0x00,   // reserved
        track,  // track number, for the ISRC
        HighByte(kSubChannelReplyBytes),
        LowByte(kSubChannelReplyBytes),
        0x00,  // control
    };
}

// Only the profile list feature: its header says the current profile too.
inline constexpr std::array<std::uint8_t, 10> kGetProfileList = {
    mmc::kOpGetConfiguration,  // GET CONFIGURATION
    mmc::kConfigurationOne,    // RT 2: the feature named by the starting feature number
    0x00,                      // starting feature number, high byte
    0x00,                      // starting feature number 0: the profile list
    0x00,                      // reserved
    0x00,                      // reserved
    0x00,                      // reserved
    HighByte(kConfigurationReplyBytes),
    LowByte(kConfigurationReplyBytes),
    0x00,  // control
};

inline constexpr std::array<std::uint8_t, 10> kModeSenseCdCapabilities = {
    mmc::kOpModeSense10,           // MODE SENSE(10)
    mmc::kModeSenseDbdBit,         // no block descriptors
    mmc::kModePageCdCapabilities,  // current values of page 2Ah
    0x00,                          // subpage
    0x00,                          // reserved
    0x00,                          // reserved
    0x00,                          // reserved
    HighByte(kModeSenseReplyBytes),
    LowByte(kModeSenseReplyBytes),
    0x00,  // control
};

inline constexpr std::array<std::uint8_t, 10> kReadDiscInformation = {
    mmc::kOpReadDiscInformation,    // READ DISC INFORMATION
    mmc::kDiscInformationStandard,  // standard disc information
    0x00,                           // reserved
    0x00,                           // reserved
    0x00,                           // reserved
    0x00,                           // reserved
    0x00,                           // reserved
    HighByte(kDiscInformationReplyBytes),
    LowByte(kDiscInformationReplyBytes),
    0x00,  // control
};

// READ CD of the one sector at absolute `frame` (00:02:00 is block 0): any sector type, no main
// channel, the formatted Q sub-channel.
[[nodiscard]] constexpr std::array<std::uint8_t, mmc::kReadCdCdbLength> ReadCdQCdb(
    std::uint32_t frame) {
    const std::uint32_t lba = frame - 150;  // wraps to a negative block address below 00:02:00
    return {
        mmc::kOpReadCd,  // READ CD
        mmc::kReadCdSectorTypeAny,
        static_cast<std::uint8_t>(lba >> 24),
        static_cast<std::uint8_t>(lba >> 16),
        static_cast<std::uint8_t>(lba >> 8),
        static_cast<std::uint8_t>(lba),
        0x00,  // transfer length, high byte
        0x00,
        0x01,  // one sector
        0x00,  // no main channel
        mmc::kReadCdSubChannelFormattedQ,
        0x00,  // control
    };
}

}  // namespace readers
