// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shim/emulated/bus_file/bus_file.h"
#include "shim/emulated/emulated_bus.h"
#include "tests/support/shim_bus.h"

namespace {

using testing_support::TempDirectory;

// A field of 16 characters has no room for a NUL, so the search for one stops at the size of the
// field instead of running past it.
std::string Text(const std::array<std::uint8_t, 16>& field) {
    return std::string(reinterpret_cast<const char*>(field.data()),
                       strnlen(reinterpret_cast<const char*>(field.data()), field.size()));
}

// Adapter 0 has devices at 0:0, 3:0 and 4:1, written as target and LUN. Adapter 1 refuses its own
// inquiry but still holds a drive, so that the two answers can be told apart.
constexpr const char* kTwoAdapters = R"({
  "adapters": [
    {"managerId": "MANAGER", "identifier": "HOST A", "scsiId": 6,
     "devices": [{"target": 0, "type": 0}, {"target": 3, "type": 5},
                 {"target": 4, "lun": 1, "type": 5}]},
    {"inquiry": false, "devices": [{"target": 2, "type": 5}]}
  ]
})";

TEST(BusFile, AdaptersAndDevicesAnswerAsDescribed) {
    TempDirectory dir;
    auto bus = testing_support::LoadBus(dir, kTwoAdapters);
    ASSERT_NE(bus, nullptr);
    EXPECT_TRUE(bus->Present());
    // The high byte is the status, 1 for completed, and the low byte the number of adapters, here
    // 2.
    EXPECT_EQ(bus->SupportInfo(), 0x0102u);

    const auto first = testing_support::InquireAdapter(*bus, 0);
    EXPECT_EQ(first.SRB_Status, aspi::SS_COMP);
    EXPECT_EQ(first.HA_Count, 2);
    EXPECT_EQ(first.HA_SCSI_ID, 6);
    EXPECT_EQ(Text(first.HA_ManagerId), "MANAGER");
    EXPECT_EQ(Text(first.HA_Identifier), "HOST A");
    // Adapter 1 is in the file and counted in HA_Count, yet "inquiry": false makes it answer like
    // adapter 2, which does not exist.
    EXPECT_EQ(testing_support::InquireAdapter(*bus, 1).SRB_Status, aspi::SS_INVALID_HA);
    EXPECT_EQ(testing_support::InquireAdapter(*bus, 2).SRB_Status, aspi::SS_INVALID_HA);

    struct Case {
        const char* name;
        std::uint8_t adapter, target, lun, status, type;
    };
    // A device answers at its exact target and LUN: target 4 is found at LUN 1 and not at LUN 0.
    // An adapter that is absent gives SS_INVALID_HA, whereas an empty place on a present one gives
    // SS_NO_DEVICE. The failures are expected to leave the type at 0, which is also the type of
    // the disk, so the status has to be checked as well.
    const Case cases[] = {
        {"disk", 0, 0, 0, aspi::SS_COMP, 0},
        {"empty target", 0, 1, 0, aspi::SS_NO_DEVICE, 0},
        {"cd-rom", 0, 3, 0, aspi::SS_COMP, 5},
        {"other lun of a device", 0, 3, 1, aspi::SS_NO_DEVICE, 0},
        {"lun 1 only, asked at lun 0", 0, 4, 0, aspi::SS_NO_DEVICE, 0},
        {"lun 1 only, asked at lun 1", 0, 4, 1, aspi::SS_COMP, 5},
        {"adapter failing inquiry still has devices", 1, 2, 0, aspi::SS_COMP, 5},
        {"adapter beyond the file", 2, 0, 0, aspi::SS_INVALID_HA, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto block = testing_support::GetDeviceType(*bus, c.adapter, c.target, c.lun);
        EXPECT_EQ(block.SRB_Status, c.status);
        EXPECT_EQ(block.SRB_DeviceType, c.type);
    }
}

TEST(BusFile, SupportWordFollowsTheFile) {
    struct Case {
        const char* name;
        const char* json;
        std::uint32_t supportWord;
        std::uint8_t haCount;
    };
    // The word is the status shifted up by 8 bits plus the count: status 0 and count 243 give
    // 0x00F3, the default status 1 and "0x12" give 0x0112. A given count also shows in HA_Count,
    // though one adapter is listed. A whole supportWord replaces status and count but leaves
    // HA_Count at the 1 adapter really there.
    const Case cases[] = {
        {"defaults with no adapters", "{}", 0x0100, 0},
        {"status and count given", R"({"supportStatus": 0, "adapterCount": 243, "adapters": [{}]})",
         0x00F3, 243},
        {"count given in hexadecimal", R"({"adapterCount": "0x12", "adapters": [{}]})", 0x0112, 18},
        {"whole word", R"({"supportWord": 4294967295, "adapters": [{}]})", 0xFFFFFFFF, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory dir;
        auto bus = testing_support::LoadBus(dir, c.json);
        ASSERT_NE(bus, nullptr);
        EXPECT_EQ(bus->SupportInfo(), c.supportWord);
        // A count of 0 marks the file without adapters, where there is nobody to ask.
        if (c.haCount != 0) {
            EXPECT_EQ(testing_support::InquireAdapter(*bus, 0).HA_Count, c.haCount);
        }
    }
}

// 255 is the most that a byte adapter number can reach; one more is the file's fault.
TEST(BusFile, AtMost255Adapters) {
    // One adapter to start with and 254 from the loop make 255.
    std::string adapters = "{}";
    for (int i = 1; i < 255; ++i) {
        adapters += ", {}";
    }
    TempDirectory dir;
    auto bus = testing_support::LoadBus(dir, R"({"adapters": [)" + adapters + "]}");
    ASSERT_NE(bus, nullptr);
    // Status 1 in the high byte and 255 in the low one. Adapter numbers start at 0, so 254 is the
    // last to answer.
    EXPECT_EQ(bus->SupportInfo(), 0x01FFU);
    EXPECT_EQ(testing_support::InquireAdapter(*bus, 254).SRB_Status, aspi::SS_COMP);

    // One adapter more fills no byte any longer, and the whole file is refused; it is not cut down
    // to the first 255.
    const auto path = dir.Write("256.json", R"({"adapters": [)" + adapters + ", {}]}");
    std::ostringstream errors;
    EXPECT_EQ(shim::LoadEmulatedBus(path.string(), errors), nullptr);
    EXPECT_EQ(errors.str(),
              "ASPIshim: bus file " + path.string() + ": /adapters: has more than 255 adapters\n");
}

// An absent layer is something a file may describe, so a bus is returned and says so through
// Present(). A null pointer is kept for files that cannot be used.
TEST(BusFile, AbsentLayer) {
    TempDirectory dir;
    auto bus = testing_support::LoadBus(dir, R"({"present": false, "adapters": [{}]})");
    ASSERT_NE(bus, nullptr);
    EXPECT_FALSE(bus->Present());
}

TEST(BusFile, MalformedFileIsOneLineAndNoBus) {
    struct Case {
        const char* name;
        // A std::string and not a const char*, because two of the cases hold a NUL byte, at which
        // a C string would end.
        std::string json;
        std::string fault;  // what follows "ASPIshim: bus file <path>: "
    };
    // Syntax faults are placed by line and column, faults of content by the JSON pointer to the
    // value. Quoted keys and values are cut after 64 characters and get an ellipsis: the
    // 5000-digit number shows its 1 and 63 zeros, and the long last read its opening quote and 63
    // letters. The column is that of the last character read: the 1 of that number stands in
    // column 18, so its last zero is in 18 + 5000 = 5018.
    const Case cases[] = {
        {"not json", "{\"adapters\": [}",
         "line 1, column 15: syntax error while parsing value - unexpected '}'; expected '[', "
         "'{', or a literal"},
        {"syntax error on a later line", "{\n  \"present\": tru\n}",
         "line 2, column 16: syntax error while parsing value - invalid literal; last read: "
         "'\"present\": tru<U+000A>'"},
        {"empty", "",
         "line 1, column 1: syntax error while parsing value - unexpected end of "
         "input; expected '[', '{', or a literal"},
        {"top level not an object", "[]", "the top level: must be an object, not array"},
        {"unknown key", R"({"adapter": []})", "/adapter: is not a known key"},
        {"unknown key of a device", R"({"adapters": [{"devices": [{"target": 1, "type": 5,
            "tpye": 5}]}]})",
         "/adapters/0/devices/0/tpye: is not a known key"},
        {"a command key that no row of the command table has",
         R"({"adapters": [{"devices": [{"target": 3, "type": 5,
            "drive": {"commands": {"readTocs": {}}}}]}]})",
         "/adapters/0/devices/0/drive/commands/readTocs: is not a known key"},
        {"key given twice", R"({"adapters": [{"scsiId": 1, "scsiId": 2}]})",
         "/adapters/0/scsiId: the key \"scsiId\" is given twice"},
        {"wrong type", R"({"present": 1})", "/present: must be true or false, not number"},
        {"adapters not an array", R"({"adapters": {}})", "/adapters: must be an array, not object"},
        {"target outside 0 to 15", R"({"adapters": [{"devices": [{"target": 16, "type": 5}]}]})",
         "/adapters/0/devices/0/target: 16 is outside 0 to 15"},
        {"negative target", R"({"adapters": [{"devices": [{"target": -1, "type": 5}]}]})",
         "/adapters/0/devices/0/target: -1 is outside 0 to 15"},
        {"fractional target", R"({"adapters": [{"devices": [{"target": 1.5, "type": 5}]}]})",
         "/adapters/0/devices/0/target: must be an integer, not number"},
        {"lun outside 0 to 7",
         R"({"adapters": [{"devices": [{"target": 1, "lun": 8, "type": 5}]}]})",
         "/adapters/0/devices/0/lun: 8 is outside 0 to 7"},
        {"type outside 0 to 31", R"({"adapters": [{"devices": [{"target": 1, "type": 32}]}]})",
         "/adapters/0/devices/0/type: 32 is outside 0 to 31"},
        {"type missing", R"({"adapters": [{"devices": [{"target": 1}]}]})",
         "/adapters/0/devices/0/type: is missing"},
        {"bad hexadecimal", R"({"adapterCount": "0x1G"})",
         "/adapterCount: \"0x1G\" is neither an integer nor 0x and hex digits"},
        {"minus sign after 0x", R"({"adapterCount": "0x-0"})",
         "/adapterCount: \"0x-0\" is neither an integer nor 0x and hex digits"},
        {"same target and lun twice", R"({"adapters": [{}, {"devices": [{"target": 1, "type": 0},
            {"target": 1, "type": 5}]}]})",
         "/adapters/1/devices/1: target 1 LUN 0 is already taken on this adapter"},
        {"identifier too long", R"({"adapters": [{"identifier": "ABCDEFGHIJKLMNOPQ"}]})",
         "/adapters/0/identifier: is longer than 16 characters"},
        {"text outside latin-1", R"({"adapters": [{"identifier": "\u20ac"}]})",
         "/adapters/0/identifier: has a character outside ISO-8859-1 (byte 0)"},
        {"support word with a count", R"({"supportWord": 1, "adapterCount": 1})",
         "/supportWord: cannot be given together with supportStatus or adapterCount"},
        {"support word beyond 32 bits", R"({"supportWord": 4294967296})",
         "/supportWord: 4294967296 is outside 0 to 4294967295"},
        {"comment not a string", R"({"comment": 5})", "/comment: must be a string, not number"},
        {"unit attention not a bool",
         R"({"adapters": [{"devices": [{"target": 1, "type": 5,
            "drive": {"unitAttentionOnLoad": 1}}]}]})",
         "/adapters/0/devices/0/drive/unitAttentionOnLoad: must be true or false, not number"},
        {"negative becoming-ready time",
         R"({"adapters": [{"devices": [{"target": 1, "type": 5,
            "drive": {"becomingReadyMs": -1}}]}]})",
         "/adapters/0/devices/0/drive/becomingReadyMs: -1 is outside 0 to 86400000"},
        // Found by fuzzing: a key with a line break in it made the fault two lines.
        {"a line break in a key", "{\"comm\\nt\": 1}", "/comm\\nt: is not a known key"},
        {"a control byte in a key", "{\"a\\u0001\": 2}", "/a\\x01: is not a known key"},
        // U+009B starts a control sequence on a terminal as ESC [ does; the letter after it
        // is no control.
        {"a C1 control in a key", "{\"a\\u009b2J\\u00c2\": 2}",
         "/a\\x9b2J\u00c2: is not a known key"},
        {"nested too deep", std::string(40, '[') + std::string(40, ']'),
         "/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0: nested deeper than "
         "32 levels"},
        // Found by trying hostile files: the parser's exception tag, values quoted in full and
        // a NUL called the end of the input.
        {"a number too large for any integer", "{\"adapterCount\": 1e5000}",
         "line 1, column 23: number overflow parsing '1e5000'"},
        {"a 5000-digit number", "{\"adapterCount\": 1" + std::string(5000, '0') + "}",
         "line 1, column 5018: number overflow parsing '1" + std::string(63, '0') + "\u2026'"},
        {"a 100 kB key", "{\"" + std::string(100000, 'k') + "\": 1}",
         "/" + std::string(64, 'k') + "\u2026: is not a known key"},
        {"a long key given twice",
         "{\"" + std::string(200, 'k') + "\": 1, \"" + std::string(200, 'k') + "\": 2}",
         "/" + std::string(64, 'k') + "\u2026: the key \"" + std::string(64, 'k') +
             "\u2026\" is given twice"},
        {"a long text where a number belongs",
         "{\"adapterCount\": \"" + std::string(300, 'x') + "\"}",
         "/adapterCount: \"" + std::string(64, 'x') +
             "\u2026\" is neither an integer nor 0x and hex digits"},
        {"a long last read", "{\"comment\": \"" + std::string(100, 'x') + "\x01\"}",
         "line 1, column 114: syntax error while parsing value - invalid string: control "
         "character U+0001 (SOH) must be escaped to \\\\u0001; last read: '\"" +
             std::string(63, 'x') + "\u2026'"},
        {"a NUL between values", std::string("{\"adapters\": [\0]}", 17),
         "line 1, column 15: a NUL byte, which no bus file holds"},
        {"a NUL in a string on line 2", std::string("{\n \"comment\": \"a\0b\"}", 21),
         "line 2, column 15: a NUL byte, which no bus file holds"},
        {"an unknown profile", R"({"adapters": [{"devices": [{"target": 1, "type": 5,
            "drive": {"profile": "cd-i"}}]}]})",
         R"(/adapters/0/devices/0/drive/profile: must be one of "cd-rom", "cd-r", "cd-rw", )"
         R"("dvd-rom", "dvd-r", "dvd-ram", "dvd-rw", "dvd+rw", "dvd+r", "bd-rom", "bd-r", )"
         R"("bd-re")"},
        {"profiles without the profile", R"({"adapters": [{"devices": [{"target": 1,
            "type": 5, "drive": {"profile": "cd-rw", "profiles": ["cd-rom"]}}]}]})",
         "/adapters/0/devices/0/drive/profiles: must hold the drive's profile"},
        {"an unknown ability", R"({"adapters": [{"devices": [{"target": 1, "type": 5,
            "drive": {"writes": ["dvd-rom"]}}]}]})",
         R"(/adapters/0/devices/0/drive/writes: must hold only "cd-r", "cd-rw", "dvd-r", )"
         R"("dvd-ram")"},
        {"a speed of nothing", R"({"adapters": [{"devices": [{"target": 1, "type": 5,
            "drive": {"maxReadSpeedKBps": 0}}]}]})",
         "/adapters/0/devices/0/drive/maxReadSpeedKBps: 0 is outside 1 to 65535"},
        {"multi-byte characters are not split", "{\"" + std::string(70, 'k') + "\u00e9\": 1}",
         "/" + std::string(64, 'k') + "\u2026: is not a known key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory dir;
        const auto path = dir.Write("bus.json", c.json);
        std::ostringstream errors;
        EXPECT_EQ(shim::LoadEmulatedBus(path.string(), errors), nullptr);
        // Comparing the whole stream also proves that there is one line and no more, which a
        // search for the fault would miss. Control characters from the file must come out escaped
        // for this to hold.
        EXPECT_EQ(errors.str(), "ASPIshim: bus file " + path.string() + ": " + c.fault + "\n");
    }
}

