// SPDX-License-Identifier: GPL-3.0-or-later
// The command descriptor blocks the readers send. Each allocation length is the size of the
// reader's reply area, so the drive never writes past it.
#pragma once

#include <array>
#include <cstdint>

#include "readers/replies.h"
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

}  // namespace readers
