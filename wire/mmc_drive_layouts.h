// SPDX-License-Identifier: GPL-3.0-or-later
// What a drive says about itself and the disc as a whole: GET CONFIGURATION's header and
// profile list, MODE SENSE(10)'s header and the CD capabilities page (2Ah), and READ DISC
// INFORMATION's standard reply. SCSI data is big-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "bytes/byte_order.h"
#include "wire/srb.h"

namespace mmc {

// GET CONFIGURATION: an 8-byte header, then feature descriptors, each a 4-byte header and
// additionalLength bytes.
struct FeatureHeader {
    bytes::Be32 dataLength;                //   0 (bytes after this field)
    std::array<std::uint8_t, 2> reserved;  //   4
    bytes::Be16 currentProfile;            //   6
};

struct FeatureDescriptorHeader {
    bytes::Be16 featureCode;        //   0
    std::uint8_t flags;             //   2 (version in bits 5-2, persistent bit 1, current bit 0)
    std::uint8_t additionalLength;  //   3 (bytes after this header, a multiple of 4)
};

// Feature 0000h, the profile list: one of these per profile the drive has.
struct ProfileDescriptor {
    bytes::Be16 profileNumber;  //   0
    std::uint8_t flags;         //   2 (bit 0: current)
    std::uint8_t reserved;      //   3
};

inline constexpr std::uint16_t kFeatureProfileList = 0x0000;
inline constexpr std::uint8_t kProfileCurrentBit = 0x01;

// Profile numbers.
inline constexpr std::uint16_t kProfileNone = 0x0000;
inline constexpr std::uint16_t kProfileNonRemovableDisk = 0x0001;
inline constexpr std::uint16_t kProfileRemovableDisk = 0x0002;
inline constexpr std::uint16_t kProfileMoErasable = 0x0003;
inline constexpr std::uint16_t kProfileOpticalWriteOnce = 0x0004;
inline constexpr std::uint16_t kProfileAsMo = 0x0005;
inline constexpr std::uint16_t kProfileCdRom = 0x0008;
inline constexpr std::uint16_t kProfileCdR = 0x0009;
inline constexpr std::uint16_t kProfileCdRw = 0x000A;
inline constexpr std::uint16_t kProfileDvdRom = 0x0010;
inline constexpr std::uint16_t kProfileDvdRSequential = 0x0011;
inline constexpr std::uint16_t kProfileDvdRam = 0x0012;
inline constexpr std::uint16_t kProfileDvdRwRestricted = 0x0013;
inline constexpr std::uint16_t kProfileDvdRwSequential = 0x0014;
inline constexpr std::uint16_t kProfileDvdRDlSequential = 0x0015;
inline constexpr std::uint16_t kProfileDvdRDlJump = 0x0016;
inline constexpr std::uint16_t kProfileDvdPlusRw = 0x001A;
inline constexpr std::uint16_t kProfileDvdPlusR = 0x001B;
inline constexpr std::uint16_t kProfileDvdPlusRwDl = 0x002A;
inline constexpr std::uint16_t kProfileDvdPlusRDl = 0x002B;
inline constexpr std::uint16_t kProfileBdRom = 0x0040;
inline constexpr std::uint16_t kProfileBdRSrm = 0x0041;
inline constexpr std::uint16_t kProfileBdRRrm = 0x0042;
inline constexpr std::uint16_t kProfileBdRe = 0x0043;
inline constexpr std::uint16_t kProfileHdDvdRom = 0x0050;
inline constexpr std::uint16_t kProfileHdDvdR = 0x0051;
inline constexpr std::uint16_t kProfileHdDvdRam = 0x0052;
inline constexpr std::uint16_t kProfileNonConforming = 0xFFFF;

// MODE SENSE(10): the 8-byte header, any block descriptors (none with DBD), then the page.
struct ModeParameterHeader10 {
    bytes::Be16 modeDataLength;            //   0 (bytes after this field)
    std::uint8_t mediumType;               //   2
    std::uint8_t deviceSpecific;           //   3
    std::array<std::uint8_t, 2> reserved;  //   4
    bytes::Be16 blockDescriptorLength;     //   6
};

// Page 2Ah up to its write speed descriptor count; older drives end it at byte 19 (page length
// 12h) or 23 (16h), so a reader reads a field only when the page length reaches it.
struct CdCapabilitiesPage {
    std::uint8_t pageCode;                  //   0 (bit 7 PS; 2Ah in bits 5-0)
    std::uint8_t pageLength;                //   1 (bytes after this field)
    std::uint8_t readFlags;                 //   2
    std::uint8_t writeFlags;                //   3
    std::uint8_t capabilities1;             //   4 (audio play, mode 2, multi-session, BUF)
    std::uint8_t capabilities2;             //   5 (CD-DA, R-W, C2, ISRC, UPC, bar code)
    std::uint8_t mechanism;                 //   6 (lock, eject, loading mechanism in bits 7-5)
    std::uint8_t capabilities3;             //   7 (separate volume, changer, R-W in lead-in)
    bytes::Be16 maxReadSpeedKBps;           //   8
    bytes::Be16 volumeLevels;               //  10
    bytes::Be16 bufferKiB;                  //  12
    bytes::Be16 currentReadSpeedKBps;       //  14
    std::uint8_t reserved1;                 //  16
    std::uint8_t digitalOutput;             //  17
    bytes::Be16 maxWriteSpeedKBps;          //  18
    bytes::Be16 currentWriteSpeedKBps;      //  20
    bytes::Be16 copyManagementRevision;     //  22
    std::array<std::uint8_t, 3> reserved2;  //  24
    std::uint8_t rotationControl;           //  27
    bytes::Be16 selectedWriteSpeedKBps;     //  28
    bytes::Be16 writeSpeedDescriptors;      //  30
};

// readFlags (byte 2).
inline constexpr std::uint8_t kReadsCdR = 0x01;
inline constexpr std::uint8_t kReadsCdRw = 0x02;
inline constexpr std::uint8_t kReadsMethod2 = 0x04;
inline constexpr std::uint8_t kReadsDvdRom = 0x08;
inline constexpr std::uint8_t kReadsDvdR = 0x10;
inline constexpr std::uint8_t kReadsDvdRam = 0x20;
// writeFlags (byte 3).
inline constexpr std::uint8_t kWritesCdR = 0x01;
inline constexpr std::uint8_t kWritesCdRw = 0x02;
inline constexpr std::uint8_t kWritesTestWrite = 0x04;
inline constexpr std::uint8_t kWritesDvdR = 0x10;
inline constexpr std::uint8_t kWritesDvdRam = 0x20;
// capabilities1 (byte 4).
inline constexpr std::uint8_t kAudioPlay = 0x01;
inline constexpr std::uint8_t kMode2Form1 = 0x10;
inline constexpr std::uint8_t kMode2Form2 = 0x20;
inline constexpr std::uint8_t kMultiSession = 0x40;
// capabilities2 (byte 5).
inline constexpr std::uint8_t kCdDaCommands = 0x01;
inline constexpr std::uint8_t kCdDaAccurate = 0x02;
inline constexpr std::uint8_t kReadsRwSubChannel = 0x04;
inline constexpr std::uint8_t kReadsC2Pointers = 0x10;
inline constexpr std::uint8_t kReadsIsrc = 0x20;
inline constexpr std::uint8_t kReadsUpc = 0x40;
inline constexpr std::uint8_t kReadsBarCode = 0x80;

// READ DISC INFORMATION, data type 000b: the standard 34 bytes (OPC tables may follow).
struct DiscInformation {
    bytes::Be16 length;                    //   0 (bytes after this field: 32 or more)
    std::uint8_t statusFlags;              //   2 (erasable bit 4, last session 3-2, disc 1-0)
    std::uint8_t firstTrack;               //   3
    std::uint8_t sessionsLow;              //   4
    std::uint8_t firstTrackInLastLow;      //   5
    std::uint8_t lastTrackInLastLow;       //   6
    std::uint8_t validFlags;               //   7 (DID_V, DBC_V, URU, DAC_V, BG format)
    std::uint8_t discType;                 //   8 (00h CD-DA or CD-ROM, 10h CD-I, 20h CD-ROM XA)
    std::uint8_t sessionsHigh;             //   9
    std::uint8_t firstTrackInLastHigh;     //  10
    std::uint8_t lastTrackInLastHigh;      //  11
    bytes::Be32 discIdentification;        //  12
    bytes::Be32 lastLeadInStart;           //  16
    bytes::Be32 lastPossibleLeadOutStart;  //  20
    std::array<std::uint8_t, 8> barCode;   //  24
    std::uint8_t applicationCode;          //  32
    std::uint8_t opcTables;                //  33
};

inline constexpr std::uint8_t kDiscErasableBit = 0x10;
inline constexpr std::uint8_t kDiscStatusMask = 0x03;
inline constexpr std::uint8_t kDiscStatusEmpty = 0x00;
inline constexpr std::uint8_t kDiscStatusIncomplete = 0x01;
inline constexpr std::uint8_t kDiscStatusComplete = 0x02;
inline constexpr std::uint8_t kDiscStatusOther = 0x03;  // e.g. a write-protected random-access disc
inline constexpr std::uint8_t kLastSessionShift = 2;

static_assert(sizeof(FeatureHeader) == 8 && aspi::IsWireBlock<FeatureHeader>);
static_assert(offsetof(FeatureHeader, dataLength) == 0);
static_assert(offsetof(FeatureHeader, reserved) == 4);
static_assert(offsetof(FeatureHeader, currentProfile) == 6);

static_assert(sizeof(FeatureDescriptorHeader) == 4 && aspi::IsWireBlock<FeatureDescriptorHeader>);
static_assert(offsetof(FeatureDescriptorHeader, featureCode) == 0);
static_assert(offsetof(FeatureDescriptorHeader, flags) == 2);
static_assert(offsetof(FeatureDescriptorHeader, additionalLength) == 3);

static_assert(sizeof(ProfileDescriptor) == 4 && aspi::IsWireBlock<ProfileDescriptor>);
static_assert(offsetof(ProfileDescriptor, profileNumber) == 0);
static_assert(offsetof(ProfileDescriptor, flags) == 2);
static_assert(offsetof(ProfileDescriptor, reserved) == 3);

static_assert(sizeof(ModeParameterHeader10) == 8 && aspi::IsWireBlock<ModeParameterHeader10>);
static_assert(offsetof(ModeParameterHeader10, modeDataLength) == 0);
static_assert(offsetof(ModeParameterHeader10, mediumType) == 2);
static_assert(offsetof(ModeParameterHeader10, deviceSpecific) == 3);
static_assert(offsetof(ModeParameterHeader10, reserved) == 4);
static_assert(offsetof(ModeParameterHeader10, blockDescriptorLength) == 6);

static_assert(sizeof(CdCapabilitiesPage) == 32 && aspi::IsWireBlock<CdCapabilitiesPage>);
static_assert(offsetof(CdCapabilitiesPage, pageCode) == 0);
static_assert(offsetof(CdCapabilitiesPage, pageLength) == 1);
static_assert(offsetof(CdCapabilitiesPage, readFlags) == 2);
static_assert(offsetof(CdCapabilitiesPage, writeFlags) == 3);
static_assert(offsetof(CdCapabilitiesPage, capabilities1) == 4);
static_assert(offsetof(CdCapabilitiesPage, capabilities2) == 5);
static_assert(offsetof(CdCapabilitiesPage, mechanism) == 6);
static_assert(offsetof(CdCapabilitiesPage, capabilities3) == 7);
static_assert(offsetof(CdCapabilitiesPage, maxReadSpeedKBps) == 8);
static_assert(offsetof(CdCapabilitiesPage, volumeLevels) == 10);
static_assert(offsetof(CdCapabilitiesPage, bufferKiB) == 12);
static_assert(offsetof(CdCapabilitiesPage, currentReadSpeedKBps) == 14);
static_assert(offsetof(CdCapabilitiesPage, reserved1) == 16);
static_assert(offsetof(CdCapabilitiesPage, digitalOutput) == 17);
static_assert(offsetof(CdCapabilitiesPage, maxWriteSpeedKBps) == 18);
static_assert(offsetof(CdCapabilitiesPage, currentWriteSpeedKBps) == 20);
static_assert(offsetof(CdCapabilitiesPage, copyManagementRevision) == 22);
static_assert(offsetof(CdCapabilitiesPage, reserved2) == 24);
static_assert(offsetof(CdCapabilitiesPage, rotationControl) == 27);
static_assert(offsetof(CdCapabilitiesPage, selectedWriteSpeedKBps) == 28);
static_assert(offsetof(CdCapabilitiesPage, writeSpeedDescriptors) == 30);

static_assert(sizeof(DiscInformation) == 34 && aspi::IsWireBlock<DiscInformation>);
static_assert(offsetof(DiscInformation, length) == 0);
static_assert(offsetof(DiscInformation, statusFlags) == 2);
static_assert(offsetof(DiscInformation, firstTrack) == 3);
static_assert(offsetof(DiscInformation, sessionsLow) == 4);
static_assert(offsetof(DiscInformation, firstTrackInLastLow) == 5);
static_assert(offsetof(DiscInformation, lastTrackInLastLow) == 6);
static_assert(offsetof(DiscInformation, validFlags) == 7);
static_assert(offsetof(DiscInformation, discType) == 8);
static_assert(offsetof(DiscInformation, sessionsHigh) == 9);
static_assert(offsetof(DiscInformation, firstTrackInLastHigh) == 10);
static_assert(offsetof(DiscInformation, lastTrackInLastHigh) == 11);
static_assert(offsetof(DiscInformation, discIdentification) == 12);
static_assert(offsetof(DiscInformation, lastLeadInStart) == 16);
static_assert(offsetof(DiscInformation, lastPossibleLeadOutStart) == 20);
static_assert(offsetof(DiscInformation, barCode) == 24);
static_assert(offsetof(DiscInformation, applicationCode) == 32);
static_assert(offsetof(DiscInformation, opcTables) == 33);

}  // namespace mmc
