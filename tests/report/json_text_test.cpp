// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/json_text.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "report/json_writer.h"

namespace {

using namespace std::string_view_literals;

// Checks the JSON output from the inside out: the escaping of one string, the layout of nested
// containers, then whole documents for reported and listed drives. The escaping and layout tests
// compare exact text. The document tests mostly parse the text back with nlohmann::json and
// compare values, so a change of spacing does not break them. FullDrive supplies the sample drive
// that several WriteJson tests share, with some fields left unset on purpose so that null is
// checked beside real values.
struct EscapeCase {
    const char* name;
    std::string_view value;
    std::string_view written;
};

// U+FFFD in UTF-8, a macro so that it joins the literals beside it.
#define FFFD "\xef\xbf\xbd"  // NOLINT(cppcoreguidelines-macro-usage)

// Input that is not UTF-8 gives one U+FFFD for each longest beginning of a valid sequence, or for
// each byte that begins none. So E2 82 before "z" gives one, while E0 80 AF gives three: 80 is
// outside the range E0 allows for its second byte, and neither 80 nor AF can start a character.
TEST(AppendJsonString, EscapesWhatJsonRequiresAndReplacesWhatIsNotUtf8) {
    // The sv suffix keeps the NUL in the value, where a conversion from a plain literal would stop
    // at it. The literals that end before "5" are split because a hex escape takes in every hex
    // digit that follows, so "\xac5" would be read as one escape.
    const EscapeCase cases[] = {
        {"quote", R"(say "hi")", R"("say \"hi\"")"},
        {"backslash", R"(C:\cd)", R"("C:\\cd")"},
        {"short control forms", "\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {"other controls in lower-case hex", "\x00\x01\x0b\x1b\x1f"sv,
         R"("\u0000\u0001\u000b\u001b\u001f")"},
        {"DEL", "a\x7f", R"("a\u007f")"},
        {"C1 controls, CSI among them", "\xc2\x80\xc2\x9b[2J\xc2\x9f",
         R"("\u0080\u009b[2J\u009f")"},
        {"first character past C1 kept", "\xc2\xa0", "\"\xc2\xa0\""},
        {"bidirectional controls",
         "\xd8\x9c\xe2\x80\x8e\xe2\x80\x8f\xe2\x80\xaa\xe2\x80\xae\xe2\x81\xa6\xe2\x81\xa9",
         R"("\u061c\u200e\u200f\u202a\u202e\u2066\u2069")"},
        {"line and paragraph separators", "a\xe2\x80\xa8z\xe2\x80\xa9", R"("a\u2028z\u2029")"},
        {"joiner beside the bidirectional controls kept", "\xe2\x80\x8d", "\"\xe2\x80\x8d\""},
        {"2-byte character kept", "caf\xc3\xa9", "\"caf\xc3\xa9\""},
        {"3-byte character kept",
         "\xe2\x82\xac"
         "5",
         "\"\xe2\x82\xac"
         "5\""},
        {"4-byte character kept", "\xf0\x9f\x8e\xb5", "\"\xf0\x9f\x8e\xb5\""},
        {"empty", "", R"("")"},
        {"lone continuation byte", "a\x80z", "\"a" FFFD "z\""},
        {"byte that never starts a character", "\xff\xfe", "\"" FFFD FFFD "\""},
        {"sequence cut by an ASCII byte", "\xe2\x82z", "\"" FFFD "z\""},
        {"sequence cut by a new lead byte", "\xf0\x9f\x8e\xc3\xa9", "\"" FFFD "\xc3\xa9\""},
        {"sequence cut by the end", "z\xf0\x9f\x8e", "\"z" FFFD "\""},
        {"overlong 2-byte form", "\xc0\xaf", "\"" FFFD FFFD "\""},
        {"overlong 3-byte form", "\xe0\x80\xaf", "\"" FFFD FFFD FFFD "\""},
        {"second byte outside the lead's range, then cut", "\xe0\x80z", "\"" FFFD FFFD "z\""},
        {"surrogate", "\xed\xa0\x80", "\"" FFFD FFFD FFFD "\""},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\"" FFFD FFFD FFFD FFFD "\""},
        {"replacement then escape", "\x80\"", "\"" FFFD "\\\"\""},
    };
    for (const EscapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting with a character already there shows that the function appends and does not
        // overwrite.
        std::string out = "x";
        report::AppendJsonString(out, c.value);
        EXPECT_EQ(out, "x" + std::string(c.written));
    }
}

// A parser gives back every character an escape stands for.
TEST(AppendJsonString, AParserReadsBackTheSameString) {
    // These values are all valid UTF-8. An invalid byte would come back as U+FFFD and could not
    // equal its input.
    const std::string_view values[] = {"\x00\x1b[31m\x7f"sv,
                                       "\xc2\x9b[6n",
                                       "\xe2\x80\xaetxt.exe",
                                       "\xe2\x80\xa8\xe2\x80\xa9",
                                       "\xd8\x9c\xe2\x81\xa6\xe2\x81\xa9",
                                       "caf\xc3\xa9 \xf0\x9f\x8e\xb5 \"\\"};
    for (const std::string_view value : values) {
        // PrintToString shows control characters as escapes, so a failure message does not send
        // them to the terminal.
        SCOPED_TRACE(testing::PrintToString(std::string(value)));
        std::string out;
        report::AppendJsonString(out, value);
        // parse throws on malformed JSON, so an escape with the wrong syntax fails here as well.
        EXPECT_EQ(nlohmann::json::parse(out).get<std::string>(), value);
    }
}

// The caller gives only keys and values, with Key before each value in an object and none in an
// array; commas, line breaks and indentation come from the writer. Empty containers must stay on
// one line, as [] and {}, and the finished text ends in a newline.
TEST(JsonText, LaysOutNestedContainersTwoSpacesDeep) {
    report::JsonText json;
    json.BeginObject();
    json.Key("list");
    json.BeginArray();
    json.Integer(-1);
    json.BeginArray();
    json.EndArray();
    json.BeginObject();
    json.EndObject();
    json.BeginObject();
    json.Key("on");
    json.Boolean(true);
    json.Key("off");
    json.Boolean(false);
    json.EndObject();
    json.EndArray();
    json.Key("none");
    json.Null();
    // Keys are escaped like values, so the quote in this one must come out as \" in the text.
    json.Key("k\"");
    json.String("v");
    json.EndObject();
    EXPECT_EQ(json.Finish(), R"({
  "list": [
    -1,
    [],
    {},
    {
      "on": true,
      "off": false
    }
  ],
  "none": null,
  "k\"": "v"
}
)");
}

