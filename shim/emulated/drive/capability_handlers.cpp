// SPDX-License-Identifier: GPL-3.0-or-later
// What the drive says about itself: its profiles (GET CONFIGURATION) and its CD capabilities
// (MODE SENSE(10) page 2Ah).
#include "shim/emulated/drive/command_handlers.h"
#include "shim/emulated/drive/reply_building.h"
#include "wire/mmc_drive_layouts.h"
#include "wire/opcodes.h"
#include "wire/srb.h"

namespace shim::handlers {
namespace {

constexpr std::uint8_t kProfileListFlags = 0x03;  // version 0, persistent, current
constexpr std::uint8_t kPageControlShift = 6;
constexpr std::uint8_t kPageControlChangeable = 1;
constexpr std::uint8_t kPageControlSaved = 3;
constexpr std::uint8_t kAllPages = 0x3F;

// Loading by tray (001b in bits 7-5), with eject and a lock.
constexpr std::uint8_t kTrayMechanism = 0x20 | 0x08 | 0x01;
constexpr std::uint16_t kVolumeLevels = 256;

}  // namespace

CommandReply GetConfiguration(const DriveDescription& drive, Cdb cdb) {
    if (drive.deviceType != aspi::DTYPE_CDROM) {
        return Refuse(kInvalidOperationCode);  // an MMC command, which other devices lack
    }
    const std::uint8_t requestType = cdb[1] & 0x03;
    const std::uint16_t startingFeature = static_cast<std::uint16_t>(cdb[2] << 8 | cdb[3]);
    if (requestType == 0x03) {
        return Refuse(kInvalidField);  // a reserved request type
    }
    // The profile list is the one feature emulated; it is always current.
    const bool profileList = startingFeature == mmc::kFeatureProfileList;
    const DriveCapabilities& own = drive.capabilities;
    const std::uint16_t current = drive.disc ? own.profile : mmc::kProfileNone;

    std::vector<std::uint8_t> features;
    if (profileList) {
        mmc::FeatureDescriptorHeader feature{};
        feature.featureCode.Set(mmc::kFeatureProfileList);
        feature.flags = kProfileListFlags;
        feature.additionalLength =
            static_cast<std::uint8_t>(own.profiles.size() * sizeof(mmc::ProfileDescriptor));
        Append(features, feature);
        for (const std::uint16_t number : own.profiles) {
            mmc::ProfileDescriptor profile{};
            profile.profileNumber.Set(number);
            profile.flags = number == current ? mmc::kProfileCurrentBit : 0;
            Append(features, profile);
        }
    }
    mmc::FeatureHeader header{};
    header.dataLength.Set(static_cast<std::uint32_t>(sizeof(header) - 4 + features.size()));
    header.currentProfile.Set(current);
    CommandReply reply{Good(), {}};
    Append(reply.data, header);
    reply.data.insert(reply.data.end(), features.begin(), features.end());
    return reply;
}

CommandReply ModeSense10(const DriveDescription& drive, Cdb cdb) {
    if (drive.deviceType != aspi::DTYPE_CDROM) {
        return Refuse(kInvalidField);  // no device but a CD device has page 2Ah
    }
    const std::uint8_t pageControl = cdb[2] >> kPageControlShift;
    const std::uint8_t page = cdb[2] & mmc::kModePageCodeMask;
    // Page 2Ah is the one page emulated (and so all that "all pages" holds); nothing is saved.
    if ((page != mmc::kModePageCdCapabilities && page != kAllPages) || cdb[3] != 0 ||
        pageControl == kPageControlSaved) {
        return Refuse(kInvalidField);
    }
    mmc::CdCapabilitiesPage capabilities{};
    capabilities.pageCode = mmc::kModePageCdCapabilities;
    capabilities.pageLength = sizeof(capabilities) - 2;
    // Nothing of the page can be changed: its changeable values are all zero.
    if (pageControl != kPageControlChangeable) {
        const DriveCapabilities& own = drive.capabilities;
        capabilities.readFlags = own.reads;
        capabilities.writeFlags = own.writes;
        capabilities.capabilities1 =
            mmc::kAudioPlay | mmc::kMode2Form1 | mmc::kMode2Form2 | mmc::kMultiSession;
        capabilities.capabilities2 =
            mmc::kCdDaCommands | mmc::kCdDaAccurate | mmc::kReadsIsrc | mmc::kReadsUpc;
        capabilities.mechanism = kTrayMechanism;
        capabilities.maxReadSpeedKBps.Set(own.maxReadSpeedKBps);
        capabilities.volumeLevels.Set(kVolumeLevels);
        capabilities.bufferKiB.Set(own.bufferKiB);
        capabilities.currentReadSpeedKBps.Set(own.maxReadSpeedKBps);
    }
    mmc::ModeParameterHeader10 header{};
    header.modeDataLength.Set(sizeof(header) - 2 + sizeof(capabilities));
    CommandReply reply{Good(), {}};
    Append(reply.data, header);
    Append(reply.data, capabilities);
    return reply;
}

}  // namespace shim::handlers
