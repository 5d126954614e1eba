// SPDX-License-Identifier: GPL-3.0-or-later
#include "readers/capabilities_reader.h"

#include <algorithm>
#include <array>
#include <utility>

#include "aspi/command_labels.h"
#include "readers/cdbs.h"
#include "readers/reply_bytes.h"
#include "text/hex_byte.h"
#include "wire/mmc_drive_layouts.h"
#include "wire/opcodes.h"

namespace readers {
namespace {

using Flag = std::pair<std::uint8_t, const char*>;

// The media a CD-ROM drive reads goes without saying and has no bit.
constexpr std::array<Flag, 5> kReadMedia = {{
    {mmc::kReadsCdR, "CD-R"},
    {mmc::kReadsCdRw, "CD-RW"},
    {mmc::kReadsDvdRom, "DVD-ROM"},
    {mmc::kReadsDvdR, "DVD-R"},
    {mmc::kReadsDvdRam, "DVD-RAM"},
}};
// Tested against capabilities2 (byte 5 of the page). A flag means something only in its own byte,
// so each table must stay paired with its field in DecodeCapabilities.
constexpr std::array<Flag, 6> kReadData = {{
    {mmc::kCdDaCommands, "CD-DA"},
    {mmc::kReadsRwSubChannel, "R-W sub-channel"},
    {mmc::kReadsC2Pointers, "C2 pointers"},
    {mmc::kReadsIsrc, "ISRC"},
    {mmc::kReadsUpc, "UPC"},
    {mmc::kReadsBarCode, "bar code"},
}};
// Tested against capabilities1, byte 4 of the page.
constexpr std::array<Flag, 3> kReadModes = {{
    {mmc::kMode2Form1, "mode 2 form 1"},
    {mmc::kMode2Form2, "mode 2 form 2"},
    {mmc::kMultiSession, "multi-session"},
}};
constexpr std::array<Flag, 5> kWrites = {{
    {mmc::kWritesCdR, "CD-R"},
    {mmc::kWritesCdRw, "CD-RW"},
    {mmc::kWritesDvdR, "DVD-R"},
    {mmc::kWritesDvdRam, "DVD-RAM"},
    {mmc::kWritesTestWrite, "test write"},
}};

// The mode data length counts from byte 2; the page length from byte 2 of the page.
constexpr std::size_t kModeLengthEnd = offsetof(mmc::ModeParameterHeader10, mediumType);
constexpr std::size_t kPageLengthEnd = offsetof(mmc::CdCapabilitiesPage, readFlags);

// Appends to what is already in the list, in table order, so the order of the entries is the order
// of the names in the result.
template <std::size_t N>
void AddSet(std::vector<std::string>& names, std::uint8_t bits, const std::array<Flag, N>& flags) {
    for (const auto& [bit, name] : flags) {
        if ((bits & bit) != 0) {
            names.emplace_back(name);
        }
    }
}

// Whether the page length reaches the end of a field.
bool Holds(std::size_t pageLength, std::size_t fieldEnd) {
    // The length leaves out the page's first two bytes, hence the addition: length 2 reaches the
    // end of byte 3 (2 + 2 >= 4) but not of byte 5 (4 < 6).
    return kPageLengthEnd + pageLength >= fieldEnd;
}

std::optional<std::uint16_t> Field(std::size_t pageLength, std::size_t offset,
                                   const bytes::Be16& field) {
    if (!Holds(pageLength, offset + sizeof(field))) {
        return std::nullopt;
    }
    return field.Get();
}

// The read bits are in bytes 2, 4 and 5; the write bits in byte 3.
constexpr std::size_t kReadBitsEnd = offsetof(mmc::CdCapabilitiesPage, capabilities2) + 1;
// Ends at 4 where the read bits end at 6, so a page of length 2 or 3 gives its writes but no
// reads.
constexpr std::size_t kWriteBitsEnd = offsetof(mmc::CdCapabilitiesPage, writeFlags) + 1;

}  // namespace

// Walks from the mode header over the block descriptors to the page, then takes each value only if
// the page length covers it.
ReadResult<Capabilities> DecodeCapabilities(std::span<const std::uint8_t> reply) {
    const auto header = ReadWire<mmc::ModeParameterHeader10>(reply, 0);
    if (!header) {
        return Invalid("invalid reply (no mode header)");
    }
    if (auto cut =
            CutShort(reply, kModeLengthEnd, header->modeDataLength.Get(), kModeSenseReplyBytes)) {
        return *cut;
    }
    const std::span<const std::uint8_t> counted =
        CutToLength(reply, kModeLengthEnd, header->modeDataLength.Get());
    const std::size_t pageStart =
        sizeof(mmc::ModeParameterHeader10) + header->blockDescriptorLength.Get();
    // The page is copied whole with zeros past what the drive sent; its length says how far.
    std::array<std::uint8_t, sizeof(mmc::CdCapabilitiesPage)> pageBytes{};
    // Must come before subspan, which may not start past the end, and it also keeps the
    // subtraction from rest.size() below from wrapping.
    if (pageStart + kPageLengthEnd > counted.size()) {
        return Invalid("invalid reply (no mode page)");
    }
    const std::span<const std::uint8_t> rest = counted.subspan(pageStart);
    std::copy_n(rest.begin(), std::min(rest.size(), pageBytes.size()), pageBytes.begin());
    const auto page = *ReadWire<mmc::CdCapabilitiesPage>(pageBytes, 0);
    if ((page.pageCode & mmc::kModePageCodeMask) != mmc::kModePageCdCapabilities) {
        return Invalid("invalid reply (mode page " +
                       text::HexByte(page.pageCode & mmc::kModePageCodeMask) + "h, not 2Ah)");
    }
    // The smaller of the stated length and what arrived, so the zeros that fill up the copy are
    // never taken for values of the drive.
    const std::size_t pageLength =
        std::min<std::size_t>(page.pageLength, rest.size() - kPageLengthEnd);
    if (!Holds(pageLength, kWriteBitsEnd)) {
        return Invalid("invalid reply (page length " + std::to_string(page.pageLength) + ")");
    }
    Capabilities capabilities;
    // Set even if no bit is on: an empty list means the drive claims none, an absent one that the
    // page ended too early.
    if (Holds(pageLength, kReadBitsEnd)) {
        capabilities.reads.emplace();
        AddSet(*capabilities.reads, page.readFlags, kReadMedia);
        AddSet(*capabilities.reads, page.capabilities2, kReadData);
        AddSet(*capabilities.reads, page.capabilities1, kReadModes);
    }
    // Needs no test of its own, as a page ending before the write bits was refused above.
    capabilities.writes.emplace();
    AddSet(*capabilities.writes, page.writeFlags, kWrites);
    capabilities.maxReadSpeedKBps = Field(
        pageLength, offsetof(mmc::CdCapabilitiesPage, maxReadSpeedKBps), page.maxReadSpeedKBps);
    capabilities.bufferKiB =
        Field(pageLength, offsetof(mmc::CdCapabilitiesPage, bufferKiB), page.bufferKiB);
    return capabilities;
}

ReadResult<Capabilities> ReadCapabilities(aspi::CommandContext& context,
                                          aspi::DeviceLocation location) {
    // The same reply size goes to the command here and to the cut-short check in
    // DecodeCapabilities; the two must agree.
    return SendAndDecode(context, location, kModeSenseCdCapabilities, kModeSenseReplyBytes,
                         aspi::kModeSenseCapabilitiesLabel, DecodeCapabilities);
}

}  // namespace readers