// A NUL would cut a text or a file name short wherever it reaches C: "AB\u0000CD" would show
// as AB, "a.cue\u0000.other" open a.cue. Every kind of text key and every file name refuses it.
TEST(BusFile, ANulInATextOrAFileNameIsTheFilesFault) {
    const std::string device = R"({"adapters": [{"devices": [{"target": 3, "type": 5, )";
    // A track and a lead-out make the disc complete, so that the NUL is the one fault left to
    // report.
    const std::string inlineDisc = R"("tracks": [{"start": "00:02:00"}], "leadOut": "00:12:00")";
    struct Case {
        std::string json;
        std::string pointer;
    };
    // The file names must be refused for their NUL and not because a.hex or a.cue does not exist,
    // so the check has to come before the file is opened.
    std::vector<Case> cases = {
        {R"({"adapters": [{"managerId": "AB\u0000CD"}]})", "/adapters/0/managerId"},
        {R"({"adapters": [{"identifier": "AB\u0000CD"}]})", "/adapters/0/identifier"},
        {device + R"("drive": {"commands": {"inquiry": {"replyHex": "a.hex\u0000.other"}}}}]}]})",
         "/adapters/0/devices/0/drive/commands/inquiry/replyHex"},
        {device + R"("drive": {"disc": {"cue": "a.cue\u0000.other", "leadOut": "00:12:00"}}}]}]})",
         "/adapters/0/devices/0/drive/disc/cue"},
        {device + R"("drive": {"disc": {"cdTextFile": "a.cdt\u0000.other", )" + inlineDisc +
             "}}}]}]}",
         "/adapters/0/devices/0/drive/disc/cdTextFile"},
    };
    // The three loops build one file for each key, with the key's name in both the JSON and the
    // expected pointer. A new text key has to be added to its list here to be covered.
    for (const char* key : {"vendor", "product", "revision"}) {
        cases.push_back({device + R"("drive": {")" + key + R"(": "A\u0000B"}}]}]})",
                         std::string("/adapters/0/devices/0/drive/") + key});
    }
    // Keys such as genre take a NUL fault like the free texts, so the test of the characters comes
    // ahead of whatever else a key demands.
    for (const char* key : {"title", "performer", "songwriter", "composer", "arranger", "message",
                            "discId", "genre", "upcEan"}) {
        cases.push_back({device + R"("drive": {"disc": {)" + inlineDisc + R"(, ")" + key +
                             R"(": "AB\u0000CD"}}}]}]})",
                         std::string("/adapters/0/devices/0/drive/disc/") + key});
    }
    for (const char* key :
         {"title", "performer", "songwriter", "composer", "arranger", "message", "isrc"}) {
        cases.push_back({device + R"("drive": {"disc": {"tracks": [{"start": "00:02:00", ")" + key +
                             R"(": "AB\u0000CD"}], "leadOut": "00:12:00"}}}]}]})",
                         std::string("/adapters/0/devices/0/drive/disc/tracks/0/") + key});
    }
    for (const Case& c : cases) {
        // The cases have no names, so the JSON itself tells which one failed.
        SCOPED_TRACE(c.json);
        TempDirectory dir;
        const auto path = dir.Write("bus.json", c.json);
        std::ostringstream errors;
        EXPECT_EQ(shim::LoadEmulatedBus(path.string(), errors), nullptr);
        EXPECT_EQ(errors.str(), "ASPIshim: bus file " + path.string() + ": " + c.pointer +
                                    ": contains a NUL character\n");
    }
}

