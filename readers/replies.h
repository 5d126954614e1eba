// SPDX-License-Identifier: GPL-3.0-or-later
// The reply areas of the window's three commands, the size their CDBs ask for, made of the wire
// layer's reply layouts.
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

// READ TOC format 0: the header and room for 99 tracks and the lead-out.
struct TocReply {
    mmc::TocHeader header;                                                   //   0
    std::array<mmc::TocTrackDescriptor, kTrackDescriptorCount> descriptors;  //   4
};

// Standard INQUIRY data, and room for as much more as the command asks for.
struct InquiryReply {
    mmc::StandardInquiry standard;      //   0
    std::array<std::uint8_t, 50> rest;  //  36
};

// One CD-TEXT pack of READ TOC format 5, as the drive writes it.
using CdTextPack = mmc::CdTextPack;

struct CdTextReply {
    // Counts from byte 2, as in the TOC reply: all 256 packs give 2 + 256 * 18 = 4610.
    bytes::Be16 dataLength;                          //   0
    std::array<std::uint8_t, 2> reserved;            //   2
    std::array<CdTextPack, kCdTextPackCount> packs;  //   4
};

static_assert(sizeof(TocReply) == 804 && aspi::IsWireBlock<TocReply>);
static_assert(offsetof(TocReply, header) == 0);
static_assert(offsetof(TocReply, descriptors) == 4);

static_assert(sizeof(InquiryReply) == 86 && aspi::IsWireBlock<InquiryReply>);
static_assert(offsetof(InquiryReply, standard) == 0);
static_assert(offsetof(InquiryReply, rest) == 36);

// 4 + 256 * 18, which holds only while a pack is 18 bytes.
static_assert(sizeof(CdTextReply) == 4612 && aspi::IsWireBlock<CdTextReply>);
static_assert(offsetof(CdTextReply, dataLength) == 0);
static_assert(offsetof(CdTextReply, reserved) == 2);
static_assert(offsetof(CdTextReply, packs) == 4);

}  // namespace readers
