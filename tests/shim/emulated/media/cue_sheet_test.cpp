// SPDX-License-Identifier: GPL-3.0-or-later
#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "shim/emulated/emulated_bus.h"
#include "shim/emulated/media/cue_library.h"
#include "shim/emulated/media/cue_sheet.h"
#include "tests/support/shim_bus.h"

namespace {

using testing_support::TempDirectory;

// The path is built from the source directory the build passes in, so the fixtures are found
// whatever directory the tests run in.
const std::filesystem::path kFixtures =
    std::filesystem::path(TOCINFO_SOURCE_DIR) / "tests" / "fixtures" / "cue";

struct DataFile {
    const char* name;
    std::uint64_t bytes;  // of audio or sector data
    bool wave;            // with a 44-byte CD-audio WAVE header in front
};

// A data file of the given size: sparse, since only its length matters.
void MakeDataFile(const TempDirectory& dir, const DataFile& file) {
    const std::filesystem::path path = dir.Path() / file.name;
    std::vector<std::uint8_t> header;
    if (file.wave) {
        // Shifting the bytes out from the lowest up gives little-endian fields, as WAVE needs,
        // whatever the byte order of the host.
        auto le32 = [&header](std::uint32_t v) {
            for (int i = 0; i < 4; ++i) {
                header.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
            }
        };
        auto le16 = [&header](std::uint16_t v) {
            header.push_back(static_cast<std::uint8_t>(v));
            header.push_back(static_cast<std::uint8_t>(v >> 8));
        };
        header.insert(header.end(), {'R', 'I', 'F', 'F'});
        // The RIFF size counts what follows it: the 44-byte header less the eight bytes of "RIFF"
        // and this field, plus the data.
        le32(static_cast<std::uint32_t>(36 + file.bytes));
        header.insert(header.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
        le32(16);
        le16(1);       // PCM
        le16(2);       // channels
        le32(44100);   // rate
        le32(176400);  // bytes a second
        le16(4);       // block align
        le16(16);      // bits
        header.insert(header.end(), {'d', 'a', 't', 'a'});
        le32(static_cast<std::uint32_t>(file.bytes));
    }
    dir.Write(file.name, header);
    // The header is written first and the file then stretched to its full length, the added part
    // reading as zeros. For a file without a header the write just creates it empty, which
    // resize_file needs, since it works on an existing file.
    std::filesystem::resize_file(path, header.size() + file.bytes);
}

// The sheet is copied next to the data files of the test because its FILE names are looked up in
// the sheet's own directory. Loaded from the fixture directory, the same sheet finds no data
// files.
std::filesystem::path CopyFixture(const TempDirectory& dir, const std::string& name) {
    const std::filesystem::path target = dir.Path() / name;
    std::filesystem::copy_file(kFixtures / name, target);
    return target;
}

// Puts the track starts and the lead-out in one list, so a case can state the whole layout at
// once. A missing lead-out becomes 0, which cannot be mistaken for a real one, since track 1
// starts at frame 150 at the earliest.
std::vector<std::uint32_t> Frames(const shim::CueDisc& disc) {
    std::vector<std::uint32_t> frames;
    for (const shim::TocTrack& track : disc.tracks) {
        frames.push_back(track.start.Frames());
    }
    frames.push_back(disc.leadOut ? disc.leadOut->Frames() : 0);
    return frames;
}

std::vector<std::uint8_t> Controls(const shim::CueDisc& disc) {
    std::vector<std::uint8_t> controls;
    for (const shim::TocTrack& track : disc.tracks) {
        controls.push_back(track.control);
    }
    return controls;
}

// One CD frame is 1/75 second: 588 stereo samples of four bytes each. Data files are sized in
// these units so that lengths and track starts can be compared directly.
constexpr std::uint64_t kAudioFrame = 2352;

TEST(CueSheet, RealWorldShapesGiveTheToc) {
    struct Case {
        const char* name;
        const char* sheet;
        std::vector<DataFile> files;
        std::vector<std::uint32_t> frames;  // tracks, then the lead-out (0: none known)
        std::vector<std::uint8_t> controls;
    };
    // The frames are written as sums: 150 for the two seconds before the disc's address zero, then
    // lengths in files and gaps. In the WAVE case track 2 starts 150 frames into its own file, and
    // the third file's four bytes beyond 500 frames count as a whole frame, so the files end at
    // 1000 + 2000 + 501 = 3501. Generated gaps are in no file and push everything after them back
    // by 75 + 150.
    const Case cases[] = {
        {"one file for all, pregap in the file",
         "one_file.cue",
         {{"disc.bin", 40000 * kAudioFrame, false}},
         {150, 150 + 13650, 150 + 33760, 150 + 40000},
         {0, 0, 0}},
        {"one WAVE file per track",
         "file_per_track.cue",
         {{"01.wav", 1000 * kAudioFrame, true},
          {"02.wav", 2000 * kAudioFrame, true},
          {"03.wav", 500 * kAudioFrame + 4, true}},
         {150, 150 + 1000 + 150, 150 + 3000, 150 + 3501},
         {0, 0, 0}},
        {"generated pregap and postgap",
         "generated_gaps.cue",
         {{"disc.bin", 9000 * kAudioFrame, false}},
         {150, 150 + 4500 + 75 + 150, 150 + 9000 + 75 + 150},
         {0, 0}},
        {"data track first",
         "data_first.cue",
         {{"mixed.bin", 60000 * kAudioFrame, false}},
         {150, 150 + 45150, 150 + 60000},
         {0x04, 0x00}},
        {"2048-byte data sectors",
         "cooked_data.cue",
         {{"data.iso", 3000 * 2048, false}},
         {150, 150 + 3000},
         {0x04}},
        {"no data file", "one_file.cue", {}, {150, 150 + 13650, 150 + 33760, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory dir;
        for (const DataFile& file : c.files) {
            MakeDataFile(dir, file);
        }
        const auto loaded = shim::LoadCueSheet(CopyFixture(dir, c.sheet));
        // The message after the assertion is evaluated only when it fails, so
        // std::get<std::string> is reached just when the variant does hold the fault line. The
        // same form is used throughout these tests.
        ASSERT_TRUE(std::holds_alternative<shim::CueDisc>(loaded)) << std::get<std::string>(loaded);
        const auto& disc = std::get<shim::CueDisc>(loaded);
        EXPECT_EQ(Frames(disc), c.frames);
        EXPECT_EQ(Controls(disc), c.controls);
        // A last FILE that is not there is no error in the sheet: the tracks load and only the
        // lead-out stays unknown.
        EXPECT_EQ(disc.leadOut.has_value(), !c.files.empty());
    }
}

// INDEX 00 in the file and PREGAP before it, INDEX 02 on, and a hidden first track: where the
// Q sub-channel says each begins.
TEST(CueSheet, IndexPointsOfASheet) {
    TempDirectory dir;
    MakeDataFile(dir, {"disc.bin", 20000 * kAudioFrame, false});
    MakeDataFile(dir, {"03.bin", 1000 * kAudioFrame, false});
    const auto path = dir.Write("indexes.cue", std::string(R"(FILE "disc.bin" BINARY
  TRACK 01 AUDIO
    INDEX 00 00:00:00
    INDEX 01 00:30:00
  TRACK 02 AUDIO
    INDEX 00 02:00:00
    INDEX 01 02:02:00
    INDEX 02 03:00:00
    INDEX 03 03:30:00
FILE "03.bin" BINARY
  TRACK 03 AUDIO
    PREGAP 00:02:00
    INDEX 01 00:00:00
)"));
    const auto loaded = shim::LoadCueSheet(path);
    ASSERT_TRUE(std::holds_alternative<shim::CueDisc>(loaded)) << std::get<std::string>(loaded);
    const auto& disc = std::get<shim::CueDisc>(loaded);
    // INDEX 01 at 00:30:00 is 2250 frames, so track 1 starts at 2400, and 02:02:00 is 9150, so
    // track 2 starts at 9300. The first file ends at 20150; track 3's PREGAP of 150 frames, which
    // is in no file, moves its start to 20300, and its 1000 frames end at 21300.
    EXPECT_EQ(Frames(disc), (std::vector<std::uint32_t>{2400, 9300, 20300, 21300}));
    struct Expected {
        std::optional<std::uint32_t> pregap;
        std::vector<std::uint32_t> later;
    };
    // Track 1's INDEX 00 at the file's start gives 150, the hidden track's beginning. Track 2's
    // INDEX 00 at 02:00:00 gives 9150, its INDEX 02 and 03 give 13650 and 15900. Track 3's pregap
    // begins where the first file ends, at 20150, although no INDEX 00 says so.
    const Expected expected[] = {{150, {}}, {9150, {13650, 15900}}, {20150, {}}};
    ASSERT_EQ(disc.tracks.size(), std::size(expected));
    for (std::size_t i = 0; i < disc.tracks.size(); ++i) {
        SCOPED_TRACE("track " + std::to_string(i + 1));
        const shim::TocTrack& track = disc.tracks[i];
        // Comparing optionals keeps a pregap that is absent apart from one at a wrong frame.
        EXPECT_EQ(track.pregapStart ? std::optional(track.pregapStart->Frames()) : std::nullopt,
                  expected[i].pregap);
        std::vector<std::uint32_t> later;
        for (const shim::Msf& index : track.laterIndexes) {
            later.push_back(index.Frames());
        }
        EXPECT_EQ(later, expected[i].later);
    }
}

// The codes of the Q sub-channel are the tracks' and the disc's, never CD-TEXT.
TEST(CueSheet, TextsAtBothLevelsBecomeCdText) {
    const auto loaded = shim::LoadCueSheet(kFixtures / "cd_text_both_levels.cue");
    ASSERT_TRUE(std::holds_alternative<shim::CueDisc>(loaded)) << std::get<std::string>(loaded);
    const auto& disc = std::get<shim::CueDisc>(loaded);
    using Kind = shim::CdTextKind;
    // The whole map is compared, so a kind that the sheet does not use must be absent, and a stray
    // entry for the catalogue number or ISRC would fail the test. Within a kind, places without a
    // text are empty strings, with the album at index 0.
    const std::map<Kind, std::vector<std::string>> expected = {
        {Kind::kTitle, {"Quiet Rooms", "First Light", "Caf\u00e9 Interlude"}},
        {Kind::kPerformer, {"Ensemble Null", "Solo One", ""}},
        {Kind::kSongwriter, {"A. Writer", "", ""}},
        {Kind::kComposer, {"", "C. One", ""}},
        {Kind::kArranger, {"", "", "R. Two"}},
        {Kind::kMessage, {"", "", "Thanks"}},
        {Kind::kGenre, {"Ambient", "", ""}},
    };
    EXPECT_EQ(disc.texts.texts, expected);
    EXPECT_EQ(disc.mcn, "0123456789012");
    EXPECT_EQ(disc.tracks[0].isrc, "USXYZ0100001");
    EXPECT_EQ(disc.tracks[1].isrc, "");
    EXPECT_EQ(disc.texts.trackCount, 2);
    EXPECT_FALSE(disc.leadOut.has_value());
    // The reason is kept with the disc instead of failing the load, so that whoever needs the
    // lead-out can report why the sheet gives none.
    EXPECT_EQ(disc.leadOutFault,
              "the last track's FILE \"missing.bin\" cannot be opened: No such file or directory");
}

// The sheet's texts are UTF-8 whatever the sheet's own code; the disc's character code is the
// encoder's.
TEST(CueSheet, ASheetThatIsNotUtf8IsLatin1) {
    struct Case {
        const char* name;
        const char* sheet;
    };
    // The second sheet shows that the choice is made for the sheet as a whole: a valid UTF-8
    // character early on does not settle it when a later byte is not UTF-8.
    const Case cases[] = {
        {"ISO-8859-1 throughout", "latin1_texts.cue"},
        // Up to the title the sheet is UTF-8, with a character beyond U+00FF.
        {"ISO-8859-1 after a euro sign", "latin1_after_euro.cue"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto loaded = shim::LoadCueSheet(kFixtures / c.sheet);
        ASSERT_TRUE(std::holds_alternative<shim::CueDisc>(loaded)) << std::get<std::string>(loaded);
        EXPECT_EQ(std::get<shim::CueDisc>(loaded).texts.texts.at(shim::CdTextKind::kTitle)[0],
                  "Caf\u00e9 M\u00fcller");
    }
}

TEST(CueSheet, FaultsOfTheSheet) {
    TempDirectory dir;
    struct Case {
        const char* name;
        std::filesystem::path path;
        std::string fault;
    };
    // The sheets written here exist before the loop starts, because dir.Write runs while the table
    // is built and returns the path. The NUL sheet is given its length of 17 so that the literal's
    // zero is kept; it follows 16 bytes of text, hence byte 16. The large sheet is one byte over
    // the limit.
    const Case cases[] = {
        {"missing", dir.Path() / "none.cue", "cannot be opened: No such file or directory"},
        {"syntax error", kFixtures / "syntax_error.cue",
         "line 4: libcue cannot read it: bad character 'S'"},
        {"track without INDEX 01", kFixtures / "no_index.cue", "track 2 has no INDEX 01"},
        {"backwards", kFixtures / "backwards.cue", "track 2 does not start after track 1"},
        {"a NUL byte", dir.Write("nul.cue", std::string("FILE \"a\" BINARY\n\0", 17)),
         "byte 16 is a NUL, which no CUE sheet holds"},
        {"empty", dir.Write("empty.cue", ""),
         "libcue cannot read it: syntax error at the end of the sheet"},
        {"too large", dir.Write("large.cue", std::string(shim::kMaxCueSheetBytes + 1, ' ')),
         "is larger than 1048576 bytes"},
        {"a second file that is not there", kFixtures / "file_per_track.cue",
         "track 2 starts a new FILE, so the length of FILE \"01.wav\" is needed, but it cannot be "
         "opened: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto loaded = shim::LoadCueSheet(c.path);
        ASSERT_TRUE(std::holds_alternative<std::string>(loaded));
        EXPECT_EQ(std::get<std::string>(loaded), c.fault);
    }
}

// Sheets that libcue reads without a word, but not as they are written (found by hand and by
// fuzzing): each is refused with the line that says why.
TEST(CueSheet, WhatLibcueWouldTakeWronglyIsRefusedWithItsLine) {
    TempDirectory dir;
    const std::string track = "FILE \"a.bin\" BINARY\n  TRACK 01 AUDIO\n";
    // The line is 7 + 1020 + 1 = 1028 bytes without its line end, which is how the fault line
    // counts.
    const std::string longTitle = "TITLE \"" + std::string(1020, 't') + "\"\n";
    struct Case {
        const char* name;
        std::string sheet;  // or, when empty, the fixture `path`
        std::filesystem::path path;
        std::string fault;
    };
    // Added up, 00:99:99 would be 7524 frames and pass for 01:40:24, which is why the fields are
    // checked as written. In fault lines a long field of the sheet is shown by its first 64
    // characters and an ellipsis, so that the index number of 900 digits cannot flood the message.
    const Case cases[] = {
        {"a title libcue would cut at 1022 bytes",
         longTitle + track + "    INDEX 01 00:00:00\n",
         {},
         "line 1 is 1028 bytes long; libcue keeps at most 1022 and would cut it"},
        {"a FILE name libcue would cut",
         "FILE \"" + std::string(1100, 'f') +
             "\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n",
         {},
         "line 1 is 1114 bytes long; libcue keeps at most 1022 and would cut it"},
        {"an unclosed quote at the end, which libcue keeps in the title",
         track + "    INDEX 01 00:00:00\n    TITLE \"abc\n",
         {},
         "line 4 has a quote that is not closed on it"},
        {"an unclosed quote that would swallow the next line",
         track + "    TITLE \"abc\n    PERFORMER \"me\"\n    INDEX 01 00:00:00\n",
         {},
         "line 3 has a quote that is not closed on it"},
        {"a backslash before the closing quote",
         "TITLE \"a\\\"\n" + track + "    INDEX 01 00:00:00\n",
         {},
         "line 1 has a quote that is not closed on it"},
        {"a title running over two lines (fuzzing)",
         {},
         std::filesystem::path(TOCINFO_SOURCE_DIR) /
             "tests/fixtures/fuzz/cue_sheet_title_with_line_break.cue",
         "line 3 has a quote that is not closed on it"},
        {"a single-quoted title that does not close, which libcue runs into the next line",
         "TITLE 'Album\n" + track + "    INDEX 01 00:00:00\n",
         {},
         "line 1 has a single quote that is not closed on it"},
        {"a single-quoted title across two lines, which libcue takes as one",
         track + "    TITLE 'one\n    two'\n    INDEX 01 00:00:00\n",
         {},
         "line 3 has a single quote that is not closed on it"},
        {"a backslash before the closing single quote",
         "PERFORMER 'a\\'\n" + track + "    INDEX 01 00:00:00\n",
         {},
         "line 1 has a single quote that is not closed on it"},
        {"a single-quoted title libcue would cut at 1024 bytes",
         "TITLE '" + std::string(1100, 't') + "'\n" + track + "    INDEX 01 00:00:00\n",
         {},
         "line 1 is 1108 bytes long; libcue keeps at most 1022 and would cut it"},
        {"INDEX seconds and frames out of range, which libcue adds up",
         track + "    INDEX 01 00:99:99\n",
         {},
         "line 3: INDEX 01 time \"00:99:99\" is not MM:SS:FF with seconds below 60 and frames "
         "below 75"},
        {"PREGAP frames out of range",
         track + "    PREGAP 00:00:80\n    INDEX 01 00:00:00\n",
         {},
         "line 3: PREGAP time \"00:00:80\" is not MM:SS:FF with seconds below 60 and frames below "
         "75"},
        {"POSTGAP seconds out of range",
         track + "    INDEX 01 00:00:00\n    POSTGAP 00:60:00\n",
         {},
         "line 4: POSTGAP time \"00:60:00\" is not MM:SS:FF with seconds below 60 and frames "
         "below 75"},
        {"an index number of 900 digits before an absurd time",
         track + "    INDEX " + std::string(900, '1') + " 00:99:99\n",
         {},
         "line 3: INDEX " + std::string(64, '1') +
             "\u2026 time \"00:99:99\" is not MM:SS:FF with seconds below 60 and frames below 75"},
        {"a time that is no time",
         track + "\tINDEX\t01\t" + std::string(100, '9') + "\r\n",
         {},
         "line 3: INDEX 01 time \"" + std::string(64, '9') +
             "\u2026\" is not MM:SS:FF with seconds below 60 and frames below 75"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto loaded =
            shim::LoadCueSheet(c.sheet.empty() ? c.path : dir.Write("hostile.cue", c.sheet));
        ASSERT_TRUE(std::holds_alternative<std::string>(loaded));
        EXPECT_EQ(std::get<std::string>(loaded), c.fault);
    }
}

// Single quotes that libcue closes on their line, and an apostrophe inside a word, are texts as
// they are written.
TEST(CueSheet, SingleQuotesClosedOnTheirLineAreTaken) {
    struct Case {
        const char* name;
        const char* titleLine;
        const char* title;
    };
    // The outer quotes are taken off and other quotes stay in the text. In a bare word an
    // apostrophe opens nothing, so the rule for unclosed single quotes must not refuse "Don't".
    const Case cases[] = {
        {"a single-quoted title", "TITLE 'Album'", "Album"},
        {"a double quote inside single quotes", "TITLE 'a \"b\" c'", "a \"b\" c"},
        {"an apostrophe inside a bare word", "TITLE Don't", "Don't"},
        {"a single quote inside double quotes", "TITLE \"Don't\"", "Don't"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory dir;
        MakeDataFile(dir, {"a.bin", 1000 * kAudioFrame, false});
        // The title line comes before the FILE, so it belongs to the album and is read back at
        // index 0.
        const auto loaded = shim::LoadCueSheet(dir.Write(
            "quotes.cue", std::string(c.titleLine) + "\nFILE \"a.bin\" BINARY\n  TRACK 01 AUDIO\n"
                                                     "    INDEX 01 00:00:00\n"));
        ASSERT_TRUE(std::holds_alternative<shim::CueDisc>(loaded)) << std::get<std::string>(loaded);
        EXPECT_EQ(std::get<shim::CueDisc>(loaded).texts.texts.at(shim::CdTextKind::kTitle)[0],
                  c.title);
    }
}

// libcue's own complaints name no line of the sheet (its count runs on over every sheet of
// the process); each fault line names the one it stopped on.
TEST(CueSheet, EveryLibcueComplaintNamesTheLineItStoppedOn) {
    const std::string track = "FILE \"a.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n";
    std::string hundredTracks = "FILE \"a.bin\" BINARY\n";
    for (int number = 1; number <= 100; ++number) {
        std::array<char, 64> line{};
        std::snprintf(line.data(), line.size(), "  TRACK %d AUDIO\n    INDEX 01 00:%02d:%02d\n",
                      number, number / 2, number % 2 * 30);
        hundredTracks += line.data();
    }
    struct Case {
        const char* name;
        std::string sheet;
        std::string fault;
    };
    const Case cases[] = {
        {"a word that is no command", track + "  SIDEWAYS 01 AUDIO\n",
         "line 4: libcue cannot read it: bad character 'S'"},
        {"garbage on the first line", "@@@\n" + track,
         "line 1: libcue cannot read it: bad character '@'"},
        {"words after an INDEX time", track + "  TRACK 02 AUDIO\n    INDEX 01 00:10:00 junk\n",
         "line 5: libcue cannot read it: bad character 'j'"},
        {"a command without its value", "REM fine\nTITLE\n" + track,
         "line 2: libcue cannot read it: syntax error"},
        {"a FILE right after a FILE", "FILE \"a.bin\" BINARY\n" + track,
         "line 2: libcue cannot read it: too many files specified"},
        {"line ends CR LF", "REM x\r\nREM y\r\nTITLE\r\n" + track,
         "line 3: libcue cannot read it: syntax error"},
        {"a hundredth track", hundredTracks, "line 200: libcue cannot read it: too many tracks"},
        // A track is data or audio by its mode alone.
        {"FLAGS DATA on an audio track",
         "FILE \"a.bin\" BINARY\n  TRACK 01 AUDIO\n    FLAGS DATA\n    INDEX 01 00:00:00\n",
         "line 3: libcue cannot read it: bad character 'D'"},
        {"no track at all", "TITLE \"x\"\n",
         "libcue cannot read it: syntax error at the end of the sheet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory dir;
        const auto loaded = shim::LoadCueSheet(dir.Write("faulty.cue", c.sheet));
        ASSERT_TRUE(std::holds_alternative<std::string>(loaded));
        EXPECT_EQ(std::get<std::string>(loaded), c.fault);
    }
}

// The last track's FILE is measured for the lead-out as an earlier one is for the next file's
// start: one that is there but cannot be measured is named. Only one that is not there at all
// leaves the lead-out to the bus file.
TEST(CueSheet, AFaultyLastFileIsNamedLikeAnEarlierOne) {
    const std::string prefix =
        "the lead-out needs the length of the last track's FILE \"03.wav\", but it ";
    struct Case {
        const char* name;
        // Each case prepares 03.wav in its own way. The lambdas capture nothing, so they convert
        // to a plain function pointer, and they return void, which the ASSERT macros need.
        void (*make)(const TempDirectory& dir);
        std::string fault;  // empty: the sheet loads without a lead-out of its own
    };
    const Case cases[] = {
        {"not CD audio",
         [](const TempDirectory& dir) {
             MakeDataFile(dir, {"03.wav", 1000 * kAudioFrame, true});
             // Opening for reading and writing keeps the file's contents; for writing alone it
             // would be cut to nothing.
             std::fstream wave(dir.Path() / "03.wav",
                               std::ios::in | std::ios::out | std::ios::binary);
             // Offset 22 is the low byte of the channel count in the 44-byte header. Overwriting
             // its 2 with 1 leaves a readable WAVE file that is not CD audio.
             wave.seekp(22);
             wave.put(1);  // mono
         },
         prefix + "is WAV (Microsoft) at 44100 Hz with 1 channel, where a CD holds 44100 Hz with 2 "
                  "channels"},
        {"a FIFO",
         [](const TempDirectory& dir) {
             // Opening a FIFO to read can wait for a writer without end, so a loader that did not
             // check the file's type could hang here instead of failing.
             ASSERT_EQ(mkfifo((dir.Path() / "03.wav").c_str(), 0600), 0);
         },
         prefix + "is not a regular file"},
        {"a directory",
         [](const TempDirectory& dir) { std::filesystem::create_directory(dir.Path() / "03.wav"); },
         prefix + "is not a regular file"},
        {"a dangling link",
         [](const TempDirectory& dir) {
             // The name exists but leads nowhere. Opening it gives the same system error as a
             // missing file, yet it counts as a faulty file and not as one that is not there.
             std::filesystem::create_symlink(dir.Path() / "gone.wav", dir.Path() / "03.wav");
         },
         prefix + "cannot be opened: No such file or directory"},
        {"not there at all", [](const TempDirectory&) {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory dir;
        const auto sheet = CopyFixture(dir, "file_per_track.cue");
        // The first two files are sound, since their lengths are needed for the starts of tracks 2
        // and 3. That leaves 03.wav as the one thing that can go wrong.
        MakeDataFile(dir, {"01.wav", 1000 * kAudioFrame, true});
        MakeDataFile(dir, {"02.wav", 1000 * kAudioFrame, true});
        c.make(dir);
        const auto loaded = shim::LoadCueSheet(sheet);
        if (c.fault.empty()) {
            ASSERT_TRUE(std::holds_alternative<shim::CueDisc>(loaded))
                << std::get<std::string>(loaded);
            // A file that is not there at all gives the same words, but in leadOutFault and with
            // the disc still loaded.
            EXPECT_FALSE(std::get<shim::CueDisc>(loaded).leadOut.has_value());
            EXPECT_EQ(std::get<shim::CueDisc>(loaded).leadOutFault,
                      "the last track's FILE \"03.wav\" cannot be opened: No such file or "
                      "directory");
        } else {
            ASSERT_TRUE(std::holds_alternative<std::string>(loaded));
            EXPECT_EQ(std::get<std::string>(loaded), c.fault);
        }
    }
}

// Texts of the sheet that reach a fault line are escaped there: bytes that are no UTF-8 and
// direction controls in a FILE name cannot reach the terminal raw.
TEST(CueSheet, FaultLinesEscapeWhatTheSheetSays) {
    struct Case {
        const char* name;
        std::string file;
        std::string shown;
    };
    const Case cases[] = {
        {"a raw 9Bh",
         "a\x9b"
         "2J.wav",
         "a\\x9b"
         "2J.wav"},
        {"a right-to-left override",
         "\xe2\x80\xae"
         "vaw.exe",
         "\\u202E"
         "vaw.exe"},
        {"a line separator",
         "a\xe2\x80\xa8"
         "b.wav",
         "a\\u2028b.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory dir;
        // The name under test is the first of two FILEs. Its length is needed to place track 2,
        // and since it does not exist, the fault line has to quote it.
        const auto loaded = shim::LoadCueSheet(
            dir.Write("named.cue", "FILE \"" + c.file +
                                       "\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                       "FILE \"b.wav\" WAVE\n  TRACK 02 AUDIO\n"
                                       "    INDEX 01 00:00:00\n"));
        ASSERT_TRUE(std::holds_alternative<std::string>(loaded));
        EXPECT_EQ(std::get<std::string>(loaded),
                  "track 2 starts a new FILE, so the length of FILE \"" + c.shown +
                      "\" is needed, but it cannot be opened: No such file or directory");
    }
}

TEST(CueSheet, WhatLibcueKeepsWholeIsTaken) {
    TempDirectory dir;
    MakeDataFile(dir, {"a.bin", 1000 * kAudioFrame, false});
    // A first line of 1022 bytes; an escaped quote does not close the title.
    const std::string title = "a\\\"b" + std::string(1010, 't');
    const auto loaded = shim::LoadCueSheet(dir.Write(
        "edge.cue", "TITLE \"" + title + "\"\r\nFILE \"a.bin\" BINARY\n  TRACK 01 AUDIO\n" +
                        "  PREGAP 00:59:74\n    INDEX 01 00:00:00\n    TITLE ab\"c\n"));
    ASSERT_TRUE(std::holds_alternative<shim::CueDisc>(loaded)) << std::get<std::string>(loaded);
    const auto& texts = std::get<shim::CueDisc>(loaded).texts.texts.at(shim::CdTextKind::kTitle);
    // The backslash is still in the text: it keeps the quote from closing the title but is not
    // taken out.
    EXPECT_EQ(texts[0], title);
    EXPECT_EQ(texts[1], "ab\"c") << "a quote inside a word is part of it";
}

// FLAGS, the track's mode and REM SESSION give the TOC's control bits and sessions; CATALOG
// and ISRC the Q sub-channel's codes.
TEST(CueSheet, FlagsSessionsAndCodes) {
    TempDirectory dir;
    MakeDataFile(dir, {"audio.bin", 20000 * kAudioFrame, false});
    // The data file has 3000 sectors of 2352 bytes, matching MODE1/2352, so it adds 3000 frames to
    // the disc.
    MakeDataFile(dir, {"data.bin", 3000 * 2352, false});
    const auto loaded = shim::LoadCueSheet(dir.Write("enhanced.cue", R"(CATALOG 0724384260026
REM SESSION 01
FILE "audio.bin" BINARY
  TRACK 01 AUDIO
    FLAGS DCP
    ISRC GBAYE6900001
    INDEX 01 00:00:00
  TRACK 02 AUDIO
    FLAGS PRE 4CH DCP
    ISRC "GBAYE6900002"
    INDEX 01 02:00:00
REM SESSION 02
FILE "data.bin" BINARY
  TRACK 03 MODE1/2352
    FLAGS DCP PRE
    PREGAP 02:32:00
    INDEX 01 00:00:00
)"));
    ASSERT_TRUE(std::holds_alternative<shim::CueDisc>(loaded)) << std::get<std::string>(loaded);
    const auto& disc = std::get<shim::CueDisc>(loaded);
    // DCP is 0x02, PRE 0x01 and 4CH 0x08, so track 2 has 0x0B. The data track gets 0x04 from its
    // mode and 0x02 from DCP, and PRE adds nothing there: that bit means pre-emphasis for audio
    // only.
    EXPECT_EQ(Controls(disc), (std::vector<std::uint8_t>{0x02, 0x0B, 0x06}));
    // Track 2 starts at 9000 + 150. The audio file ends at 20150, the PREGAP of 02:32:00 adds
    // 11400 frames, so track 3 starts at 31550 and its 3000 sectors end at 34550.
    EXPECT_EQ(Frames(disc), (std::vector<std::uint32_t>{150, 9150, 31550, 34550}));
    std::vector<int> sessions;
    std::vector<std::string> isrcs;
    for (const shim::TocTrack& track : disc.tracks) {
        sessions.push_back(track.session);
        isrcs.push_back(track.isrc);
    }
    EXPECT_EQ(sessions, (std::vector<int>{1, 1, 2}));
    // The quotes around the second ISRC are not part of the code, and a track without one has an
    // empty string.
    EXPECT_EQ(isrcs, (std::vector<std::string>{"GBAYE6900001", "GBAYE6900002", ""}));
    EXPECT_EQ(disc.mcn, "0724384260026");
    EXPECT_FALSE(disc.texts.HasText()) << "codes are no CD-TEXT";
}

// A session as rippers write it, REM SESSION before a FILE of its own, has its gap in no file:
// the standard one, or what the sheet's PREGAP, REM LEAD-OUT and REM LEAD-IN say. A session in
// the same FILE as the track before has its gap in that file.
TEST(CueSheet, SessionGapsAsSheetsGiveThem) {
    const std::string audio = "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n";
    const std::string data = "FILE \"d.bin\" BINARY\n  TRACK 02 MODE1/2352\n";
    struct Case {
        const char* name;
        std::string sheet;
        std::vector<std::uint32_t> frames;  // tracks, then the lead-out
        // The lead-out start of each session before the last one, where it is known. It stays
        // empty when the sheet does not say how the gap is divided, or when the gap lies inside a
        // file.
        std::map<std::uint8_t, std::uint32_t> sessionLeadOuts;
    };
    // Session 1's file ends at 150 + 20000 = 20150. The standard gap of 11400 frames is a lead-out
    // of 6750, a lead-in of 4500 and a pregap of 150. A lead-in of 02:00:00 makes that 6750 + 9000
    // + 150 = 15900. An INDEX 00 in the data file brings the 150 frames with it, so only 11250 are
    // added outside the file and the disc ends 3000 frames after them.
    const Case cases[] = {
        {"no gap given: the standard 11400 frames",
         audio + "REM SESSION 02\n" + data + "    INDEX 01 00:00:00\n",
         {150, 20150 + 11400, 20150 + 11400 + 3000},
         {{1, 20150}}},
        {"a PREGAP alone is the whole room",
         audio + "REM SESSION 02\n" + data + "    PREGAP 03:00:00\n    INDEX 01 00:00:00\n",
         {150, 20150 + 13500, 20150 + 13500 + 3000},
         {}},
        {"CDRWIN's lead-out, lead-in and pregap",
         audio + "REM LEAD-OUT 01:30:00\nREM SESSION 02\nREM LEAD-IN 01:00:00\n" + data +
             "    PREGAP 00:02:00\n    INDEX 01 00:00:00\n",
         {150, 20150 + 11400, 20150 + 11400 + 3000},
         {{1, 20150}}},
        {"a longer lead-in than the standard",
         audio + "REM SESSION 02\nREM LEAD-IN 02:00:00\n" + data + "    INDEX 01 00:00:00\n",
         {150, 20150 + 6750 + 9000 + 150, 20150 + 15900 + 3000},
         {{1, 20150}}},
        {"an INDEX 00 in the data file holds the pregap",
         audio + "REM SESSION 02\n" + data + "    INDEX 00 00:00:00\n    INDEX 01 00:02:00\n",
         {150, 20150 + 11250 + 150, 20150 + 11250 + 3000},
         {{1, 20150}}},
        // Later sessions' lead-outs are shorter, 2250 frames.
        {"three sessions, the second with a short lead-out",
         audio + "REM SESSION 02\n" + data + "    INDEX 01 00:00:00\nREM LEAD-OUT 00:30:00\n" +
             "REM SESSION 03\nFILE \"e.bin\" BINARY\n  TRACK 03 MODE1/2352\n" +
             "    INDEX 01 00:00:00\n",
         {150, 31550, 34550 + 2250 + 4500 + 150, 41450 + 3000},
         {{1, 20150}, {2, 34550}}},
        {"one image holding the gap",
         "FILE \"a.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\nREM SESSION 02\n"
         "  TRACK 02 MODE1/2352\n    INDEX 01 07:00:00\n",
         {150, 150 + 31500, 150 + 40000},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory dir;
        // All four files are made for every case, so a sheet may name whichever it needs. Without
        // a file's length, neither the start of the next file nor the lead-out could be worked
        // out.
        MakeDataFile(dir, {"a.wav", 20000 * kAudioFrame, true});
        MakeDataFile(dir, {"a.bin", 40000 * kAudioFrame, false});
        MakeDataFile(dir, {"d.bin", 3000 * kAudioFrame, false});
        MakeDataFile(dir, {"e.bin", 3000 * kAudioFrame, false});
        const auto loaded = shim::LoadCueSheet(dir.Write("s.cue", c.sheet));
        ASSERT_TRUE(std::holds_alternative<shim::CueDisc>(loaded)) << std::get<std::string>(loaded);
        const auto& disc = std::get<shim::CueDisc>(loaded);
        EXPECT_EQ(Frames(disc), c.frames);
        std::map<std::uint8_t, std::uint32_t> leadOuts;
        // The addresses are turned into frame counts so that a difference prints as plain numbers.
        for (const auto& [session, leadOut] : disc.sessionLeadOuts) {
            leadOuts.emplace(session, leadOut.Frames());
        }
        EXPECT_EQ(leadOuts, c.sessionLeadOuts);
        // Every sheet here has one track in each session, so the last track's session equals the
        // number of tracks, which is the length of the frame list without its lead-out.
        EXPECT_EQ(disc.tracks.back().session, c.frames.size() - 1);
    }
}

// A session whose files end where its last track starts has no room for its lead-out.
TEST(CueSheet, ASessionEndsAfterItsLastTrackStarts) {
    TempDirectory dir;
    MakeDataFile(dir, {"a.wav", 1000 * kAudioFrame, true});
    // A WAVE header with no samples behind it. Track 2 starts at 1150 and its file ends at 1150 as
    // well, so the session's lead-out would fall on the very frame where the track starts.
    MakeDataFile(dir, {"empty.wav", 0, true});
    MakeDataFile(dir, {"d.bin", 3000 * kAudioFrame, false});
    const auto loaded = shim::LoadCueSheet(dir.Write(
        "s.cue",
        "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
        "FILE \"empty.wav\" WAVE\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\nREM SESSION 02\n"
        "FILE \"d.bin\" BINARY\n  TRACK 03 MODE1/2352\n    INDEX 01 00:00:00\n"));
    ASSERT_TRUE(std::holds_alternative<std::string>(loaded));
    EXPECT_EQ(std::get<std::string>(loaded),
              "session 1 ends where its files end, which is not after the start of track 2");
}

TEST(CueSheet, WhatLibcueDropsIsCheckedWithItsLine) {
    struct Case {
        const char* name;
        std::string before;   // the FILE
        std::string inTrack;  // track 1, before its INDEX 01
        std::string after;    // track 1
        std::string fault;
    };
    // A session number may repeat the current one or go one further, which is why the faults name
    // one or two permitted numbers. The session that is too close starts 4500 frames after track
    // 1, and that fault names tracks instead of a line, because it comes from comparing two
    // positions.
    const Case cases[] = {
        {"a short catalogue number", "CATALOG 12345\n", "", "",
         "line 1: CATALOG \"12345\" is not 13 digits"},
        {"an ISRC in small letters", "", "    ISRC gbaye6900001\n", "",
         "line 3: ISRC \"gbaye6900001\" is not 12 capital letters and digits"},
        {"a session that does not start at 1", "REM SESSION 02\n", "", "",
         "line 1: REM SESSION \"02\" is not session 1, as sessions count on from 1"},
        {"a session skipped", "REM SESSION 01\n", "", "REM SESSION 03\n",
         "line 5: REM SESSION \"03\" is not session 1 or 2, as sessions count on from 1"},
        {"a session going back", "REM SESSION 01\n", "",
         "REM SESSION 02\n  TRACK 02 AUDIO\n    INDEX 01 05:00:00\nREM SESSION 01\n",
         "line 8: REM SESSION \"01\" is not session 2 or 3, as sessions count on from 1"},
        // Taken by libcue as an empty CD-TEXT code, it would leave the track without its ISRC.
        {"an empty quoted ISRC after the track's", "", "    ISRC GBAYE6900001\n    ISRC \"\"\n", "",
         "line 4: ISRC \"\" is not 12 capital letters and digits"},
        {"a session too close", "", "",
         "REM SESSION 02\n  TRACK 02 MODE1/2352\n    INDEX 01 01:00:00\n",
         "track 2 starts session 2 less than 11400 frames (a lead-out, a lead-in and a pregap) "
         "after the start of track 1"},
        {"a lead-out length that is no time", "", "", "REM LEAD-OUT 1:30\n",
         "line 4: REM LEAD-OUT time \"1:30\" is not MM:SS:FF with seconds below 60 and frames "
         "below 75"},
        {"a lead-in length beyond the frames of a second", "", "", "REM LEAD-IN 01:00:75\n",
         "line 4: REM LEAD-IN time \"01:00:75\" is not MM:SS:FF with seconds below 60 and "
         "frames below 75"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory dir;
        // The file is there and sound, so that a missing length cannot be what a case fails on.
        MakeDataFile(dir, {"a.bin", 10000 * kAudioFrame, false});
        const auto loaded = shim::LoadCueSheet(
            dir.Write("a.cue", c.before + "FILE \"a.bin\" BINARY\n  TRACK 01 AUDIO\n" + c.inTrack +
                                   "    INDEX 01 00:00:00\n" + c.after));
        ASSERT_TRUE(std::holds_alternative<std::string>(loaded));
        EXPECT_EQ(std::get<std::string>(loaded), c.fault);
    }
}

// Texts that the disc's character code cannot hold cost the disc its CD-TEXT only.
TEST(CueSheet, TextsOutsideTheCharacterCodeKeepTheToc) {
    std::ostringstream notices;
    TempDirectory dir;
    auto bus = shim::LoadEmulatedBus(
        dir.Write("bus.json",
                  R"({"adapters": [{"devices": [{"target": 3, "type": 5, "drive":
            {"disc": {"cue": ")" +
                      (kFixtures / "cd_text_both_levels.cue").string() +
                      R"(", "leadOut": "05:00:00", "cdTextCharacterCode": "ascii"}}}]}]})")
            .string(),
        notices);
    ASSERT_NE(bus, nullptr) << notices.str();
    // The notice names the first text that does not fit and says what is lost. It must be one
    // line, and the comparison is exact, so a second notice would fail the test.
    EXPECT_EQ(notices.str(), "ASPIshim: adapter 0 target 3 LUN 0: CUE sheet " +
                                 (kFixtures / "cd_text_both_levels.cue").string() +
                                 ": the title of track 2 has a character outside ASCII (U+00E9); "
                                 "the disc is served without CD-TEXT\n");
    // 804 bytes hold the largest TOC: a header of 4 and 100 entries of 8, for 99 tracks and the
    // lead-out.
    testing_support::ExecCommand toc(testing_support::kReadTocFormat0, 804);
    toc.Send(*bus);
    ASSERT_TRUE(toc.WaitDone());
    EXPECT_EQ(toc.Status(), aspi::SS_COMP);
    EXPECT_EQ(toc.Reply()[3], 2) << "both tracks";
    // 4612 bytes hold the largest CD-TEXT reply: a header of 4 and 256 packs of 18.
    testing_support::ExecCommand cdText(testing_support::kReadTocFormat5, 4612);
    cdText.Send(*bus);
    ASSERT_TRUE(cdText.WaitDone());
    EXPECT_EQ(cdText.Status(), aspi::SS_ERR);
    // With no CD-TEXT to return, the drive refuses the format itself: ASC 24h is an invalid field
    // in the command block.
    EXPECT_EQ(cdText.Asc(), 0x24);
}

// A rip cut short is served as what it holds, and one line names the file and both lengths.
TEST(CueSheet, ATrackFileCutShortIsServedAsItHoldsWithANotice) {
    TempDirectory dir;
    MakeDataFile(dir, {"cut.wav", 1000 * kAudioFrame, true});
    // The file is cut behind its header, which goes on giving 1000 frames, or 588000 stereo
    // samples. What is left is 400 frames, or 235200 samples.
    std::filesystem::resize_file(dir.Path() / "cut.wav", 44 + 400 * kAudioFrame);
    const std::filesystem::path sheet =
        dir.Write("cut.cue", "FILE \"cut.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
    std::ostringstream notices;
    auto bus = shim::LoadEmulatedBus(
        dir.Write("bus.json", R"({"adapters": [{"devices": [{"target": 3, "type": 5, "drive":
            {"disc": {"cue": "cut.cue"}}}]}]})")
            .string(),
        notices);
    ASSERT_NE(bus, nullptr) << notices.str();
    EXPECT_EQ(notices.str(), "ASPIshim: adapter 0 target 3 LUN 0: CUE sheet " + sheet.string() +
                                 ": track file " + (dir.Path() / "cut.wav").string() +
                                 " is cut short: its header gives 588000 stereo samples, the "
                                 "file holds 235200; served as it holds\n");
    testing_support::ExecCommand toc(testing_support::kReadTocFormat0, 804);
    toc.Send(*bus);
    ASSERT_TRUE(toc.WaitDone());
    ASSERT_EQ(toc.Status(), aspi::SS_COMP);
    const std::vector<std::uint8_t> reply = toc.Reply();
    // The lead-out's entry follows the one track's: 400 sectors after the lead-in's 150 frames,
    // 00:07:25.
    ASSERT_EQ(reply[3], 1);
    // The second entry begins after the 4 header bytes and the first entry's 8. Its byte 2 is the
    // track number, where AAh stands for the lead-out.
    EXPECT_EQ(reply[4 + 8 + 2], 0xAA);
    // Bytes 5 to 7 of an entry are minute, second and frame. 150 + 400 = 550 frames is seven
    // seconds and 25 frames, so the lead-out follows the samples present and not the header's
    // length.
    EXPECT_EQ(std::vector<std::uint8_t>(reply.begin() + 4 + 8 + 5, reply.begin() + 4 + 8 + 8),
              (std::vector<std::uint8_t>{0, 7, 25}));
}

TEST(CueSheet, BusDiscFromASheet) {
    TempDirectory dir;
    CopyFixture(dir, "cd_text_both_levels.cue");
    std::ostringstream notices;
    auto bus = shim::LoadEmulatedBus(
        dir.Write("bus.json", R"({"adapters": [{"devices": [{"target": 3, "type": 5, "drive":
            {"disc": {"cue": "cd_text_both_levels.cue", "leadOut": "05:00:00"}}}]}]})")
            .string(),
        notices);
    ASSERT_NE(bus, nullptr) << notices.str();
    EXPECT_EQ(notices.str(), "");
    testing_support::ExecCommand toc(testing_support::kReadTocFormat0, 804);
    toc.Send(*bus);
    ASSERT_TRUE(toc.WaitDone());
    EXPECT_EQ(toc.Status(), aspi::SS_COMP);
    const auto reply = toc.Reply();
    // The reply is a header and three entries of eight bytes, 28 in all, and its length field of
    // 1Ah leaves out its own two bytes. Track 1 is at 00:02:00, track 2 at 02:32:00 (20h is 32),
    // and the lead-out is the bus file's 05:00:00, taken as a disc address with nothing added.
    EXPECT_EQ(std::vector<std::uint8_t>(reply.begin(), reply.begin() + 28),
              (std::vector<std::uint8_t>{0x00, 0x1A, 0x01, 0x02,                          //
                                         0x00, 0x10, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00,  //
                                         0x00, 0x10, 0x02, 0x00, 0x00, 0x02, 0x20, 0x00,  //
                                         0x00, 0x10, 0xAA, 0x00, 0x00, 0x05, 0x00, 0x00}));
    testing_support::ExecCommand cdText(testing_support::kReadTocFormat5, 4612);
    cdText.Send(*bus);
    ASSERT_TRUE(cdText.WaitDone());
    EXPECT_EQ(cdText.Status(), aspi::SS_COMP);
    EXPECT_EQ(cdText.Reply()[4], 0x80);
    // The first pack's text begins at byte 8, after the reply's header and the pack's own four
    // header bytes. The string is built with a length of 11 and so does not rely on a zero to end
    // it.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&cdText.Reply()[8]), 11), "Quiet Rooms");
}

TEST(CueSheet, ASheetsTextsInMsJis) {
    TempDirectory dir;
    dir.Write("jis.cue",
              "TITLE \"\u591c\"\nFILE \"a.bin\" BINARY\n  TRACK 01 AUDIO\n"
              "    TITLE \"\u6e2f\"\n    INDEX 01 00:00:00\n");
    std::ostringstream notices;
    auto bus = shim::LoadEmulatedBus(
        dir.Write("bus.json", R"({"adapters": [{"devices": [{"target": 3, "type": 5, "drive":
            {"disc": {"cue": "jis.cue", "leadOut": "05:00:00", "cdTextCharacterCode": "ms-jis",
                      "cdTextTabRepeats": false}}}]}]})")
            .string(),
        notices);
    ASSERT_NE(bus, nullptr) << notices.str();
    EXPECT_EQ(notices.str(), "");
    testing_support::ExecCommand cdText(testing_support::kReadTocFormat5, 4612);
    cdText.Send(*bus);
    ASSERT_TRUE(cdText.WaitDone());
    ASSERT_EQ(cdText.Status(), aspi::SS_COMP);
    const auto reply = cdText.Reply();
    // One title pack, double-byte: 夜, two zeros, 港, two zeros; then the size information.
    EXPECT_EQ(reply[4 + 3], 0x80);
    // These eight bytes are the whole content; the other four of the pack are padding.
    EXPECT_EQ(std::vector<std::uint8_t>(reply.begin() + 8, reply.begin() + 16),
              (std::vector<std::uint8_t>{0x96, 0xe9, 0, 0, 0x8d, 0x60, 0, 0}));
    EXPECT_EQ(reply[4 + 18], 0x8F);
    // The first text byte of the size information is the character code, and 80h is MS-JIS. It has
    // to agree with the code that the titles were written in, as a reader decodes them by it.
    EXPECT_EQ(reply[4 + 18 + 4], 0x80);
}

