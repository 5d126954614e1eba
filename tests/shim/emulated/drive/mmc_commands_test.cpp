// SPDX-License-Identifier: GPL-3.0-or-later
// The commands beyond the window's three: sessions, the Q sub-channel's codes, the drive's
// profiles and capabilities, and the disc information, each from the bus file.
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shim/emulated/drive/command_table.h"
#include "tests/support/shim_bus.h"

namespace {

using testing_support::ExecCommand;
using testing_support::ManualBus;
using Bytes = std::vector<std::uint8_t>;

// Sends single CDBs to an emulated drive described in JSON and compares the replies byte for byte
// with what the disc layout implies. BusWithDrive wraps a drive description in a bus that has a
// disk at target 0 and the drive at target 3. Answer runs one command that must succeed and
// returns the whole buffer, so expected replies are filled up with zeros by PaddedTo. Refusals
// build their bus themselves, because they need the sense data and sometimes the disk. The last
// test walks the command table instead of fixed CDBs and checks the behaviours a bus file can
// attach to a command.
std::string BusWithDrive(const std::string& drive) {
    return R"({"adapters": [{"devices": [{"target": 0, "type": 0},
                                         {"target": 3, "type": 5, "drive": )" +
           drive + "}]}]}";
}

// An Enhanced CD: two audio tracks in session 1, a data track in session 2.
constexpr const char* kEnhancedDisc = R"({"disc": {
    "catalog": "0724384260026",
    "tracks": [{"start": "00:02:00", "flags": ["DCP"], "isrc": "USAAA9900001"},
               {"start": "03:00:00", "flags": ["PRE"]},
               {"start": "06:00:00", "data": true, "session": 2}],
    "leadOut": "08:00:00"}})";

// The drive is present but holds no medium: commands that need a disc end in sense 02h/3Ah, while
// the profile and capability queries still answer.
constexpr const char* kEmptyTray = R"({"disc": null})";

// Returns bufLen bytes, not just those the drive sent. With a buffer larger than the CDB's
// allocation length, the zeros after the reply also show that nothing was written beyond it.
Bytes Answer(const std::string& drive, const Bytes& cdb, std::uint32_t bufLen = 64) {
    ManualBus bus(BusWithDrive(drive));
    ExecCommand command(cdb, bufLen);
    bus.Run(command);
    // The braces turn the sense key into an int, so a failure prints a number and not a character.
    EXPECT_EQ(command.Status(), aspi::SS_COMP) << "sense key " << int{command.SenseKey()};
    EXPECT_TRUE(command.CanaryIntact());
    return command.Reply();
}

// Fills up with zeros, the content of buffer bytes the command left alone. A longer input would be
// cut to size, so size must be at least the length of the expected reply.
Bytes PaddedTo(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

// Bit 1 of byte 1 asks for M:S:F addresses, and byte 2 selects the format, here 1 for session
// information.
const Bytes kSessionInfoMsf = {0x43, 0x02, 0x01, 0, 0, 0, 0, 0, 64, 0};
const Bytes kFullToc = {0x43, 0x02, 0x02, 0, 0, 0, 0, 0, 200, 0};
// The 40h in byte 2 is the SubQ bit, without which only the header comes back. Byte 3 selects the
// MCN, and 24 bytes hold the four-byte header and the 20 bytes of data.
const Bytes kSubChannelMcn = {0x42, 0x00, 0x40, 0x02, 0, 0, 0, 0, 24, 0};
// Byte 6 names the track, which matters for the ISRC format.
const Bytes kSubChannelIsrcTrack1 = {0x42, 0x00, 0x40, 0x03, 0, 0, 1, 0, 24, 0};
const Bytes kGetConfiguration = {0x46, 0x00, 0x00, 0x00, 0, 0, 0, 0, 64, 0};
// The 08h in byte 1 turns block descriptors off, which puts the page right after the eight-byte
// header. The top two bits of byte 2 select the kind of values, 0 being the current ones, and the
// rest is page 2Ah.
const Bytes kModeSenseCapabilities = {0x5A, 0x08, 0x2A, 0, 0, 0, 0, 0, 64, 0};
// The 34 bytes are the two of the length field and the 32 it announces.
const Bytes kReadDiscInformation = {0x51, 0x00, 0, 0, 0, 0, 0, 0, 34, 0};
// READ CD of one sector at block 0, any sector type, no main channel, formatted Q.
const Bytes kReadCdQ = {0xBE, 0x00, 0, 0, 0, 0, 0, 0, 1, 0x00, 0x02, 0};

// A hidden track before track 1, a pregap and two later indexes on track 2, and a data track
// without a pregap.
constexpr const char* kIndexedDisc = R"({"disc": {
    "tracks": [{"start": "00:32:00", "indexes": [{"number": 0, "start": "00:02:00"}]},
               {"start": "03:00:00", "indexes": [{"number": 0, "start": "02:58:00"},
                                                 {"number": 2, "start": "04:00:00"},
                                                 {"number": 3, "start": "04:30:00"}]},
               {"start": "06:00:00", "data": true}],
    "leadOut": "08:00:00"}})";

