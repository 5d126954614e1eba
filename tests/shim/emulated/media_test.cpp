// SPDX-License-Identifier: GPL-3.0-or-later
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shim/emulated/emulated_bus.h"
#include "tests/support/shim_bus.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using testing_support::ExecCommand;
using testing_support::TempDirectory;

// Runs SCSI commands against an emulated bus built from a JSON file and checks the drive's
// answers, or the words with which a bad disc is reported. Bus wraps a drive object into a bus
// file, a loader turns that into a backend, and RunCommand sends it one command and returns the
// outcome. Faults go two ways: a malformed CD-TEXT file leaves a working bus with an empty tray
// and a notice, while a fault in the disc's JSON yields no bus. Messages are compared word for
// word, so a change of wording in the loader must be made here too.
constexpr std::array<std::uint8_t, 6> kTestUnitReady = {0x00, 0, 0, 0, 0, 0};

struct Outcome {
    std::uint8_t status;
    std::uint8_t senseKey;
    std::uint8_t asc;
};

Outcome RunCommand(shim::Backend& bus, std::span<const std::uint8_t> cdb, std::uint32_t bufLen) {
    ExecCommand command(cdb, bufLen);
    command.Send(bus);
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile in
    // a function that returns an Outcome.
    EXPECT_TRUE(command.WaitDone());
    return Outcome{command.Status(), command.SenseKey(), command.Asc()};
}

// drive is pasted in as raw JSON with its own braces. The adapter and target set here are those
// that the expected notices name as adapter 0 target 3.
std::string Bus(const std::string& drive) {
    return R"({"adapters": [{"devices": [{"target": 3, "type": 5, "drive": )" + drive + "}]}]}";
}

TEST(Media, TrayStatesAnswerAsADriveWould) {
    struct Case {
        const char* name;
        std::string drive;
        Outcome ready, toc, cdText;
    };
    // Sense key 02h with ASC 3Ah means that no medium is present, 05h with 24h that a field of the
    // CDB is invalid. The second is how a disc without CD-TEXT is expected to refuse format 5 of
    // READ TOC, while its TOC still reads.
    const Outcome ok{aspi::SS_COMP, 0, 0};
    const Outcome noMedium{aspi::SS_ERR, 0x02, 0x3A};
    const Outcome invalidField{aspi::SS_ERR, 0x05, 0x24};
    const std::string tracks = R"("tracks": [{"start": "00:02:00"}], "leadOut": "00:12:00")";
    // The last case in frames, at 75 a second: track 1 starts at 150, its session ends at 151, and
    // 151 + 11400 = 11551 is 02:34:01, the start given for session 2.
    const Case cases[] = {
        {"no drive object", "{}", noMedium, noMedium, noMedium},
        {"disc null", R"({"disc": null})", noMedium, noMedium, noMedium},
        {"disc without CD-TEXT", R"({"disc": {)" + tracks + "}}", ok, ok, invalidField},
        {"disc with CD-TEXT", R"({"disc": {"title": "T", )" + tracks + "}}", ok, ok, ok},
        // Session 1 ends one frame after its track starts, and session 2 begins exactly its
        // lead-out, lead-in and pregap (11,400 frames) after that: the least a disc can hold.
        {"a session exactly its gap after a one-frame track", R"({"disc": {"tracks": [
            {"start": "00:02:00"}, {"start": "02:34:01", "session": 2}],
            "leadOut": "03:00:00"}})",
         ok, ok, invalidField},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory dir;
        auto bus = testing_support::LoadBus(dir, Bus(c.drive));
        ASSERT_NE(bus, nullptr);
        // The elements of a braced list are evaluated left to right, so the commands reach the
        // drive in the order written. INQUIRY is expected to succeed with or without a disc. 804
        // bytes hold a 4-byte header and 100 descriptors of 8 bytes (99 tracks and the lead-out);
        // 4612 hold a header and 256 packs of 18.
        const std::pair<Outcome, Outcome> pairs[] = {
            {RunCommand(*bus, kTestUnitReady, 0), c.ready},
            {RunCommand(*bus, testing_support::kReadTocFormat0, 804), c.toc},
            {RunCommand(*bus, testing_support::kReadTocFormat5, 4612), c.cdText},
            {RunCommand(*bus, testing_support::kInquiry, 86), ok},
        };
        for (const auto& [got, want] : pairs) {
            EXPECT_EQ(got.status, want.status);
            EXPECT_EQ(got.senseKey, want.senseKey);
            EXPECT_EQ(got.asc, want.asc);
        }
    }
}