// A sheet that cannot be had empties the tray after one notice; the bus itself loads.
TEST(CueSheet, BadSheetEmptiesTheTray) {
    struct Case {
        const char* name;
        std::string disc;
        std::string notice;  // after "ASPIshim: adapter 0 target 3 LUN 0: "
    };
    TempDirectory dir;
    const std::string fixtures = kFixtures.string();
    MakeDataFile(dir, {"mono.wav", 1000 * kAudioFrame, true});
    {
        // The inner block closes the stream, so the changed channel count is in the file before a
        // case loads it.
        std::fstream wave(dir.Path() / "mono.wav", std::ios::in | std::ios::out | std::ios::binary);
        wave.seekp(22);
        wave.put(1);  // one channel
    }
    // A leadOut in the bus file stands in only for a last FILE that is not there: the mono file
    // empties the tray even though one is given. In the sheet with backslashes each one is doubled
    // exactly once, where escaping the line a second time would show four.
    const Case cases[] = {
        {"syntax error", R"({"cue": ")" + fixtures + R"(/syntax_error.cue"})",
         "CUE sheet " + fixtures +
             "/syntax_error.cue: line 4: libcue cannot read it: bad character 'S'"},
        {"no lead-out anywhere", R"({"cue": ")" + fixtures + R"(/one_file.cue"})",
         "CUE sheet " + fixtures +
             "/one_file.cue: the last track's FILE \"disc.bin\" cannot be opened: No such file or "
             "directory, and the bus file gives no leadOut"},
        {"a last FILE that is there but not CD audio, with a leadOut in the bus file",
         R"({"cue": ")" +
             dir.Write("mono.cue",
                       "FILE \"mono.wav\" WAVE\n  TRACK 01 AUDIO\n"
                       "    INDEX 01 00:00:00\n")
                 .string() +
             R"(", "leadOut": "20:00:00"})",
         "CUE sheet " + (dir.Path() / "mono.cue").string() +
             ": the lead-out needs the length of the last track's FILE \"mono.wav\", but it is "
             "WAV (Microsoft) at 44100 Hz with 1 channel, where a CD holds 44100 Hz with 2 "
             "channels"},
        {"bus lead-out before the last track",
         R"({"cue": ")" + fixtures + R"(/one_file.cue", "leadOut": "01:00:00"})",
         "CUE sheet " + fixtures +
             "/one_file.cue: the leadOut of the bus file comes before the "
             "start of the last track"},
        // The sheet's fault is escaped once, like every other part of the line.
        {"a sheet naming a missing earlier FILE with backslashes",
         R"({"cue": ")" +
             dir.Write("windows.cue",
                       "FILE \"C:\\music\\01.wav\" WAVE\n  TRACK 01 AUDIO\n"
                       "    INDEX 01 00:00:00\nFILE \"02.wav\" WAVE\n  TRACK 02 AUDIO\n"
                       "    INDEX 01 00:00:00\n")
                 .string() +
             R"(", "leadOut": "20:00:00"})",
         "CUE sheet " + (dir.Path() / "windows.cue").string() +
             ": track 2 starts a new FILE, so the length of FILE \"C:\\\\music\\\\01.wav\" is "
             "needed, but it cannot be opened: No such file or directory"},
        {"missing CD-TEXT file",
         R"({"cue": ")" + fixtures +
             R"(/one_file.cue", "leadOut": "20:00:00", "cdTextFile": "x.cdt"})",
         "CD-TEXT file " + (dir.Path() / "x.cdt").string() +
             ": cannot be opened: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream notices;
        {
            // The bus is gone before the notices are compared, so the comparison covers what was
            // written while the command ran and while the bus was taken down, not just during the
            // load.
            auto bus = shim::LoadEmulatedBus(
                dir.Write("bus.json", R"({"adapters": [{"devices": [{"target": 3, "type": 5,
                    "drive": {"disc": )" + c.disc +
                                          "}}]}]}")
                    .string(),
                notices);
            ASSERT_NE(bus, nullptr) << notices.str();
            testing_support::ExecCommand toc(testing_support::kReadTocFormat0, 804);
            toc.Send(*bus);
            ASSERT_TRUE(toc.WaitDone());
            // Sense key 2 is "not ready" and ASC 3Ah "medium not present", the answer of a drive
            // with an empty tray. The host sees no difference between a faulty sheet and no disc.
            EXPECT_EQ(toc.SenseKey(), 0x02);
            EXPECT_EQ(toc.Asc(), 0x3A);
        }
        EXPECT_EQ(notices.str(),
                  "ASPIshim: adapter 0 target 3 LUN 0: " + c.notice + "; the tray is empty\n");
    }
}