// Builds a new drive on each call, so a test may change its copy. The kernel address, nodes,
// revision, writes, buffer size and session count stay unset, and WriteJson must give each of them
// as null.
report::DriveReport FullDrive() {
    report::DriveReport drive;
    drive.adapter = 1;
    drive.target = 5;
    drive.lun = 2;
    // The byte FF occurs in no UTF-8 text, so the vendor must come out with U+FFFD in its place.
    drive.vendor = "LUMEN\xffTK";
    drive.product = "CDR\t5200";
    drive.removable = false;
    drive.profile = "CD-ROM";
    drive.profiles = std::vector<std::string>{"CD-ROM", "CD-R"};
    // A list that is set but empty is written as [], unlike writes below it in the output, which
    // is unset and becomes null.
    drive.reads = std::vector<std::string>{};
    drive.maxReadSpeedKBps = 7056;

    report::DiscReport disc;
    disc.status = "complete";
    disc.erasable = true;
    disc.firstTrack = 1;
    disc.lastTrack = 2;
    disc.leadOut = 4000000000U;
    disc.mcn = "0123456789012";
    disc.ids = report::DiscIds{"mb-id", "http://example.org/?id=mb-id", "0a0b0c0d",
                               "002-00000001-00000002-0a0b0c0d", "ctdb-id"};
    using Indexes = std::vector<readers::IndexPoint>;
    // The values go by position. Track 2 shows the order of the flags: the fifth makes it a data
    // track, the sixth is pre-emphasis, the seventh copy permission and the eighth four-channel,
    // while the JSON writes fourChannel before copyPermitted. The tenth value has no member in the
    // expected JSON. The numbers agree with each other: 2400 - 150 = 2250 for the first pregap,
    // and 22500 - 2400 = 20100 for the first length.
    disc.tracks = {{1, 1, 2400, 20100, false, true, false, false, "USXYZ0000001", true, 2250,
                    Indexes{{0, 150}, {1, 2400}, {2, 10000}}},
                   {2, std::nullopt, 22500, std::nullopt, true, std::nullopt, true, std::nullopt,
                    std::nullopt, false, 1, Indexes{{0, 22499}, {1, 22500}}}};
    disc.hiddenTrack = readers::HiddenTrack{150, 2250};
    disc.gapSearch = report::GapSearchCost{40, 41};

    readers::CdTextBlock english;
    english.languageCode = 0x09;
    english.album.title = "Lanterns";
    // The same field has two names in the output: the album's code is written as the block's
    // "upc", a track's code as its "isrc".
    english.album.code = "1234567890123";
    // The seven strings are title, performer, songwriter, composer, arranger, message and code. An
    // empty one is written as null, so track 2 has only its message, "Bye".
    english.tracks = {{1, {"First", "Band", {}, {}, {}, {}, "USXYZ0000001"}},
                      {2, {{}, {}, {}, {}, {}, "Bye", {}}}};
    english.discId = "CAT-1";
    english.genre = readers::CdTextGenre{5, "Classical", "Baroque"};
    // A block with only a number and a character code: 0x80 must be named MS-JIS, the texts must
    // be null and the track list empty. The English block leaves its character code at the
    // default, which is written as ISO-8859-1.
    readers::CdTextBlock bare;
    bare.block = 1;
    bare.characterCode = 0x80;
    disc.cdText = std::vector<readers::CdTextBlock>{english, bare};
    drive.disc = disc;

    // The last value of each error is written as "refused".
    drive.errors = {{"READ SUB-CHANNEL", "invalid reply (short)", false},
                    {"GET CONFIGURATION", "Illegal Request", true}};
    return drive;
}