// Filler and sequence byte change from one pack to the next, so a lost or swapped pack shows in a
// comparison. Both are cut to a byte: the 257th pack has the sequence byte 0 again, which is of no
// account, as a file that long is expected to be refused for its size.
Bytes Packs(std::size_t count) {
    Bytes packs;
    for (std::size_t e = 0; e < count; ++e) {
        Bytes pack(18, static_cast<std::uint8_t>(0x40 + e));
        pack[0] = 0x80;
        pack[2] = static_cast<std::uint8_t>(e);
        packs.insert(packs.end(), pack.begin(), pack.end());
    }
    return packs;
}

Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(Media, RawCdTextFilesAreServedByteForByte) {
    struct Case {
        const char* name;
        Bytes file;
        Bytes reply;
    };
    // The length in the first two bytes counts what follows it: two more header bytes and the
    // packs. Three packs give 3 * 18 + 2 = 56, and 256 packs give 4610, which is 1202h.
    const Bytes header3 = {0x00, 3 * 18 + 2, 0x00, 0x00};
    const Bytes header256 = {0x12, 0x02, 0x00, 0x00};
    // With a header the file is the reply, down to the bytes AB CD behind the length. Without one
    // a header is put in front, and a single byte after the last pack is dropped: 55 bytes are 3 *
    // 18 + 1.
    const Case cases[] = {
        {"with header", Concat({0x00, 3 * 18 + 2, 0xAB, 0xCD}, Packs(3)),
         Concat({0x00, 3 * 18 + 2, 0xAB, 0xCD}, Packs(3))},
        {"packs only", Packs(3), Concat(header3, Packs(3))},
        {"packs and one trailing byte", Concat(Packs(3), {0x00}), Concat(header3, Packs(3))},
        {"256 packs only", Packs(256), Concat(header256, Packs(256))},
        {"256 packs with header", Concat(header256, Packs(256)), Concat(header256, Packs(256))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory dir;
        dir.Write("disc.cdt", c.file);
        auto bus = testing_support::LoadBus(
            dir, Bus(R"({"disc": {"cdTextFile": "disc.cdt", "tracks": [{"start": "00:02:00"}],
                        "leadOut": "00:12:00"}})"));
        ASSERT_NE(bus, nullptr);
        ExecCommand cdText(testing_support::kReadTocFormat5, 4612);
        cdText.Send(*bus);
        ASSERT_TRUE(cdText.WaitDone());
        EXPECT_EQ(cdText.Status(), aspi::SS_COMP);
        Bytes expected = c.reply;
        // The whole buffer is compared: behind a reply of 4 + 3 * 18 = 58 bytes the other 4554
        // must be zero, while 256 packs fill the 4612 exactly.
        expected.resize(4612);
        EXPECT_EQ(cdText.Reply(), expected);
    }
}

TEST(Media, MalformedCdTextFileEmptiesTheTray) {
    struct Case {
        const char* name;
        Bytes file;
        std::string fault;
    };
    // A size must fit one of three forms with at least one pack: 4 bytes would be a header with
    // none, and 38 is 2 * 18 + 2, which fits no form. The first file has a fitting size, 58, but a
    // header that says 54. 257 packs are 4626 bytes, over the limit of 4612.
    const Case cases[] = {
        {"header length wrong", Concat({0x00, 3 * 18, 0, 0}, Packs(3)),
         "its header gives a data length of 54, but 56 bytes follow it"},
        {"empty",
         {},
         "its size of 0 bytes is neither 4 + 18k (with header), 18k nor 18k + 1 "
         "(packs only) for 1 to 256 packs"},
        {"a header alone",
         {0x00, 0x02, 0, 0},
         "its size of 4 bytes is neither 4 + 18k (with header), 18k nor 18k + 1 (packs only) "
         "for 1 to 256 packs"},
        {"two trailing bytes", Concat(Packs(2), {0, 0}),
         "its size of 38 bytes is neither 4 + 18k (with header), 18k nor 18k + 1 (packs only) "
         "for 1 to 256 packs"},
        {"more than 256 packs", Packs(257), "is larger than 4612 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory dir;
        const auto path = dir.Write("disc.cdt", c.file);
        std::ostringstream notices;
        {
            auto bus = shim::LoadEmulatedBus(
                dir.Write("bus.json", Bus(R"({"disc": {"cdTextFile": "disc.cdt",
                                 "tracks": [{"start": "00:02:00"}], "leadOut": "00:12:00"}})"))
                    .string(),
                notices);
            // The bus must load in spite of the bad file: the disc is lost, not the drive, which
            // then answers that it has no medium.
            ASSERT_NE(bus, nullptr);
            const Outcome toc = RunCommand(*bus, testing_support::kReadTocFormat0, 804);
            EXPECT_EQ(toc.senseKey, 0x02);
            EXPECT_EQ(toc.asc, 0x3A);
        }
        // Read after the block has destroyed the bus, so the text takes in what was written during
        // its lifetime; equality allows this one notice and nothing beside it.
        EXPECT_EQ(notices.str(), "ASPIshim: adapter 0 target 3 LUN 0: CD-TEXT file " +
                                     path.string() + ": " + c.fault + "; the tray is empty\n");
    }
}