// The block address is big-endian in bytes 2 to 5: 26850 is 68E2h and gives 00 00 68 E2. The
// sector count takes three bytes, 6 to 8, of which only the lowest is set, so 255 sectors is the
// limit here.
Bytes ReadCdQAt(std::uint32_t lba, std::uint8_t sectors = 1) {
    Bytes cdb = kReadCdQ;
    cdb[2] = static_cast<std::uint8_t>(lba >> 24);
    cdb[3] = static_cast<std::uint8_t>(lba >> 16);
    cdb[4] = static_cast<std::uint8_t>(lba >> 8);
    cdb[5] = static_cast<std::uint8_t>(lba);
    cdb[8] = sectors;
    return cdb;
}

TEST(MmcCommands, TocControlBitsFromFlagsAndTheMode) {
    // The allocation length 0324h is 804 bytes: the header of 4 and 100 descriptors of 8, enough
    // for 99 tracks and the lead-out.
    const Bytes reply = Answer(kEnhancedDisc, {0x43, 0x02, 0x00, 0, 0, 0, 0, 0x03, 0x24, 0}, 804);
    // Descriptors start at byte 4 and carry ADR and control in their second byte, so track n has
    // it at 5 + 8 * (n - 1). ADR 1 is the high nibble; the low one is 2 for copy permitted, 1 for
    // pre-emphasis and 4 for data.
    EXPECT_EQ(reply[5], 0x12) << "track 1: audio, copy permitted";
    EXPECT_EQ(reply[13], 0x11) << "track 2: audio, pre-emphasis";
    EXPECT_EQ(reply[21], 0x14) << "track 3: data";
    // The fourth descriptor starts at byte 28 and has its track number at 30, where AAh marks the
    // lead-out.
    EXPECT_EQ(reply[30], 0xAA);
}

TEST(MmcCommands, SessionInfoNamesTheLastSession) {
    const Bytes expected = {
        0x00, 0x0A, 0x01, 0x02,                          // 10 bytes follow, sessions 1 to 2
        0x00, 0x14, 0x03, 0x00, 0x00, 0x06, 0x00, 0x00,  // track 3, data, at 06:00:00
    };
    EXPECT_EQ(Answer(kEnhancedDisc, kSessionInfoMsf), PaddedTo(expected, 64));
    // The same request without the M:S:F bit. Track 1 at 00:02:00 is 150 frames in, which is block
    // 0.
    const Bytes oneSession = {0x00, 0x0A, 0x01, 0x01, 0x00, 0x10, 0x01, 0x00, 0, 0, 0, 0};
    EXPECT_EQ(Answer(R"({"disc": {"tracks": [{"start": "00:02:00"}], "leadOut": "01:00:00"}})",
                     {0x43, 0x00, 0x01, 0, 0, 0, 0, 0, 64, 0}),
              PaddedTo(oneSession, 64))
        << "block address 0";
}