// "0x" and eight hex digits is the longest hexadecimal a bus file takes; MM:SS:FF stops at
// second 59 and frame 74.
TEST(BusFile, BoundsOfHexadecimalAndMinutesSecondsFrames) {
    {
        // Eight digits are still accepted, and the value fills all 32 bits without losing any.
        TempDirectory dir;
        auto bus = testing_support::LoadBus(dir, R"({"supportWord": "0xFFFFFFFF"})");
        ASSERT_NE(bus, nullptr);
        EXPECT_EQ(bus->SupportInfo(), 0xFFFFFFFFU);
    }
    // Left open after "disc": so that a case adds its disc object and then the closing brackets.
    const std::string drive =
        R"({"adapters": [{"devices": [{"target": 3, "type": 5, "drive": {"disc": )";
    struct Case {
        const char* name;
        std::string json;
        std::string fault;  // empty: the file loads
    };
    const std::string msfFault = "must be \"MM:SS:FF\" with seconds below 60 and frames below 75";
    // Nine hex digits are refused as no number at all, while 4294967296 in decimal gets a range
    // fault: the length of the text is judged before its value. "0x" alone fails for want of a
    // digit. 99:59:74 is the highest position that two digits a part can express, and one step
    // past 59 seconds or 74 frames is refused, not carried over.
    const Case cases[] = {
        {"nine hex digits", R"({"supportWord": "0x1FFFFFFFF"})",
         "/supportWord: \"0x1FFFFFFFF\" is neither an integer nor 0x and hex digits"},
        {"no hex digits", R"({"supportWord": "0x"})",
         "/supportWord: \"0x\" is neither an integer nor 0x and hex digits"},
        {"one hex digit", R"({"supportWord": "0x0"})", ""},
        {"the last second and frame",
         drive + R"({"tracks": [{"start": "00:02:00"}], "leadOut": "99:59:74"}}}]}]})", ""},
        {"second 60", drive + R"({"tracks": [{"start": "00:02:00"}], "leadOut": "10:60:00"}}}]}]})",
         "/adapters/0/devices/0/drive/disc/leadOut: " + msfFault},
        {"frame 75", drive + R"({"tracks": [{"start": "00:02:75"}], "leadOut": "10:00:00"}}}]}]})",
         "/adapters/0/devices/0/drive/disc/tracks/0/start: " + msfFault},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory dir;
        const auto path = dir.Write("bus.json", c.json);
        std::ostringstream errors;
        const auto bus = shim::LoadEmulatedBus(path.string(), errors);
        // Loading files print the collected errors if they fail after all, since no fault text is
        // at hand to compare with.
        if (c.fault.empty()) {
            EXPECT_NE(bus, nullptr) << errors.str();
        } else {
            EXPECT_EQ(bus, nullptr);
            EXPECT_EQ(errors.str(), "ASPIshim: bus file " + path.string() + ": " + c.fault + "\n");
        }
    }
}