// The comparisons go through a parsed document, which ignores the order of members; the next test
// checks that. An unset value must be present as null, as at() throws for a member that is not
// there.
TEST(WriteJson, WritesEveryValueAsDocumented) {
    report::DriveReport empty;
    empty.kernelAddress = "2:0:0:0";
    empty.nodes = std::vector<std::string>{"/dev/sr0", "/dev/sg0"};
    const std::string text = report::WriteJson({FullDrive(), empty});
    ASSERT_EQ(text.back(), '\n');
    const nlohmann::json document = nlohmann::json::parse(text);
    // The document has two members only, the drives and the errors that belong to no single drive.
    ASSERT_EQ(document.size(), 2U);
    EXPECT_EQ(document.at("errors"), nlohmann::json::array());
    const nlohmann::json& drives = document.at("drives");
    ASSERT_EQ(drives.size(), 2U);

    const nlohmann::json& full = drives[0];
    EXPECT_EQ(full.at("adapter"), 1);
    EXPECT_EQ(full.at("target"), 5);
    EXPECT_EQ(full.at("lun"), 2);
    EXPECT_TRUE(full.at("kernelAddress").is_null());
    EXPECT_TRUE(full.at("nodes").is_null());
    EXPECT_EQ(full.at("vendor"), "LUMEN" FFFD "TK");
    EXPECT_EQ(full.at("product"), "CDR\t5200");
    EXPECT_TRUE(full.at("revision").is_null());
    EXPECT_EQ(full.at("removable"), false);
    EXPECT_EQ(full.at("profiles"), nlohmann::json({"CD-ROM", "CD-R"}));
    EXPECT_EQ(full.at("reads"), nlohmann::json::array());
    EXPECT_TRUE(full.at("writes").is_null());
    EXPECT_EQ(full.at("maxReadSpeedKBps"), 7056);
    EXPECT_TRUE(full.at("bufferKiB").is_null());
    // The delimiter json is needed because the text "invalid reply (short)" has a parenthesis
    // followed by a quote, which would end a plain raw string there.
    EXPECT_EQ(full.at("errors"), nlohmann::json::parse(R"json([
        {"command": "READ SUB-CHANNEL", "text": "invalid reply (short)", "refused": false
},
        {"command": "GET CONFIGURATION", "text": "Illegal Request", "refused": true}])json"));

    const nlohmann::json& disc = full.at("disc");
    EXPECT_EQ(disc.at("status"), "complete");
    EXPECT_EQ(disc.at("erasable"), true);
    EXPECT_TRUE(disc.at("sessions").is_null());
    EXPECT_EQ(disc.at("leadOut"), 4000000000U) << "frames beyond a 32-bit int's range";
    EXPECT_EQ(disc.at("mcn"), "0123456789012");
    EXPECT_EQ(disc.at("musicbrainzUrl"), "http://example.org/?id=mb-id");
    EXPECT_EQ(disc.at("freedbId"), "0a0b0c0d");
    EXPECT_EQ(disc.at("accurateRipId"), "002-00000001-00000002-0a0b0c0d");
    EXPECT_EQ(disc.at("ctdbTocId"), "ctdb-id");
    // Comparing the whole array also catches a member too many, which checks of single members
    // would miss.
    EXPECT_EQ(disc.at("tracks"), nlohmann::json::parse(R"([
        {"number": 1, "session": 1, "start": 2400, "length": 20100, "type": "audio",
         "preEmphasis": true, "fourChannel": false, "copyPermitted": false,
         "isrc": "USXYZ0000001", "pregap": 2250, "indexes": [{"number": 0, "start": 150},
         {"number": 1, "start": 2400}, {"number": 2, "start": 10000}]},
        {"number": 2, "session": null, "start": 22500, "length": null, "type": "data",
         "preEmphasis": null, "fourChannel": null, "copyPermitted": true, "isrc": null,
         "pregap": 1, "indexes": [{"number": 0, "start": 22499}, {"number": 1, "start": 22500}]}])"));
    EXPECT_EQ(disc.at("hiddenTrack"), nlohmann::json::parse(R"({"start": 150, "length": 2250})"));
    EXPECT_EQ(disc.at("gapSearch"), nlohmann::json::parse(R"({"commands": 40, "sectors": 41})"));
    EXPECT_EQ(disc.at("cdText"), nlohmann::json::parse(R"([
        {"block": 0, "language": "English", "languageCode": 9, "characterCode": "ISO-8859-1",
         "album": {"title": "Lanterns", "performer": null, "songwriter": null,
                   "composer": null, "arranger": null, "message": null},
         "tracks": [
            {"number": 1, "title": "First", "performer": "Band", "songwriter": null,
             "composer": null, "arranger": null, "message": null, "isrc": "USXYZ0000001"},
            {"number": 2, "title": null, "performer": null, "songwriter": null,
             "composer": null, "arranger": null, "message": "Bye", "isrc": null}],
         "genre": {"code": 5, "name": "Classical", "text": "Baroque"},
         "discId": "CAT-1", "upc": "1234567890123"},
        {"block": 1, "language": null, "languageCode": null, "characterCode": "MS-JIS",
         "album": {"title": null, "performer": null, "songwriter": null,
                   "composer": null, "arranger": null, "message": null},
         "tracks": [], "genre": null, "discId": null, "upc": null}])"));

    // For a drive with little known about it, the profiles and the disc are null but errors is
    // still a list, so a script can go through it without a test for null.
    const nlohmann::json& bare = drives[1];
    EXPECT_EQ(bare.at("kernelAddress"), "2:0:0:0");
    EXPECT_EQ(bare.at("nodes"), nlohmann::json({"/dev/sr0", "/dev/sg0"}));
    EXPECT_TRUE(bare.at("vendor").is_null());
    EXPECT_TRUE(bare.at("profiles").is_null());
    EXPECT_TRUE(bare.at("disc").is_null());
    EXPECT_EQ(bare.at("errors"), nlohmann::json::array());

    // Without the gap search its members are there, null.
    report::DriveReport unsearched;
    unsearched.disc = report::DiscReport{};
    unsearched.disc->tracks.push_back(report::TrackReport{});
    const nlohmann::json plain =
        nlohmann::json::parse(report::WriteJson({unsearched})).at("drives")[0].at("disc");
    EXPECT_TRUE(plain.at("tracks")[0].at("pregap").is_null());
    EXPECT_TRUE(plain.at("tracks")[0].at("indexes").is_null());
    EXPECT_TRUE(plain.at("hiddenTrack").is_null());
    EXPECT_TRUE(plain.at("gapSearch").is_null());
}