TEST(MmcCommands, FullTocGivesEachSessionsLeadIn) {
    // Ten entries of 11 bytes and the two session numbers make the 112. The disc gives only its
    // final lead-out, so that of session 1 is derived: 06:00:00 less 2:32 is 03:28:00. In each
    // session A0h carries the control bits of the first track, A1h and A2h those of the last.
    const Bytes expected = {
        0x00, 0x70, 0x01, 0x02,  // 112 bytes follow, sessions 1 to 2
        // session, ADR/control, TNO, POINT, MIN, SEC, FRAME, ZERO, PMIN, PSEC, PFRAME
        0x01, 0x12, 0x00, 0xA0, 0, 0, 0, 0, 0x01, 0x00, 0x00,  // first track 1, CD-DA
        0x01, 0x11, 0x00, 0xA1, 0, 0, 0, 0, 0x02, 0x00, 0x00,  // last track 2
        0x01, 0x11, 0x00, 0xA2, 0, 0, 0, 0, 0x03, 0x1C, 0x00,  // lead-out 03:28:00
        0x01, 0x12, 0x00, 0x01, 0, 0, 0, 0, 0x00, 0x02, 0x00,  // track 1
        0x01, 0x11, 0x00, 0x02, 0, 0, 0, 0, 0x03, 0x00, 0x00,  // track 2
        // ADR 5: the next program area at 05:58:00, the last possible lead-out 79:59:74
        0x01, 0x52, 0x00, 0xB0, 0x05, 0x3A, 0x00, 0, 0x4F, 0x3B, 0x4A,  //
        0x02, 0x14, 0x00, 0xA0, 0, 0, 0, 0, 0x03, 0x00, 0x00,           // session 2: first track 3
        0x02, 0x14, 0x00, 0xA1, 0, 0, 0, 0, 0x03, 0x00, 0x00,           // last track 3
        0x02, 0x14, 0x00, 0xA2, 0, 0, 0, 0, 0x08, 0x00, 0x00,           // lead-out 08:00:00
        0x02, 0x14, 0x00, 0x03, 0, 0, 0, 0, 0x06, 0x00, 0x00,           // track 3
    };
    EXPECT_EQ(Answer(kEnhancedDisc, kFullToc, 200), PaddedTo(expected, 200));
}

