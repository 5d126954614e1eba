// SPDX-License-Identifier: GPL-3.0-or-later
// SCSI sense data as a request block's sense area holds it: the fixed-format layout, the
// response codes that say which format a device chose, and the keys and codes this program
// names. Both the layer and the program read and write sense through these names only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "wire/srb.h"

namespace scsi {

// The first 16 bytes of fixed-format sense data, all that a request block's sense area holds.
struct FixedSense {
    std::uint8_t responseCode;                //   0 (0x70: current error, fixed format)
    std::uint8_t obsolete;                    //   1
    std::uint8_t senseKey;                    //   2 (low four bits; ILI, EOM, FILEMARK above)
    std::array<std::uint8_t, 4> information;  //   3
    std::uint8_t additionalLength;            //   7 (10: the standard 18 bytes)
    std::array<std::uint8_t, 4> specific;     //   8
    std::uint8_t asc;                         //  12
    std::uint8_t ascq;                        //  13
    std::uint8_t fruCode;                     //  14
    std::uint8_t keySpecific;                 //  15 (first of three)
};

inline constexpr std::size_t kSenseResponseCodeOffset = 0;
inline constexpr std::size_t kSenseKeyOffset = 2;
inline constexpr std::size_t kSenseAdditionalLengthOffset = 7;
inline constexpr std::size_t kAdditionalSenseCodeOffset = 12;
inline constexpr std::size_t kAdditionalSenseQualifierOffset = 13;

static_assert(sizeof(FixedSense) == aspi::kSenseCapacity && aspi::IsWireBlock<FixedSense>);
static_assert(offsetof(FixedSense, responseCode) == kSenseResponseCodeOffset);
static_assert(offsetof(FixedSense, obsolete) == 1);
static_assert(offsetof(FixedSense, senseKey) == kSenseKeyOffset);
static_assert(offsetof(FixedSense, information) == 3);
static_assert(offsetof(FixedSense, additionalLength) == kSenseAdditionalLengthOffset);
static_assert(offsetof(FixedSense, specific) == 8);
static_assert(offsetof(FixedSense, asc) == kAdditionalSenseCodeOffset);
static_assert(offsetof(FixedSense, ascq) == kAdditionalSenseQualifierOffset);
static_assert(offsetof(FixedSense, fruCode) == 14);
static_assert(offsetof(FixedSense, keySpecific) == 15);

// Descriptor format keeps the key and the codes in its header, before the descriptors.
struct DescriptorSenseHeader {
    std::uint8_t responseCode;             //   0 (0x72: current error, descriptor format)
    std::uint8_t senseKey;                 //   1 (low four bits)
    std::uint8_t asc;                      //   2
    std::uint8_t ascq;                     //   3
    std::array<std::uint8_t, 3> reserved;  //   4
    std::uint8_t additionalLength;         //   7 (the descriptors' bytes)
};

inline constexpr std::size_t kDescriptorSenseKeyOffset = 1;
inline constexpr std::size_t kDescriptorAdditionalSenseCodeOffset = 2;
inline constexpr std::size_t kDescriptorAdditionalSenseQualifierOffset = 3;

static_assert(sizeof(DescriptorSenseHeader) == 8 && aspi::IsWireBlock<DescriptorSenseHeader>);
static_assert(offsetof(DescriptorSenseHeader, responseCode) == kSenseResponseCodeOffset);
static_assert(offsetof(DescriptorSenseHeader, senseKey) == kDescriptorSenseKeyOffset);
static_assert(offsetof(DescriptorSenseHeader, asc) == kDescriptorAdditionalSenseCodeOffset);
static_assert(offsetof(DescriptorSenseHeader, ascq) == kDescriptorAdditionalSenseQualifierOffset);
static_assert(offsetof(DescriptorSenseHeader, reserved) == 4);
static_assert(offsetof(DescriptorSenseHeader, additionalLength) == kSenseAdditionalLengthOffset);

// Byte 0 without its VALID bit: fixed or descriptor format, of a current or a deferred error.
inline constexpr std::uint8_t kSenseResponseCodeMask = 0x7F;
inline constexpr std::uint8_t kSenseFixedCurrent = 0x70;
inline constexpr std::uint8_t kSenseFixedDeferred = 0x71;
inline constexpr std::uint8_t kSenseDescriptorCurrent = 0x72;
inline constexpr std::uint8_t kSenseDescriptorDeferred = 0x73;
// Byte 2's low nibble is the sense key.
inline constexpr std::uint8_t kSenseKeyMask = 0x0F;

[[nodiscard]] constexpr bool IsFixedFormatSense(std::uint8_t responseCode) {
    const auto code = static_cast<std::uint8_t>(responseCode & kSenseResponseCodeMask);
    return code == kSenseFixedCurrent || code == kSenseFixedDeferred;
}

[[nodiscard]] constexpr bool IsDescriptorFormatSense(std::uint8_t responseCode) {
    const auto code = static_cast<std::uint8_t>(responseCode & kSenseResponseCodeMask);
    return code == kSenseDescriptorCurrent || code == kSenseDescriptorDeferred;
}

// Sense keys.
inline constexpr std::uint8_t kSenseKeyNotReady = 0x02;
inline constexpr std::uint8_t kSenseKeyIllegalRequest = 0x05;
inline constexpr std::uint8_t kSenseKeyUnitAttention = 0x06;

// Additional sense codes and qualifiers.
inline constexpr std::uint8_t kAscNotReady = 0x04;  // LOGICAL UNIT NOT READY
inline constexpr std::uint8_t kAscqBecomingReady = 0x01;
inline constexpr std::uint8_t kAscqOperationInProgress = 0x07;
inline constexpr std::uint8_t kAscqLongWriteInProgress = 0x08;
inline constexpr std::uint8_t kAscInvalidOperationCode = 0x20;
inline constexpr std::uint8_t kAscLbaOutOfRange = 0x21;  // LOGICAL BLOCK ADDRESS OUT OF RANGE
inline constexpr std::uint8_t kAscInvalidFieldInCdb = 0x24;
inline constexpr std::uint8_t kAscMediumMayHaveChanged = 0x28;
inline constexpr std::uint8_t kAscMediumNotPresent = 0x3A;
inline constexpr std::uint8_t kAscIllegalModeForTrack = 0x64;

}  // namespace scsi
