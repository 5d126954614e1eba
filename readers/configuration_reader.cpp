// SPDX-License-Identifier: GPL-3.0-or-later
#include "readers/configuration_reader.h"

#include <array>
#include <utility>

#include "aspi/command_labels.h"
#include "readers/cdbs.h"
#include "readers/reply_bytes.h"
#include "text/hex_byte.h"
#include "wire/mmc_drive_layouts.h"

namespace readers {
namespace {

// Turns a GET CONFIGURATION reply into the current profile and the list of profiles the drive has,
// and turns profile numbers into words. ReadProfiles sends the command and hands the reply bytes
// to DecodeProfiles, which checks the lengths from the outside in: the header, then the counted
// data, then the first feature, then each profile entry. A reply that fails any check gives a
// ReadFailure and no partial list. ProfileName works on its own from the table below.
constexpr std::array<std::pair<std::uint16_t, const char*>, 28> kProfileNames = {{
    {mmc::kProfileNone, "none"},
    {mmc::kProfileNonRemovableDisk, "non-removable disk"},
    {mmc::kProfileRemovableDisk, "removable disk"},
    {mmc::kProfileMoErasable, "MO erasable"},
    {mmc::kProfileOpticalWriteOnce, "optical write once"},
    {mmc::kProfileAsMo, "AS-MO"},
    {mmc::kProfileCdRom, "CD-ROM"},
    {mmc::kProfileCdR, "CD-R"},
    {mmc::kProfileCdRw, "CD-RW"},
    {mmc::kProfileDvdRom, "DVD-ROM"},
    {mmc::kProfileDvdRSequential, "DVD-R"},
    {mmc::kProfileDvdRam, "DVD-RAM"},
    {mmc::kProfileDvdRwRestricted, "DVD-RW restricted overwrite"},
    {mmc::kProfileDvdRwSequential, "DVD-RW"},
    {mmc::kProfileDvdRDlSequential, "DVD-R DL"},
    {mmc::kProfileDvdRDlJump, "DVD-R DL layer jump"},
    {mmc::kProfileDvdPlusRw, "DVD+RW"},
    {mmc::kProfileDvdPlusR, "DVD+R"},
    {mmc::kProfileDvdPlusRwDl, "DVD+RW DL"},
    {mmc::kProfileDvdPlusRDl, "DVD+R DL"},
    {mmc::kProfileBdRom, "BD-ROM"},
    {mmc::kProfileBdRSrm, "BD-R"},
    {mmc::kProfileBdRRrm, "BD-R random"},
    {mmc::kProfileBdRe, "BD-RE"},
    {mmc::kProfileHdDvdRom, "HD DVD-ROM"},
    {mmc::kProfileHdDvdR, "HD DVD-R"},
    {mmc::kProfileHdDvdRam, "HD DVD-RAM"},
    {mmc::kProfileNonConforming, "non-conforming"},
}};

// The feature header's data length counts from byte 4.
constexpr std::size_t kDataLengthEnd = offsetof(mmc::FeatureHeader, reserved);

}  // namespace

std::string ProfileName(std::uint16_t profile) {
    for (const auto& [number, name] : kProfileNames) {
        if (number == profile) {
            return name;
        }
    }
    // The high byte goes first and the cast drops it from the second half: 0x1234 gives 12, then
    // 34.
    return "profile 0x" + text::HexByte(static_cast<std::uint8_t>(profile >> 8)) +
           text::HexByte(static_cast<std::uint8_t>(profile));
}

ReadResult<Profiles> DecodeProfiles(std::span<const std::uint8_t> reply) {
    const auto header = ReadWire<mmc::FeatureHeader>(reply, 0);
    // The length leaves out its own four bytes, so even a reply without features must count the
    // four header bytes that follow them.
    if (!header || header->dataLength.Get() < sizeof(mmc::FeatureHeader) - kDataLengthEnd) {
        return Invalid("invalid reply (no feature header)");
    }
    if (auto cut =
            CutShort(reply, kDataLengthEnd, header->dataLength.Get(), kConfigurationReplyBytes)) {
        return *cut;
    }
    // Everything after the header is read from this span, because the reply may be the whole area
    // with zeros where the drive wrote nothing, and those would decode as profile 0.
    const std::span<const std::uint8_t> counted =
        CutToLength(reply, kDataLengthEnd, header->dataLength.Get());
    const auto feature =
        ReadWire<mmc::FeatureDescriptorHeader>(counted, sizeof(mmc::FeatureHeader));
    if (!feature || feature->featureCode.Get() != mmc::kFeatureProfileList) {
        return Invalid("invalid reply (no profile list)");
    }
    Profiles profiles;
    profiles.current = header->currentProfile.Get();
    const std::size_t listStart = sizeof(mmc::FeatureHeader) + sizeof(mmc::FeatureDescriptorHeader);
    // Only whole entries are taken: with 4-byte entries, an additional length of 10 gives those at
    // 0 and 4 and ignores the last two bytes. A length of 0 gives an empty list, not a failure.
    for (std::size_t offset = 0;
         offset + sizeof(mmc::ProfileDescriptor) <= feature->additionalLength;
         offset += sizeof(mmc::ProfileDescriptor)) {
        const auto profile = ReadWire<mmc::ProfileDescriptor>(counted, listStart + offset);
        // The feature claims more entries than the counted data holds.
        if (!profile) {
            return Invalid("invalid reply (profile list cut short)");
        }
        profiles.all.push_back(profile->profileNumber.Get());
    }
    return profiles;
}

ReadResult<Profiles> ReadProfiles(aspi::CommandContext& context, aspi::DeviceLocation location) {
    return SendAndDecode(context, location, kGetProfileList, kConfigurationReplyBytes,
                         aspi::kGetConfigurationLabel, DecodeProfiles);
}

}  // namespace readers