TEST(MmcCommands, SubChannelCodes) {
    struct Case {
        const char* name;
        const char* drive;
        Bytes cdb;
        Bytes expected;
    };
    // ADR 3 and control 1, for the pre-emphasis of track 2. Byte 8 stays zero: its top bit would
    // declare the ISRC valid.
    const Bytes noIsrc = {0x00, 0x15, 0x00, 0x14, 0x03, 0x31, 0x02};
    // Byte 1 is the audio status, 15h for none to report, and bytes 2 and 3 count what follows the
    // header. A code that exists has 80h in byte 8 and its characters from byte 9: 13 digits for
    // the MCN, 12 characters for the ISRC.
    const Case cases[] = {
        {"the disc's MCN", kEnhancedDisc, kSubChannelMcn, {0x00, 0x15, 0x00, 0x14, 0x02, 0,
                                                           0,    0,    0x80, '0',  '7',  '2',
                                                           '4',  '3',  '8',  '4',  '2',  '6',
                                                           '0',  '0',  '2',  '6'}},
        {"no MCN",
         R"({"disc": {"tracks": [{"start": "00:02:00"}], "leadOut": "01:00:00"}})",
         kSubChannelMcn,
         {0x00, 0x15, 0x00, 0x14, 0x02}},
        {"track 1's ISRC",
         kEnhancedDisc,
         kSubChannelIsrcTrack1,
         {0x00, 0x15, 0x00, 0x14, 0x03, 0x32, 0x01, 0x00, 0x80, 'U', 'S',
          'A',  'A',  'A',  '9',  '9',  '0',  '0',  '0',  '0',  '1'}},
        {"a track without", kEnhancedDisc, {0x42, 0x00, 0x40, 0x03, 0, 0, 2, 0, 24, 0}, noIsrc},
        {"without SubQ only the header",
         kEnhancedDisc,
         {0x42, 0x00, 0x00, 0x02, 0, 0, 0, 0, 24, 0},
         {0x00, 0x15, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Answer(c.drive, c.cdb), PaddedTo(c.expected, 64));
    }
}

// Control and ADR, track, index, relative M:S:F, zero, absolute M:S:F in BCD, the inverted
// CRC-16 and four bytes of padding.
TEST(MmcCommands, ReadCdGivesTheQOfEachSector) {
    struct Case {
        const char* name;
        std::uint32_t lba;
        Bytes q;
    };
    // A block address plus 150 gives the absolute time: 2249 is frame 2399, or 00:31:74. In a
    // pregap the relative time counts down to one frame, and zero belongs to INDEX 01. It then
    // runs on through later indexes, so INDEX 02 of track 2 begins at 01:00:00. Control is the
    // high nibble here, unlike in the TOC, which is why data reads 41h.
    const Case cases[] = {
        {"the hidden track's first frame",
         0,
         {0x01, 0x01, 0x00, 0x00, 0x30, 0x00, 0x00, 0x00, 0x02, 0x00, 0x32, 0x77, 0x00, 0x00, 0x00,
          0x00}},
        {"its last frame counts down to one",
         2249,
         {0x01, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x31, 0x74, 0xD9, 0x7F, 0x00, 0x00, 0x00,
          0x00}},
        {"track 1's INDEX 01",
         2250,
         {0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x32, 0x00, 0x5F, 0xBD, 0x00, 0x00, 0x00,
          0x00}},
        {"the last frame of track 1",
         13199,
         {0x01, 0x01, 0x01, 0x02, 0x25, 0x74, 0x00, 0x02, 0x57, 0x74, 0x79, 0x7B, 0x00, 0x00, 0x00,
          0x00}},
        {"track 2's pregap",
         13200,
         {0x01, 0x02, 0x00, 0x00, 0x02, 0x00, 0x00, 0x02, 0x58, 0x00, 0x34, 0xEB, 0x00, 0x00, 0x00,
          0x00}},
        {"track 2's INDEX 02",
         17850,
         {0x01, 0x02, 0x02, 0x01, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0xBD, 0xDA, 0x00, 0x00, 0x00,
          0x00}},
        {"the last frame of INDEX 03",
         26849,
         {0x01, 0x02, 0x03, 0x02, 0x59, 0x74, 0x00, 0x05, 0x59, 0x74, 0x33, 0x79, 0x00, 0x00, 0x00,
          0x00}},
        {"a data track without a pregap",
         26850,
         {0x41, 0x03, 0x01, 0x00, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x3A, 0x97, 0x00, 0x00, 0x00,
          0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The 16 byte buffer is exactly the Q of one sector.
        EXPECT_EQ(Answer(kIndexedDisc, ReadCdQAt(c.lba), 16), c.q);
    }
    // The two sectors lie on either side of INDEX 01 of track 1, so each must get its own
    // position. The expected values are taken by index from the table above, whose second and
    // third rows must therefore stay in place.
    const Bytes two = Answer(kIndexedDisc, ReadCdQAt(2249, 2), 32);
    EXPECT_EQ(Bytes(two.begin(), two.begin() + 16), cases[1].q);
    EXPECT_EQ(Bytes(two.begin() + 16, two.end()), cases[2].q);
}

TEST(MmcCommands, ProfilesOfTheDrive) {
    struct Case {
        const char* name;
        std::string drive;
        Bytes cdb;
        Bytes expected;
    };
    const std::string cdRw = R"({"profile": "cd-rw", "profiles": ["cd-rw", "cd-r", "cd-rom"],
        "disc": {"tracks": [{"start": "00:02:00"}], "leadOut": "01:00:00"}})";
    // The length leaves out its own four bytes: 12 is the rest of the header, the feature's four
    // bytes and one profile of four, and three profiles give 20. Bytes 6 and 7 repeat the current
    // profile, which has bit 0 set in its list entry. Starting at feature 1 skips the profile list
    // and leaves the header alone, with the current profile still in it.
    const Case cases[] = {
        {"a plain CD-ROM drive",
         kEnhancedDisc,
         kGetConfiguration,
         {0, 0, 0, 0x0C, 0, 0, 0x00, 0x08,  // 12 bytes follow, current CD-ROM
          0x00, 0x00, 0x03, 0x04,           // profile list, persistent and current, 4 bytes
          0x00, 0x08, 0x01, 0x00}},         // CD-ROM, current
        {"a rewriter", cdRw, kGetConfiguration, {0,    0,    0,    0x14, 0,    0,
                                                 0x00, 0x0A, 0x00, 0x00, 0x03, 0x0C,  //
                                                 0x00, 0x0A, 0x01, 0x00, 0x00, 0x09,
                                                 0x00, 0x00, 0x00, 0x08, 0x00, 0x00}},
        {"an empty tray has no current profile",
         kEmptyTray,
         kGetConfiguration,
         {0, 0, 0, 0x0C, 0, 0, 0x00, 0x00, 0x00, 0x00, 0x03, 0x04, 0x00, 0x08, 0x00, 0x00}},
        {"from a later feature",
         kEnhancedDisc,
         {0x46, 0x00, 0x00, 0x01, 0, 0, 0, 0, 64, 0},
         {0, 0, 0, 0x04, 0, 0, 0x00, 0x08}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Answer(c.drive, c.cdb), PaddedTo(c.expected, 64));
    }
}

TEST(MmcCommands, CapabilitiesPage) {
    struct Case {
        const char* name;
        std::string drive;
        Bytes cdb;
        std::uint8_t reads, writes;
        std::uint16_t speedKBps, bufferKiB;
    };
    // In the read byte CD-R is bit 0, CD-RW bit 1 and DVD-ROM bit 3, so the three make 0Bh; the
    // write byte gives 03h for the first two. A drive that names no speed or buffer gets 7056 and
    // 128. The 6Ah asks for the mask of changeable values of page 2Ah, which is zero throughout.
    const Case cases[] = {
        {"a plain CD-ROM drive", kEnhancedDisc, kModeSenseCapabilities, 0x00, 0x00, 7056, 128},
        {"a DVD rewriter",
         R"({"profile": "dvd-rom", "profiles": ["dvd-rom", "cd-rom"],
             "reads": ["cd-r", "cd-rw", "dvd-rom"], "writes": ["cd-r", "cd-rw"],
             "maxReadSpeedKBps": 8467, "bufferKiB": 2048, "disc": null})",
         kModeSenseCapabilities, 0x0B, 0x03, 8467, 2048},
        {"all pages", kEnhancedDisc, {0x5A, 0x08, 0x3F, 0, 0, 0, 0, 0, 64, 0}, 0, 0, 7056, 128},
        {"nothing changeable", kEnhancedDisc, {0x5A, 0x08, 0x6A, 0, 0, 0, 0, 0, 64, 0}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes reply = Answer(c.drive, c.cdb);
        // The 38 is the remaining 6 bytes of the header and the page's 2 + 30. Getting it for "all
        // pages" too shows that this page is the only one returned.
        EXPECT_EQ(Bytes(reply.begin(), reply.begin() + 10),
                  (Bytes{0x00, 0x26, 0, 0, 0, 0, 0x00, 0x00, 0x2A, 0x1E}))
            << "38 bytes follow, no block descriptors, page 2Ah of 30 bytes";
        // The page starts at offset 8, so the second number in each index is the offset within the
        // page.
        EXPECT_EQ(reply[8 + 2], c.reads);
        EXPECT_EQ(reply[8 + 3], c.writes);
        EXPECT_EQ(reply[8 + 8] << 8 | reply[8 + 9], c.speedKBps);
        EXPECT_EQ(reply[8 + 12] << 8 | reply[8 + 13], c.bufferKiB);
    }
}