TEST(CueSheet, BusFileFaultsAroundASheet) {
    struct Case {
        const char* name;
        const char* disc;
        const char* fault;
    };
    // These are mistakes in the bus file itself, so the whole load fails instead of leaving one
    // tray empty. No a.cue is ever made, so the keys must be judged without reading the sheet.
    // Each fault begins with the path to the offending key.
    const Case cases[] = {
        {"tracks as well", R"({"cue": "a.cue", "tracks": []})",
         "/adapters/0/devices/0/drive/disc/tracks: cannot be given together with cue"},
        {"album text as well", R"({"cue": "a.cue", "title": "X"})",
         "/adapters/0/devices/0/drive/disc/title: cannot be given together with cue (the sheet "
         "has the texts)"},
        {"cue not a name", R"({"cue": 5})",
         "/adapters/0/devices/0/drive/disc/cue: must be a file name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory dir;
        const auto path =
            dir.Write("bus.json", std::string(R"({"adapters": [{"devices": [{"target": 3,
            "type": 5, "drive": {"disc": )") +
                                      c.disc + "}}]}]}");
        std::ostringstream errors;
        // A null bus and one exact line are expected together, so a fault can neither pass
        // silently nor be reported twice.
        EXPECT_EQ(shim::LoadEmulatedBus(path.string(), errors), nullptr);
        EXPECT_EQ(errors.str(), "ASPIshim: bus file " + path.string() + ": " + c.fault + "\n");
    }
}

// libcue is opened by the path the build found; one that is not there, or is no libcue, says
// which and why instead of reading a sheet.
TEST(CueLibrary, AMissingOrWrongLibraryIsNamed) {
    const auto missing = shim::LoadCueLibrary("/nonexistent/libcue.so.2");
    ASSERT_TRUE(std::holds_alternative<std::string>(missing));
    EXPECT_EQ(std::get<std::string>(missing),
              "libcue (/nonexistent/libcue.so.2) cannot be loaded: /nonexistent/libcue.so.2: "
              "cannot open shared object file: No such file or directory");
    // The maths library is a real shared object that loads without trouble, so this reaches the
    // second check, the look-up of the functions.
    const auto other = shim::LoadCueLibrary("libm.so.6");
    ASSERT_TRUE(std::holds_alternative<std::string>(other));
    // rfind with start 0 can match only at the beginning, so this is a test for the prefix. What
    // follows the colon is left open, as it is the system's wording.
    EXPECT_EQ(std::get<std::string>(other).rfind(
                  "libcue (libm.so.6) lacks the functions that read a sheet: ", 0),
              0U);
    // The library that the build found has to load, so the two refusals above cannot come from a
    // loader that refuses everything.
    EXPECT_TRUE(std::holds_alternative<shim::CueLibrary>(shim::ProcessCueLibrary()));
}

}  // namespace
