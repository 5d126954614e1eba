// SPDX-License-Identifier: GPL-3.0-or-later
// The reply areas the drive fills, byte for byte as it writes them. SCSI replies are big-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "bytes/byte_order.h"
#include "wire/mmc_layouts.h"
#include "wire/srb.h"

namespace readers {

// Lays out the data areas of the TOC, INQUIRY and CD-TEXT commands as structs, so a reply's bytes
// can be used as fields without a parsing step. The two length fields have a big-endian type and
// are read through Get(). The static_asserts at the end pin sizes and offsets, so a field added,
// moved or resized breaks the build instead of silently shifting what the decoders read.
inline constexpr std::size_t kTrackDescriptorCount = 100;
inline constexpr std::size_t kCdTextPackCount = 256;
inline constexpr std::size_t kCdTextPackTextBytes = mmc::kCdTextTextBytes;

// One entry of READ TOC format 0 in MSF form.
struct TrackDescriptor {
    std::uint8_t reserved1;    //   0
    // Two values share the byte: ADR in the high four bits and control in the low four. 0x14 is
    // ADR 1 with control 4.
    std::uint8_t adrControl;   //   1
    std::uint8_t trackNumber;  //   2 (0xAA for the lead-out)
    std::uint8_t reserved2;    //   3
    std::uint8_t address0;     //   4 (0 in MSF form)
    std::uint8_t minute;       //   5
    std::uint8_t second;       //   6
    std::uint8_t frame;        //   7
};

struct TocReply {
    // Counts the bytes after itself, so a full table gives 2 + 100 * 8 = 802, not 804.
    bytes::Be16 dataLength;                                          //   0
    std::uint8_t firstTrack;                                         //   2
    std::uint8_t lastTrack;                                          //   3
    // Room for 99 tracks and the lead-out, which follows the last track directly and not at a
    // fixed index.
    std::array<TrackDescriptor, kTrackDescriptorCount> descriptors;  //   4
};

// Standard INQUIRY data, as much of it as the command asks for.
struct InquiryReply {
    std::uint8_t peripheral;               //   0
    std::uint8_t removable;                //   1 (bit 7: removable medium)
    std::uint8_t version;                  //   2
    std::uint8_t responseFormat;           //   3
    std::uint8_t additionalLength;         //   4
    std::array<std::uint8_t, 3> flags;     //   5
    // The three texts have fixed widths and no terminating NUL, so their length must come from the
    // array.
    std::array<std::uint8_t, 8> vendor;    //   8
    std::array<std::uint8_t, 16> product;  //  16
    std::array<std::uint8_t, 4> revision;  //  32
    std::array<std::uint8_t, 50> rest;     //  36
};

// One CD-TEXT pack of READ TOC format 5, as the drive writes it.
using CdTextPack = mmc::CdTextPack;

struct CdTextReply {
    // Counts from byte 2, as in the TOC reply: all 256 packs give 2 + 256 * 18 = 4610.
    bytes::Be16 dataLength;                          //   0
    std::array<std::uint8_t, 2> reserved;            //   2
    std::array<CdTextPack, kCdTextPackCount> packs;  //   4
};

static_assert(sizeof(TrackDescriptor) == 8 && aspi::IsWireBlock<TrackDescriptor>);
static_assert(offsetof(TrackDescriptor, reserved1) == 0);
static_assert(offsetof(TrackDescriptor, adrControl) == 1);
static_assert(offsetof(TrackDescriptor, trackNumber) == 2);
static_assert(offsetof(TrackDescriptor, reserved2) == 3);
static_assert(offsetof(TrackDescriptor, address0) == 4);
static_assert(offsetof(TrackDescriptor, minute) == 5);
static_assert(offsetof(TrackDescriptor, second) == 6);
static_assert(offsetof(TrackDescriptor, frame) == 7);

// 4 + 100 * 8. The track list reader also takes its reply size from this struct, so a change here
// alters that command's buffer too.
static_assert(sizeof(TocReply) == 804 && aspi::IsWireBlock<TocReply>);
static_assert(offsetof(TocReply, dataLength) == 0);
static_assert(offsetof(TocReply, firstTrack) == 2);
static_assert(offsetof(TocReply, lastTrack) == 3);
static_assert(offsetof(TocReply, descriptors) == 4);

static_assert(sizeof(InquiryReply) == 86 && aspi::IsWireBlock<InquiryReply>);
static_assert(offsetof(InquiryReply, peripheral) == 0);
static_assert(offsetof(InquiryReply, removable) == 1);
static_assert(offsetof(InquiryReply, version) == 2);
static_assert(offsetof(InquiryReply, responseFormat) == 3);
static_assert(offsetof(InquiryReply, additionalLength) == 4);
static_assert(offsetof(InquiryReply, flags) == 5);
static_assert(offsetof(InquiryReply, vendor) == 8);
static_assert(offsetof(InquiryReply, product) == 16);
static_assert(offsetof(InquiryReply, revision) == 32);
static_assert(offsetof(InquiryReply, rest) == 36);

// 4 + 256 * 18, which holds only while a pack is 18 bytes.
static_assert(sizeof(CdTextReply) == 4612 && aspi::IsWireBlock<CdTextReply>);
static_assert(offsetof(CdTextReply, dataLength) == 0);
static_assert(offsetof(CdTextReply, reserved) == 2);
static_assert(offsetof(CdTextReply, packs) == 4);

}  // namespace readers
