// SPDX-License-Identifier: GPL-3.0-or-later
// The CD-TEXT pack types (byte 0 of each pack) and the character codes of a block's size
// information.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mmc {

inline constexpr std::uint8_t kPackTitle = 0x80;
inline constexpr std::uint8_t kPackPerformer = 0x81;
inline constexpr std::uint8_t kPackSongwriter = 0x82;
inline constexpr std::uint8_t kPackComposer = 0x83;
inline constexpr std::uint8_t kPackArranger = 0x84;
inline constexpr std::uint8_t kPackMessage = 0x85;
inline constexpr std::uint8_t kPackDiscId = 0x86;
inline constexpr std::uint8_t kPackGenre = 0x87;     // binary: genre code (2 bytes), then text
inline constexpr std::uint8_t kPackTocInfo = 0x88;   // binary
inline constexpr std::uint8_t kPackTocInfo2 = 0x89;  // binary
inline constexpr std::uint8_t kPackReserved8A = 0x8A;
inline constexpr std::uint8_t kPackReserved8B = 0x8B;
inline constexpr std::uint8_t kPackReserved8C = 0x8C;
inline constexpr std::uint8_t kPackClosedInfo = 0x8D;
inline constexpr std::uint8_t kPackUpcIsrc = 0x8E;   // track 0: the album's UPC/EAN
inline constexpr std::uint8_t kPackSizeInfo = 0x8F;  // binary: three packs per block
inline constexpr std::uint8_t kFirstPackType = kPackTitle;
inline constexpr std::uint8_t kLastPackType = kPackSizeInfo;
inline constexpr std::size_t kPackTypeCount = kLastPackType - kFirstPackType + 1;

// Pack byte 1 bit 7: an extension pack; byte 3 bit 7: the block's text is double-byte,
// bits 6-4: the block number, bits 3-0: the character position.
inline constexpr std::uint8_t kPackExtensionBit = 0x80;
inline constexpr std::uint8_t kPackDoubleByteBit = 0x80;
inline constexpr std::uint8_t kPackBlockShift = 4;
inline constexpr std::uint8_t kPackBlockMask = 0x07;
inline constexpr std::uint8_t kPackPositionMask = 0x0F;
inline constexpr std::size_t kCdTextBlocks = 8;

// Size information byte 0.
inline constexpr std::uint8_t kCharacterCodeIso8859_1 = 0x00;
inline constexpr std::uint8_t kCharacterCodeAscii = 0x01;  // ISO 646
inline constexpr std::uint8_t kCharacterCodeMsJis = 0x80;
inline constexpr std::uint8_t kCharacterCodeKorean = 0x81;
inline constexpr std::uint8_t kCharacterCodeMandarin = 0x82;

}  // namespace mmc