TEST(Media, InlineDiscFaultsFailTheBusFile) {
    struct Case {
        const char* name;
        std::string disc;
        std::string fault;
    };
    // Path into the JSON document, to which a case adds the key or array index where the fault
    // lies. Indexes count from 0 but tracks in the wording from 1, so /tracks/0 is track 1.
    const std::string at = "/adapters/0/devices/0/drive/disc";
    const Case cases[] = {
        {"no tracks", R"({"leadOut": "00:12:00"})", at + "/tracks: is missing"},
        {"empty tracks", R"({"tracks": [], "leadOut": "00:12:00"})",
         at + "/tracks: must hold 1 to 99 tracks, so that none is numbered above 99"},
        {"numbered past 99", R"({"firstTrack": 99, "tracks": [{"start": "00:02:00"},
            {"start": "00:04:00"}], "leadOut": "00:12:00"})",
         at + "/tracks: must hold 1 to 1 tracks, so that none is numbered above 99"},
        {"no lead-out", R"({"tracks": [{"start": "00:02:00"}]})", at + "/leadOut: is missing"},
        {"seconds past 59", R"({"tracks": [{"start": "00:60:00"}], "leadOut": "00:12:00"})",
         at + "/tracks/0/start: must be \"MM:SS:FF\" with seconds below 60 and frames below 75"},
        {"tracks out of order", R"({"tracks": [{"start": "00:04:00"}, {"start": "00:04:00"}],
            "leadOut": "00:12:00"})",
         at + "/tracks/1/start: must come after the start of the track before"},
        {"lead-out too early", R"({"tracks": [{"start": "00:04:00"}], "leadOut": "00:03:00"})",
         at + "/leadOut: must come after the start of the last track"},
        {"an unknown flag", R"({"tracks": [{"start": "00:02:00", "flags": ["DATA"]}],
            "leadOut": "00:12:00"})",
         at + R"(/tracks/0/flags: must hold only "DCP", "PRE" and "4CH")"},
        {"an ISRC too short", R"({"tracks": [{"start": "00:02:00", "isrc": "GBAYE69"}],
            "leadOut": "00:12:00"})",
         at + "/tracks/0/isrc: must be 12 capital letters and digits"},
        {"a catalogue number with a letter", R"({"catalog": "072438426002X",
            "tracks": [{"start": "00:02:00"}], "leadOut": "00:12:00"})",
         at + "/catalog: must be 13 digits"},
        {"a session skipped", R"({"tracks": [{"start": "00:02:00"},
            {"start": "10:00:00", "session": 3}], "leadOut": "12:00:00"})",
         at + "/tracks: track 2 is in session 3, where sessions count on from 1 in track order"},
        {"no room for a lead-out and a lead-in", R"({"tracks": [{"start": "00:02:00"},
            {"start": "02:00:00", "session": 2}], "leadOut": "12:00:00"})",
         at + "/tracks: track 2 starts session 2 less than 11400 frames (a lead-out, a lead-in "
              "and a pregap) after the start of track 1"},
        {"texts and a CD-TEXT file", R"({"title": "T", "cdTextFile": "x",
            "tracks": [{"start": "00:04:00"}], "leadOut": "00:05:00"})",
         at + "/cdTextFile: cannot be given together with texts of the disc"},
        {"too much text",
         R"({"title": ")" + std::string(3100, 'x') +
             R"(", "tracks": [{"start": "00:04:00"}], "leadOut": "00:05:00"})",
         at + ": the CD-TEXT needs 262 packs, more than 256"},
        {"unknown character code", R"({"cdTextCharacterCode": "shift-jis",
            "tracks": [{"start": "00:04:00"}], "leadOut": "00:05:00"})",
         at + R"(/cdTextCharacterCode: must be "iso-8859-1", "ascii" or "ms-jis")"},
        {"TAB repeats not a bool", R"({"cdTextTabRepeats": "yes",
            "tracks": [{"start": "00:04:00"}], "leadOut": "00:05:00"})",
         at + "/cdTextTabRepeats: must be true or false, not string"},
        {"the form of the texts and a CD-TEXT file", R"({"cdTextTabRepeats": true,
            "cdTextFile": "x", "tracks": [{"start": "00:04:00"}], "leadOut": "00:05:00"})",
         at + "/cdTextFile: cannot be given together with the form of the disc's texts"},
        {"a kanji in the default ISO-8859-1", R"({"title": "\u591c",
            "tracks": [{"start": "00:04:00"}], "leadOut": "00:05:00"})",
         at + ": the album's title has a character outside ISO-8859-1 (U+591C)"},
        {"a character outside MS-JIS", R"({"cdTextCharacterCode": "ms-jis",
            "tracks": [{"start": "00:04:00", "title": "\u591c\u00e9"}], "leadOut": "00:05:00"})",
         at + ": the title of track 1 has a character outside MS-JIS (U+00E9)"},
        {"unknown track key", R"({"tracks": [{"start": "00:04:00", "titel": "x"}],
            "leadOut": "00:05:00"})",
         at + "/tracks/0/titel: is not a known key"},
        {"an INDEX 01 among the indexes", R"({"tracks": [{"start": "00:04:00",
            "indexes": [{"number": 1, "start": "00:04:00"}]}], "leadOut": "00:09:00"})",
         at + "/tracks/0/indexes/0/number: must be 0 or the index after the one before, from 2 on"},
        {"INDEX 03 without INDEX 02", R"({"tracks": [{"start": "00:04:00",
            "indexes": [{"number": 3, "start": "00:05:00"}]}], "leadOut": "00:09:00"})",
         at + "/tracks/0/indexes/0/number: must be 0 or the index after the one before, from 2 on"},
        {"an INDEX 00 after the start", R"({"tracks": [{"start": "00:04:00",
            "indexes": [{"number": 0, "start": "00:04:00"}]}], "leadOut": "00:09:00"})",
         at + "/tracks/0/indexes/0/start: of INDEX 00 must come before the track's start"},
        {"indexes out of order", R"({"tracks": [{"start": "00:04:00",
            "indexes": [{"number": 2, "start": "00:06:00"}, {"number": 3, "start": "00:05:00"}]}],
            "leadOut": "00:09:00"})",
         at + "/tracks/0/indexes/1/start: must come after the track's start and the index before"},
        {"a pregap over the index before", R"({"tracks": [{"start": "00:02:00",
            "indexes": [{"number": 2, "start": "00:06:00"}]},
            {"start": "00:07:00", "indexes": [{"number": 0, "start": "00:05:00"}]}],
            "leadOut": "00:09:00"})",
         at + "/tracks: track 2 begins (at its INDEX 00) before the last index of track 1 ends"},
        {"a lead-out before the last index", R"({"tracks": [{"start": "00:02:00",
            "indexes": [{"number": 2, "start": "00:10:00"}]}], "leadOut": "00:09:00"})",
         at + "/leadOut: must come after the start of the last track"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory dir;
        const auto path =
            dir.Write("bus.json",
                      R"({"adapters": [{"devices": [{"target": 3, "type": 5, "drive": {"disc": )" +
                          c.disc + "}}]}]}");
        std::ostringstream errors;
        // A null bus comes with exactly one line of text, so a new case should hold a single
        // fault, or the one it names must be the one reported.
        EXPECT_EQ(shim::LoadEmulatedBus(path.string(), errors), nullptr);
        EXPECT_EQ(errors.str(), "ASPIshim: bus file " + path.string() + ": " + c.fault + "\n");
    }
}

}  // namespace
