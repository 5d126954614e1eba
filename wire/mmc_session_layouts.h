// SPDX-License-Identifier: GPL-3.0-or-later
// READ TOC's session replies (formats 1 and 2) and the control bits every TOC descriptor carries
// in the low four bits of its ADR/control byte. SCSI data is big-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "bytes/byte_order.h"
#include "wire/srb.h"

namespace mmc {

// Control bits, the low nibble of an ADR/control byte (of formats 0, 1 and 2 and of sub-channel
// replies). Audio tracks read the bits as shown; a data track has kControlData set and its bit 0
// means recorded incrementally instead of pre-emphasis.
inline constexpr std::uint8_t kControlMask = 0x0F;
inline constexpr std::uint8_t kControlPreEmphasis = 0x01;
inline constexpr std::uint8_t kControlCopyPermitted = 0x02;
inline constexpr std::uint8_t kControlData = 0x04;
inline constexpr std::uint8_t kControlFourChannel = 0x08;
inline constexpr std::uint8_t kAdrShift = 4;
inline constexpr std::uint8_t kAdrPosition = 1;  // the Q channel gives the position

inline constexpr std::uint8_t kLeadOutTrackNumber = 0xAA;

// Format 1, session information: the header, then one descriptor, for the first track of the
// last complete session.
struct SessionInfoHeader {
    bytes::Be16 dataLength;     //   0 (bytes after this field: 10)
    std::uint8_t firstSession;  //   2 (first complete session, 1)
    std::uint8_t lastSession;   //   3 (last complete session)
};

struct SessionInfoDescriptor {
    std::uint8_t reserved1;               //   0
    std::uint8_t adrControl;              //   1
    std::uint8_t firstTrackInLast;        //   2 (first track of the last session)
    std::uint8_t reserved2;               //   3
    std::array<std::uint8_t, 4> address;  //   4 (its start: 0, M, S, F or a block address)
};

// Format 2, full TOC: the header, then the raw Q-channel entries of every session's lead-in.
struct FullTocHeader {
    bytes::Be16 dataLength;     //   0 (bytes after this field: 2 + 11 per descriptor)
    std::uint8_t firstSession;  //   2
    std::uint8_t lastSession;   //   3
};

// POINT 01h to 63h: a track, PMIN/PSEC/PFRAME its start. POINT A0h: PMIN the first track of the
// session, PSEC the disc type; A1h: PMIN the last track; A2h: PMSF the session's lead-out;
// B0h (ADR 5): MIN/SEC/FRAME the next session's program area, PMSF the last possible lead-out;
// C0h (ADR 5): the first lead-in of the disc.
struct FullTocDescriptor {
    std::uint8_t session;     //   0
    std::uint8_t adrControl;  //   1
    std::uint8_t tno;         //   2 (0 in the lead-in)
    std::uint8_t point;       //   3
    std::uint8_t minute;      //   4
    std::uint8_t second;      //   5
    std::uint8_t frame;       //   6
    std::uint8_t zero;        //   7 (HOUR on DDCD)
    std::uint8_t pMinute;     //   8
    std::uint8_t pSecond;     //   9
    std::uint8_t pFrame;      //  10
};

inline constexpr std::uint8_t kPointFirstTrack = 0xA0;
inline constexpr std::uint8_t kPointLastTrack = 0xA1;
inline constexpr std::uint8_t kPointLeadOut = 0xA2;
inline constexpr std::uint8_t kPointNextSession = 0xB0;
inline constexpr std::uint8_t kPointFirstLeadIn = 0xC0;
inline constexpr std::uint8_t kMaxTrackPoint = 0x63;  // track 99

static_assert(sizeof(SessionInfoHeader) == 4 && aspi::IsWireBlock<SessionInfoHeader>);
static_assert(offsetof(SessionInfoHeader, dataLength) == 0);
static_assert(offsetof(SessionInfoHeader, firstSession) == 2);
static_assert(offsetof(SessionInfoHeader, lastSession) == 3);

static_assert(sizeof(SessionInfoDescriptor) == 8 && aspi::IsWireBlock<SessionInfoDescriptor>);
static_assert(offsetof(SessionInfoDescriptor, reserved1) == 0);
static_assert(offsetof(SessionInfoDescriptor, adrControl) == 1);
static_assert(offsetof(SessionInfoDescriptor, firstTrackInLast) == 2);
static_assert(offsetof(SessionInfoDescriptor, reserved2) == 3);
static_assert(offsetof(SessionInfoDescriptor, address) == 4);

static_assert(sizeof(FullTocHeader) == 4 && aspi::IsWireBlock<FullTocHeader>);
static_assert(offsetof(FullTocHeader, dataLength) == 0);
static_assert(offsetof(FullTocHeader, firstSession) == 2);
static_assert(offsetof(FullTocHeader, lastSession) == 3);

static_assert(sizeof(FullTocDescriptor) == 11 && aspi::IsWireBlock<FullTocDescriptor>);
static_assert(offsetof(FullTocDescriptor, session) == 0);
static_assert(offsetof(FullTocDescriptor, adrControl) == 1);
static_assert(offsetof(FullTocDescriptor, tno) == 2);
static_assert(offsetof(FullTocDescriptor, point) == 3);
static_assert(offsetof(FullTocDescriptor, minute) == 4);
static_assert(offsetof(FullTocDescriptor, second) == 5);
static_assert(offsetof(FullTocDescriptor, frame) == 6);
static_assert(offsetof(FullTocDescriptor, zero) == 7);
static_assert(offsetof(FullTocDescriptor, pMinute) == 8);
static_assert(offsetof(FullTocDescriptor, pSecond) == 9);
static_assert(offsetof(FullTocDescriptor, pFrame) == 10);

}  // namespace mmc