TEST(WriteJson, WritesADrivesMembersInTheDocumentedOrder) {
    // ordered_json keeps the members as they stand in the text. The plain json type sorts them by
    // name and would hide a wrong order.
    const auto document = nlohmann::ordered_json::parse(report::WriteJson({FullDrive()}));
    std::vector<std::string> keys;
    for (const auto& [key, value] : document.at("drives")[0].items()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"adapter", "target", "lun", "kernelAddress", "nodes",
                                              "vendor", "product", "revision", "removable",
                                              "profile", "profiles", "reads", "writes",
                                              "maxReadSpeedKBps", "bufferKiB", "disc", "errors"}));
}

// A disc title that would reorder a terminal's line or start a control sequence there.
TEST(WriteJson, EscapesATitlesControlsAsTheTextFormDoes) {
    report::DriveReport drive = FullDrive();
    // E2 80 AE is U+202E, which reverses the direction of the text, and C2 9B is U+009B, which
    // begins a control sequence. The "[2J" after it is plain text and must stay as it is.
    drive.disc->cdText->front().album.title = "Lanterns \xe2\x80\xae\xc2\x9b[2J";
    // The raw text has to be searched, as the parsed value would be the same with or without the
    // escapes. The parsed value then shows that the title itself is not changed.
    const std::string text = report::WriteJson({drive});
    EXPECT_NE(text.find(R"("title": "Lanterns \u202e\u009b[2J")"), std::string::npos) << text;
    EXPECT_EQ(nlohmann::json::parse(text)["drives"][0]["disc"]["cdText"][0]["album"]["title"],
              drive.disc->cdText->front().album.title);
}

// A script gets a document even when there is nothing to report, with the reason in it.
TEST(WriteJson, NoDrivesIsAnEmptyListWithTheReason) {
    EXPECT_EQ(report::WriteJson({}), "{\n  \"drives\": [],\n  \"errors\": []\n}\n");
    // An error that belongs to no drive has only a text, without the command and refused members
    // of a drive's errors.
    const nlohmann::json document =
        nlohmann::json::parse(report::WriteListJson({}, {"no CD-ROM device found"}));
    EXPECT_EQ(document, nlohmann::json::parse(
                            R"({"drives": [], "errors": [{"text": "no CD-ROM device found"}]})"));
}

TEST(WriteListJson, WritesEachDrivesNamesIdentityAndDisc) {
    report::ListedDrive real;
    real.adapter = 0;
    real.target = 3;
    real.kernelAddress = "2:0:3:0";
    real.nodes = std::vector<std::string>{"/dev/sr0"};
    real.vendor = "QEMU";
    real.product = "QEMU CD-ROM";
    real.revision = "2.5+";
    // False says that there is no disc; the second drive leaves discIn unset, which must become
    // null.
    real.discIn = false;
    report::ListedDrive refused;
    refused.adapter = 1;
    refused.errors = {{"TEST UNIT READY", "no permission to open /dev/sg3", false}};
    // The order of members counts in a comparison of ordered_json, so this one check covers both
    // the values and their order.
    const auto document = nlohmann::ordered_json::parse(report::WriteListJson({real, refused}));
    EXPECT_EQ(document, nlohmann::ordered_json::parse(R"({"drives": [
        {"adapter": 0, "target": 3, "lun": 0, "kernelAddress": "2:0:3:0", "nodes": ["/dev/sr0"],
         "vendor": "QEMU", "product": "QEMU CD-ROM", "revision": "2.5+", "discIn": false,
         "errors": []},
        {"adapter": 1, "target": 0, "lun": 0, "kernelAddress": null, "nodes": null,
         "vendor": null, "product": null, "revision": null, "discIn": null,
         "errors": [{"command": "TEST UNIT READY", "text": "no permission to open /dev/sg3",
                     "refused": false}]}],
        "errors": []})"));
}

}  // namespace
