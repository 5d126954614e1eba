// SPDX-License-Identifier: GPL-3.0-or-later
// MMC replies byte for byte as a drive writes them: what the emulated drive builds. SCSI data is
// big-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "bytes/byte_order.h"
#include "wire/srb.h"

namespace mmc {

inline constexpr std::size_t kCdTextTextBytes = 12;
inline constexpr std::size_t kMaxCdTextPacks = 256;

// Standard INQUIRY data, the 36 bytes that every device gives.
struct StandardInquiry {
    std::uint8_t peripheral;               //   0 (qualifier 0, device type)
    std::uint8_t removable;                //   1 (bit 7: removable medium)
    std::uint8_t version;                  //   2
    std::uint8_t responseFormat;           //   3
    std::uint8_t additionalLength;         //   4 (bytes after this one)
    std::array<std::uint8_t, 3> flags;     //   5
    std::array<std::uint8_t, 8> vendor;    //   8
    std::array<std::uint8_t, 16> product;  //  16
    std::array<std::uint8_t, 4> revision;  //  32
};

// READ TOC format 0: the header, then one descriptor per track and one for the lead-out.
struct TocHeader {
    bytes::Be16 dataLength;   //   0 (bytes after this field)
    std::uint8_t firstTrack;  //   2
    std::uint8_t lastTrack;   //   3
};

struct TocTrackDescriptor {
    std::uint8_t reserved1;               //   0
    std::uint8_t adrControl;              //   1 (ADR in the high four bits)
    std::uint8_t trackNumber;             //   2 (0xAA for the lead-out)
    std::uint8_t reserved2;               //   3
    std::array<std::uint8_t, 4> address;  //   4 (0, M, S, F or a big-endian block address)
};

// READ TOC format 5: the header, then the CD-TEXT packs.
struct CdTextHeader {
    bytes::Be16 dataLength;                //   0 (bytes after this field)
    std::array<std::uint8_t, 2> reserved;  //   2
};

struct CdTextPack {
    std::uint8_t packType;                            //   0
    std::uint8_t trackNumber;                         //   1 (bit 7: extension)
    std::uint8_t sequenceNumber;                      //   2
    std::uint8_t blockAndPosition;                    //   3 (DBCC, block, character position)
    std::array<std::uint8_t, kCdTextTextBytes> text;  //   4
    bytes::Be16 crc;                                  //  16 (CRC-16, stored inverted)
};

// The text of the three size-information packs (type 0x8F) of one block.
struct CdTextSizeInfo {
    std::uint8_t characterCode;                //   0 (0x00: ISO-8859-1)
    std::uint8_t firstTrack;                   //   1
    std::uint8_t lastTrack;                    //   2
    std::uint8_t copyright;                    //   3
    std::array<std::uint8_t, 16> packCounts;   //   4 (packs of types 0x80 to 0x8F)
    std::array<std::uint8_t, 8> lastSequence;  //  20 (last sequence number of blocks 0 to 7)
    std::array<std::uint8_t, 8> language;      //  28 (language codes of blocks 0 to 7)
};

static_assert(sizeof(StandardInquiry) == 36 && aspi::IsWireBlock<StandardInquiry>);
static_assert(offsetof(StandardInquiry, peripheral) == 0);
static_assert(offsetof(StandardInquiry, removable) == 1);
static_assert(offsetof(StandardInquiry, version) == 2);
static_assert(offsetof(StandardInquiry, responseFormat) == 3);
static_assert(offsetof(StandardInquiry, additionalLength) == 4);
static_assert(offsetof(StandardInquiry, flags) == 5);
static_assert(offsetof(StandardInquiry, vendor) == 8);
static_assert(offsetof(StandardInquiry, product) == 16);
static_assert(offsetof(StandardInquiry, revision) == 32);

static_assert(sizeof(TocHeader) == 4 && aspi::IsWireBlock<TocHeader>);
static_assert(offsetof(TocHeader, dataLength) == 0);
static_assert(offsetof(TocHeader, firstTrack) == 2);
static_assert(offsetof(TocHeader, lastTrack) == 3);

static_assert(sizeof(TocTrackDescriptor) == 8 && aspi::IsWireBlock<TocTrackDescriptor>);
static_assert(offsetof(TocTrackDescriptor, reserved1) == 0);
static_assert(offsetof(TocTrackDescriptor, adrControl) == 1);
static_assert(offsetof(TocTrackDescriptor, trackNumber) == 2);
static_assert(offsetof(TocTrackDescriptor, reserved2) == 3);
static_assert(offsetof(TocTrackDescriptor, address) == 4);

static_assert(sizeof(CdTextHeader) == 4 && aspi::IsWireBlock<CdTextHeader>);
static_assert(offsetof(CdTextHeader, dataLength) == 0);
static_assert(offsetof(CdTextHeader, reserved) == 2);

static_assert(sizeof(CdTextPack) == 18 && aspi::IsWireBlock<CdTextPack>);
static_assert(offsetof(CdTextPack, packType) == 0);
static_assert(offsetof(CdTextPack, trackNumber) == 1);
static_assert(offsetof(CdTextPack, sequenceNumber) == 2);
static_assert(offsetof(CdTextPack, blockAndPosition) == 3);
static_assert(offsetof(CdTextPack, text) == 4);
static_assert(offsetof(CdTextPack, crc) == 16);

static_assert(sizeof(CdTextSizeInfo) == 3 * kCdTextTextBytes && aspi::IsWireBlock<CdTextSizeInfo>);
static_assert(offsetof(CdTextSizeInfo, characterCode) == 0);
static_assert(offsetof(CdTextSizeInfo, firstTrack) == 1);
static_assert(offsetof(CdTextSizeInfo, lastTrack) == 2);
static_assert(offsetof(CdTextSizeInfo, copyright) == 3);
static_assert(offsetof(CdTextSizeInfo, packCounts) == 4);
static_assert(offsetof(CdTextSizeInfo, lastSequence) == 20);
static_assert(offsetof(CdTextSizeInfo, language) == 28);

}  // namespace mmc
