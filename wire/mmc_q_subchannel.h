// SPDX-License-Identifier: GPL-3.0-or-later
// READ CD (BEh) and the formatted Q sub-channel it returns with sub-channel selection 010b:
// sixteen bytes a sector, the ten bytes of Q as the disc carries them (positions in BCD), the
// disc's CRC-16 of those ten bytes (stored inverted, high byte first) and four bytes of padding.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "bytes/byte_order.h"
#include "wire/crc16.h"
#include "wire/srb.h"

namespace mmc {

inline constexpr std::size_t kReadCdCdbLength = 12;
inline constexpr std::size_t kReadCdSectorTypeAt = 1;
inline constexpr std::uint8_t kReadCdSectorTypeMask = 0x1C;  // bits 4-2: expected sector type
inline constexpr std::uint8_t kReadCdSectorTypeAny = 0x00;
inline constexpr std::uint8_t kReadCdSectorTypeCdda = 0x04;
inline constexpr std::size_t kReadCdLbaAt = 2;             // four bytes, big-endian
inline constexpr std::size_t kReadCdTransferLengthAt = 6;  // three bytes, big-endian, in sectors
inline constexpr std::size_t kReadCdMainChannelAt = 9;     // sync, header, user data, EDC, C2
inline constexpr std::size_t kReadCdSubChannelAt = 10;
inline constexpr std::uint8_t kReadCdSubChannelMask = 0x07;
inline constexpr std::uint8_t kReadCdSubChannelFormattedQ = 0x02;

inline constexpr std::uint8_t kQAdrPosition = 1;  // mode 1: track, index and times
inline constexpr std::uint8_t kQLeadOutTrack = 0xAA;

struct ReadCdCdb {
    std::uint8_t opcode;                         //   0 (BEh)
    std::uint8_t sectorType;                     //   1 (bits 4-2; bit 1 DAP)
    bytes::Be32 lba;                             //   2
    std::array<std::uint8_t, 3> transferLength;  //   6 (sectors, big-endian)
    std::uint8_t mainChannel;                    //   9 (sync, header codes, user data, EDC, C2)
    std::uint8_t subChannel;                     //  10 (bits 2-0)
    std::uint8_t control;                        //  11
};

static_assert(sizeof(ReadCdCdb) == kReadCdCdbLength && aspi::IsWireBlock<ReadCdCdb>);
static_assert(offsetof(ReadCdCdb, sectorType) == kReadCdSectorTypeAt);
static_assert(offsetof(ReadCdCdb, lba) == kReadCdLbaAt);
static_assert(offsetof(ReadCdCdb, transferLength) == kReadCdTransferLengthAt);
static_assert(offsetof(ReadCdCdb, mainChannel) == kReadCdMainChannelAt);
static_assert(offsetof(ReadCdCdb, subChannel) == kReadCdSubChannelAt);
static_assert(offsetof(ReadCdCdb, control) == 11);

[[nodiscard]] constexpr std::uint32_t TransferLength(const ReadCdCdb& cdb) {
    return static_cast<std::uint32_t>(cdb.transferLength[0]) << 16 |
           static_cast<std::uint32_t>(cdb.transferLength[1]) << 8 | cdb.transferLength[2];
}

constexpr void SetTransferLength(ReadCdCdb& cdb, std::uint32_t sectors) {
    cdb.transferLength = {static_cast<std::uint8_t>(sectors >> 16),
                          static_cast<std::uint8_t>(sectors >> 8),
                          static_cast<std::uint8_t>(sectors)};
}

struct FormattedQ {
    std::uint8_t controlAdr;               //   0 (control high nibble, ADR low, as on the disc)
    std::uint8_t track;                    //   1 (BCD; AAh the lead-out)
    std::uint8_t index;                    //   2 (BCD)
    std::array<std::uint8_t, 3> relative;  //   3 (M, S, F in BCD: time in the track)
    std::uint8_t zero;                     //   6
    std::array<std::uint8_t, 3> absolute;  //   7 (M, S, F in BCD: time on the disc)
    bytes::Be16 crc;                       //  10 (CRC-16 of bytes 0-9, inverted)
    std::array<std::uint8_t, 4> padding;   //  12
};

static_assert(sizeof(FormattedQ) == 16 && aspi::IsWireBlock<FormattedQ>);
static_assert(offsetof(FormattedQ, controlAdr) == 0);
static_assert(offsetof(FormattedQ, track) == 1);
static_assert(offsetof(FormattedQ, index) == 2);
static_assert(offsetof(FormattedQ, relative) == 3);
static_assert(offsetof(FormattedQ, zero) == 6);
static_assert(offsetof(FormattedQ, absolute) == 7);
static_assert(offsetof(FormattedQ, crc) == 10);
static_assert(offsetof(FormattedQ, padding) == 12);

inline constexpr std::size_t kQCrcCoveredBytes = offsetof(FormattedQ, crc);

// The Q channel's check: the CD's CRC-16 over the ten bytes before it, inverted.
[[nodiscard]] constexpr std::uint16_t QCrc(const std::array<std::uint8_t, 16>& q) {
    return InvertedCrc16(std::span(q).first(kQCrcCoveredBytes));
}

[[nodiscard]] constexpr std::uint8_t ToBcd(std::uint8_t value) {
    return static_cast<std::uint8_t>(value / 10 << 4 | value % 10);
}

// Nothing for a byte whose nibbles are not both decimal digits.
[[nodiscard]] constexpr std::optional<std::uint8_t> FromBcd(std::uint8_t bcd) {
    const int high = bcd >> 4;
    const int low = bcd & 0x0F;
    if (high > 9 || low > 9) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(high * 10 + low);
}

}  // namespace mmc