TEST(MmcCommands, DiscInformation) {
    struct Case {
        const char* name;
        std::string drive;
        Bytes expected;
    };
    // Byte 2 holds the disc status in bits 0 and 1, the state of the last session in bits 2 and 3,
    // and erasable in bit 4. Complete for both gives 0Eh; an erasable, incomplete disc with an
    // empty last session gives 11h. The open disc counts that empty session and its coming track,
    // hence 2 and 2. Its lead-in follows the lead-out at 01:00:00 by 1:30, at 02:30:00. A complete
    // disc has no such addresses and reports FFh.
    const Case cases[] = {
        {"a pressed Enhanced CD",
         kEnhancedDisc,
         {0x00, 0x20, 0x0E, 0x01, 0x02, 0x03,
          0x03, 0x00, 0x00, 0,    0,    0,  // complete, 2 sessions
          0,    0,    0,    0,    0xFF, 0xFF,
          0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"an open CD-RW",
         R"({"disc": {"complete": false, "erasable": true, "tracks": [{"start": "00:02:00"}],
             "leadOut": "01:00:00"}})",
         {0x00, 0x20, 0x11, 0x01, 0x02, 0x02,
          0x02, 0x00, 0x00, 0,    0,    0,  // next session empty
          0,    0,    0,    0,    0x00, 0x02,
          0x1E, 0x00, 0x00, 0x4F, 0x3B, 0x4A}},  // lead-in at 02:30:00
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Answer(c.drive, kReadDiscInformation, 34), PaddedTo(c.expected, 34));
    }
}

