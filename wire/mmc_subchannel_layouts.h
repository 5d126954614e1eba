// SPDX-License-Identifier: GPL-3.0-or-later
// READ SUB-CHANNEL's replies for the disc's media catalog number (format 02h) and a track's
// ISRC (format 03h): a 4-byte header and 20 bytes of data each. SCSI data is big-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "bytes/byte_order.h"
#include "wire/srb.h"

namespace mmc {

inline constexpr std::size_t kMcnDigits = 13;
inline constexpr std::size_t kIsrcCharacters = 12;
inline constexpr std::uint8_t kSubChannelValidBit = 0x80;  // MCVal, TCVal

struct SubChannelHeader {
    std::uint8_t reserved;     //   0
    std::uint8_t audioStatus;  //   1
    bytes::Be16 dataLength;    //   2 (bytes after this field: 20 for both formats)
};

struct McnReply {
    SubChannelHeader header;                   //   0
    std::uint8_t formatCode;                   //   4 (02h)
    std::array<std::uint8_t, 3> reserved;      //   5
    std::uint8_t valid;                        //   8 (bit 7: MCVal)
    std::array<std::uint8_t, kMcnDigits> mcn;  //   9 (ASCII digits)
    std::uint8_t zero;                         //  22
    std::uint8_t aFrame;                       //  23
};

struct IsrcReply {
    SubChannelHeader header;                         //   0
    std::uint8_t formatCode;                         //   4 (03h)
    std::uint8_t adrControl;                         //   5
    std::uint8_t trackNumber;                        //   6
    std::uint8_t reserved;                           //   7
    std::uint8_t valid;                              //   8 (bit 7: TCVal)
    std::array<std::uint8_t, kIsrcCharacters> isrc;  //   9 (ASCII: CC OOO YY SSSSS)
    std::uint8_t zero;                               //  21
    std::uint8_t aFrame;                             //  22
    std::uint8_t reserved2;                          //  23
};

static_assert(sizeof(SubChannelHeader) == 4 && aspi::IsWireBlock<SubChannelHeader>);
static_assert(offsetof(SubChannelHeader, reserved) == 0);
static_assert(offsetof(SubChannelHeader, audioStatus) == 1);
static_assert(offsetof(SubChannelHeader, dataLength) == 2);

static_assert(sizeof(McnReply) == 24 && aspi::IsWireBlock<McnReply>);
static_assert(offsetof(McnReply, header) == 0);
static_assert(offsetof(McnReply, formatCode) == 4);
static_assert(offsetof(McnReply, reserved) == 5);
static_assert(offsetof(McnReply, valid) == 8);
static_assert(offsetof(McnReply, mcn) == 9);
static_assert(offsetof(McnReply, zero) == 22);
static_assert(offsetof(McnReply, aFrame) == 23);

static_assert(sizeof(IsrcReply) == 24 && aspi::IsWireBlock<IsrcReply>);
static_assert(offsetof(IsrcReply, header) == 0);
static_assert(offsetof(IsrcReply, formatCode) == 4);
static_assert(offsetof(IsrcReply, adrControl) == 5);
static_assert(offsetof(IsrcReply, trackNumber) == 6);
static_assert(offsetof(IsrcReply, reserved) == 7);
static_assert(offsetof(IsrcReply, valid) == 8);
static_assert(offsetof(IsrcReply, isrc) == 9);
static_assert(offsetof(IsrcReply, zero) == 21);
static_assert(offsetof(IsrcReply, aFrame) == 22);
static_assert(offsetof(IsrcReply, reserved2) == 23);

}  // namespace mmc