TEST(BusFile, FuzzFindingsGiveOneLine) {
    // The macro must expand to a string literal, as it is joined to the path when compiled. The
    // file is read from the source tree and not copied to a temporary directory.
    const std::string path =
        TOCINFO_SOURCE_DIR "/tests/fixtures/fuzz/bus_file_key_with_line_break.json";
    std::ostringstream errors;
    EXPECT_EQ(shim::LoadEmulatedBus(path, errors), nullptr);
    // The doubled backslash stands for a backslash and an n in the message; a real line break
    // there would make two lines of it.
    EXPECT_EQ(errors.str(), "ASPIshim: bus file " + path + ": /comm\\nt: is not a known key\n");
}

TEST(BusFile, UnreadableFileIsOneLineAndNoBus) {
    TempDirectory dir;
    // One byte over the limit, and nothing but spaces: if the size were not checked before
    // parsing, the fault would be an unexpected end of input instead.
    const auto large = dir.Write("large.json", std::string(shim::kMaxBusFileBytes + 1, ' '));
    struct Case {
        const char* name;
        std::string path;
        std::string fault;
    };
    // A directory needs a check of its own, since Linux lets one be opened for reading and fails
    // only at the read. The limit of 1048576 bytes in the message has to follow kMaxBusFileBytes
    // if that changes.
    const Case cases[] = {
        {"missing", (dir.Path() / "missing.json").string(),
         "cannot be opened: No such file or directory"},
        {"a directory", dir.Path().string(), "is not a regular file"},
        {"too large", large.string(), "is larger than 1048576 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream errors;
        EXPECT_EQ(shim::LoadEmulatedBus(c.path, errors), nullptr);
        EXPECT_EQ(errors.str(), "ASPIshim: bus file " + c.path + ": " + c.fault + "\n");
    }
}

}  // namespace

namespace {

// Every sample bus file loads; the fault samples keep their faults in their discs, not in
// the bus file itself.
TEST(BusFile, SamplesLoad) {
    const std::filesystem::path samples = std::filesystem::path(TOCINFO_SOURCE_DIR) / "samples";
    int loaded = 0;
    // Looks at the directory itself and not below it. Files that the samples refer to, with other
    // extensions, are passed over.
    for (const auto& entry : std::filesystem::directory_iterator(samples)) {
        if (entry.path().extension() != ".json") {
            continue;
        }
        SCOPED_TRACE(entry.path().string());
        std::ostringstream errors;
        // An expectation and not an assertion, so that one bad sample does not hide the next.
        EXPECT_NE(shim::LoadEmulatedBus(entry.path().string(), errors), nullptr) << errors.str();
        ++loaded;
    }
    // Without this an empty directory, or samples renamed to another extension, would pass with
    // nothing loaded.
    EXPECT_GT(loaded, 0);
}

}  // namespace