TEST(MmcCommands, RefusedAsADriveRefusesThem) {
    struct Case {
        const char* name;
        std::string drive;
        Bytes cdb;
        std::uint8_t target;
        std::uint8_t senseKey, asc;
    };
    // Sense key 5 is a request the device rejects: ASC 20h for an unknown opcode, 21h for a block
    // out of range, 24h for a bad CDB field and 64h for a sector type that does not suit the
    // track. Key 2 with 3Ah is a missing medium. The lead-out at 08:00:00 is block 36000 - 150 =
    // 35850, so reading two sectors from 35849 fails on the second. Bytes 68h E2h are block 26850,
    // the first of the data track.
    const Case cases[] = {
        {"ISRC of a track not on the disc",
         kEnhancedDisc,
         {0x42, 0x00, 0x40, 0x03, 0, 0, 4, 0, 24, 0},
         3,
         0x05,
         0x24},
        {"current position",
         kEnhancedDisc,
         {0x42, 0x00, 0x40, 0x01, 0, 0, 0, 0, 16, 0},
         3,
         0x05,
         0x24},
        {"sub-channel of an empty tray", kEmptyTray, kSubChannelMcn, 3, 0x02, 0x3A},
        {"disc information of an empty tray", kEmptyTray, kReadDiscInformation, 3, 0x02, 0x3A},
        {"track resources", kEnhancedDisc, {0x51, 0x01, 0, 0, 0, 0, 0, 0, 34, 0}, 3, 0x05, 0x24},
        {"another mode page",
         kEnhancedDisc,
         {0x5A, 0x08, 0x01, 0, 0, 0, 0, 0, 64, 0},
         3,
         0x05,
         0x24},
        {"saved values", kEnhancedDisc, {0x5A, 0x08, 0xEA, 0, 0, 0, 0, 0, 64, 0}, 3, 0x05, 0x24},
        {"a reserved request type",
         kEnhancedDisc,
         {0x46, 0x03, 0, 0, 0, 0, 0, 0, 64, 0},
         3,
         0x05,
         0x24},
        {"GET CONFIGURATION of a disk", kEnhancedDisc, kGetConfiguration, 0, 0x05, 0x20},
        {"READ SUB-CHANNEL of a disk", kEnhancedDisc, kSubChannelMcn, 0, 0x05, 0x20},
        {"READ CD of the main channel",
         kEnhancedDisc,
         {0xBE, 0x00, 0, 0, 0, 0, 0, 0, 1, 0x10, 0x02, 0},
         3,
         0x05,
         0x24},
        {"READ CD of raw sub-channel",
         kEnhancedDisc,
         {0xBE, 0x00, 0, 0, 0, 0, 0, 0, 1, 0x00, 0x01, 0},
         3,
         0x05,
         0x24},
        {"READ CD at the lead-out", kIndexedDisc, ReadCdQAt(35850), 3, 0x05, 0x21},
        {"READ CD into the lead-out", kIndexedDisc, ReadCdQAt(35849, 2), 3, 0x05, 0x21},
        {"READ CD of CD-DA on a data track",
         kIndexedDisc,
         {0xBE, 0x04, 0, 0, 0x68, 0xE2, 0, 0, 1, 0x00, 0x02, 0},
         3,
         0x05,
         0x64},
        {"READ CD of an empty tray", kEmptyTray, kReadCdQ, 3, 0x02, 0x3A},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManualBus bus(BusWithDrive(c.drive));
        // The target is given because two cases go to the disk at 0, which must not know the
        // drive's commands.
        ExecCommand command(c.cdb, 64, aspi::SRB_DIR_IN, c.target);
        bus.Run(command);
        EXPECT_EQ(command.Status(), aspi::SS_ERR);
        EXPECT_EQ(command.SenseKey(), c.senseKey);
        EXPECT_EQ(command.Asc(), c.asc);
        // A refused command leaves the buffer untouched, even where the first of its sectors could
        // have been read.
        EXPECT_EQ(command.Reply(), Bytes(64, 0));
    }
}

// A CDB of the row's command that strict mode lets through: its opcode, its sub-format and an
// allocation length of 200. Whether the handler likes the rest does not matter here: every
// behaviour below replaces or holds back what the handler answers.
Bytes CdbOf(const shim::CommandRow& row) {
    Bytes cdb(row.length, 0);
    cdb[0] = row.opcode;
    // Combined with OR, so other bits of that byte survive, including the opcode if a row has
    // offset 0 and value 0.
    cdb[row.subFormat.at] |= row.subFormat.value;
    // Byte 0 is the opcode, so 0 can stand for a command without an allocation length.
    if (row.allocationLengthAt != 0) {
        // The field is two bytes, high byte first. 200 fits in the low one, and the high one stays
        // zero.
        cdb[row.allocationLengthAt + 1] = 200;
    }
    return cdb;
}

// Every command of the table that a bus file may change takes the behaviours under its own
// key, and under no other, so a new row is tested without a line here.
TEST(MmcCommands, EachCommandTakesTheBehavioursOfItsKey) {
    // Begins with a comma and ends with the brace that closes the drive object, because it is
    // appended after the "commands" member.
    const std::string disc = R"(, "disc": {"catalog": "0724384260026", "tracks":
        [{"start": "00:02:00", "isrc": "USAAA9900001"}], "leadOut": "01:00:00"}})";
    for (const shim::CommandRow& row : shim::CommandTable()) {
        // A row without a key cannot be named in a bus file, so there is no behaviour to try on
        // it.
        if (row.behaviourKey.empty()) {
            continue;
        }
        const std::string key(row.behaviourKey);
        SCOPED_TRACE(key);
        const Bytes cdb = CdbOf(row);
        // Builds a drive with one behaviour under the row's key. Each block below makes its own
        // bus from it, so no behaviour carries over to the next.
        auto with = [&](const std::string& behaviour) {
            return BusWithDrive(R"({"commands": {")" + key + "\": " + behaviour + "}" + disc);
        };
        {
            // Sense key 3 serves as a marker: the refusals above use 2 and 5, so a 3 points to the
            // bus file and not to the handler.
            ManualBus bus(with(R"({"fail": {"senseKey": 3, "asc": 17}})"));
            ExecCommand failing(cdb, 200);
            bus.Run(failing);
            EXPECT_EQ(failing.Status(), aspi::SS_ERR);
            EXPECT_EQ(failing.SenseKey(), 3);
            EXPECT_EQ(failing.Asc(), 17);
        }
        const testing_support::TempDirectory hexDir;
        // The directory is declared outside the blocks, so the file exists for both buses that
        // name it.
        const auto hex = hexDir.Write("reply.hex", std::string("DE AD BE EF\n"));
        {
            ManualBus bus(with(R"({"replyHex": ")" + hex.string() + R"("})"));
            ExecCommand served(cdb, 200);
            bus.Run(served);
            EXPECT_EQ(served.Status(), aspi::SS_COMP);
            // The four bytes replace the handler's answer completely, and the rest of the buffer
            // stays zero.
            EXPECT_EQ(served.Reply(), PaddedTo({0xDE, 0xAD, 0xBE, 0xEF}, 200));
        }
        {
            // replyBytes shortens the served reply: 3 of the 4 bytes arrive.
            ManualBus bus(with(R"({"replyHex": ")" + hex.string() + R"(", "replyBytes": 3})"));
            ExecCommand cut(cdb, 200);
            bus.Run(cut);
            EXPECT_EQ(cut.Reply(), PaddedTo({0xDE, 0xAD, 0xBE}, 200));
        }
        {
            ManualBus bus(with(R"({"latencyMs": 5000})"));
            ExecCommand slow(cdb, 200);
            // Uses Send and not Run, so the clock can be moved while the command is pending.
            EXPECT_EQ(slow.Send(*bus.bus), aspi::SS_PENDING);
            // One millisecond short of the latency the command must still be pending, and the last
            // one completes it. This pins the limit at exactly 5000.
            bus.clock.Advance(std::chrono::milliseconds(4999));
            EXPECT_FALSE(slow.WaitDone(std::chrono::milliseconds(20)));
            bus.clock.Advance(std::chrono::milliseconds(1));
            EXPECT_TRUE(slow.WaitDone());
        }
        {
            ManualBus bus(with(R"({"neverComplete": true})"));
            ExecCommand never(cdb, 200);
            EXPECT_EQ(never.Send(*bus.bus), aspi::SS_PENDING);
            // A whole day on the manual clock tells a command that never completes from one that
            // is merely slow.
            bus.clock.Advance(std::chrono::hours(24));
            EXPECT_FALSE(never.WaitDone(std::chrono::milliseconds(20)));
        }
        // Another row's key leaves this command as the handler answers it.
        for (const shim::CommandRow& other : shim::CommandTable()) {
            // Rows may share a key, so rows are skipped by key and not by identity; otherwise a
            // shared key would count as foreign.
            if (other.behaviourKey.empty() || other.behaviourKey == row.behaviourKey) {
                continue;
            }
            ManualBus bus(BusWithDrive(R"({"commands": {")" + std::string(other.behaviourKey) +
                                       R"(": {"fail": {"senseKey": 3, "asc": 17}}})" + disc));
            ExecCommand untouched(cdb, 200);
            bus.Run(untouched);
            // The status is left open, since the handler may refuse this bare CDB for reasons of
            // its own. What must not appear is the marker 3 set under the other key.
            EXPECT_NE(untouched.SenseKey(), 3) << other.behaviourKey;
        }
    }
}

}  // namespace
