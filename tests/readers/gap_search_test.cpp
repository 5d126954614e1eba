// SPDX-License-Identifier: GPL-3.0-or-later
// The gap search over the emulated drive: READ CD's Q of single sectors, decoded, halved over.
// Each case counts the READ CDs sent and holds them to 2*ceil(log2 W) + 2 a boundary searched
// (a track's start, the hidden track, each later index; W the frames it could lie in).
#include <bit>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "readers/cdbs.h"
#include "readers/gap_search.h"
#include "tests/support/shim_bus.h"
#include "tests/support/sparse_track_file.h"

namespace {

using readers::IndexPoint;
using readers::TrackList;
using testing_support::ExecCommand;

// `drive` has to be a complete JSON object. The text around it makes it the only device of the
// only adapter, and the closing brackets end the device, the adapter and the bus in turn.
std::string BusWith(const std::string& drive) {
    return R"({"adapters": [{"devices": [{"target": 3, "type": 5, "drive": )" + drive + "}]}]}";
}

// The Q reader the search is given: READ CD on the emulated bus, every command counted.
class BusReader {
  public:
    explicit BusReader(const std::string& drive)
        : m_bus(testing_support::LoadBus(m_dir, BusWith(drive))) {}

    // Reads one frame's Q and gives a position, nothing when the reply holds no position, or a
    // failure. The counter goes up before the command is sent, so failed commands count as well.
    readers::ReadResult<std::optional<readers::QPosition>> operator()(std::uint32_t frame) {
        ++sent;
        ExecCommand command(readers::ReadCdQCdb(frame), 16);
        command.Send(*m_bus);
        // A fatal assertion cannot be used in a function that returns a value, so a command that
        // never finishes is only recorded here.
        EXPECT_TRUE(command.WaitDone());
        if (command.Status() != aspi::SS_COMP) {
            // Sense key 5, ILLEGAL REQUEST, marks the failure as refused: the drive does not do
            // this command. With another key it is an ordinary read failure.
            return readers::ReadFailure{"READ CD failed", command.SenseKey() == 0x05};
        }
        return readers::DecodeFormattedQ(command.Reply());
    }

    int sent = 0;

  private:
    // Declared before `m_bus` because members are initialised in this order and LoadBus is given
    // the directory. It is also destroyed after the bus for the same reason.
    testing_support::TempDirectory m_dir;
    std::unique_ptr<shim::Backend> m_bus;
};

// The bit width of W - 1 equals log2 W rounded up: 150 frames give 8 and so 18 commands, and a
// single frame gives 0 and so 2. `frames` must be at least 1, since 0 would wrap round to the
// largest value.
int Bound(std::uint32_t frames) {
    return 2 * static_cast<int>(std::bit_width(frames - 1)) + 2;  // 2*ceil(log2 W) + 2
}

// The pregap is a length in frames, while the index starts are absolute frames. Tracks carry no
// number here and are matched by their place in the list.
struct ExpectedTrack {
    std::uint32_t pregap;
    std::vector<IndexPoint> indexes;
};

// A failed assertion leaves only this helper, and the calling test goes on. The size checks come
// before the loops so that neither list is indexed past its end.
void ExpectTracks(const readers::GapSearch& search, const std::vector<ExpectedTrack>& expected) {
    ASSERT_EQ(search.tracks.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("track " + std::to_string(search.tracks[i].track));
        EXPECT_EQ(search.tracks[i].pregap, expected[i].pregap);
        ASSERT_EQ(search.tracks[i].indexes.size(), expected[i].indexes.size());
        for (std::size_t k = 0; k < expected[i].indexes.size(); ++k) {
            EXPECT_EQ(search.tracks[i].indexes[k].number, expected[i].indexes[k].number);
            EXPECT_EQ(search.tracks[i].indexes[k].start, expected[i].indexes[k].start);
        }
    }
}

// Bound over the boundaries searched: each track's start after the first (W: the frames since
// the start before, or 150 after a new session's lead-in), the hidden track when track 1 starts
// late, and each later index (W: its track's length).
int BoundOf(const TrackList& list, const std::vector<int>& sessionStarts,
            const std::vector<ExpectedTrack>& expected) {
    // Frame 150 is 00:02:00, the earliest start a first track can have here. Track 1 at 00:32:00
    // is frame 2400, which leaves 2250 frames to search and allows 26 commands.
    int bound = list.tracks.front().start > 150 ? Bound(list.tracks.front().start - 150) : 0;
    for (std::size_t i = 0; i < list.tracks.size(); ++i) {
        const std::uint32_t end =
            i + 1 < list.tracks.size() ? list.tracks[i + 1].start : list.leadOut;
        if (i > 0) {
            // `sessionStarts` holds the numbers of the tracks that open a later session, not
            // frames.
            const bool later = std::find(sessionStarts.begin(), sessionStarts.end(),
                                         list.tracks[i].number) != sessionStarts.end();
            bound += Bound(later ? 150 : list.tracks[i].start - list.tracks[i - 1].start);
        }
        for (const IndexPoint& index : expected[i].indexes) {
            // Indexes 0 and 1 add nothing of their own, as the search for the track's start
            // already pays for them. In the indexed disc below, track 2 is 13500 frames long, so
            // its indexes 2 and 3 add 30 commands each.
            if (index.number >= 2) {
                bound += Bound(end - list.tracks[i].start);
            }
        }
    }
    return bound;
}

// Turns minute, second and frame into an absolute frame at 75 frames a second, without taking off
// the first two seconds: 00:02:00 is 150 and 03:00:00 is 13500.
constexpr std::uint32_t At(std::uint32_t minute, std::uint32_t second, std::uint32_t frame) {
    return (minute * 60 + second) * 75 + frame;
}

// Runs the search over whole emulated discs and checks three things: the exact points found, the
// search's own counters against the commands the bus really saw, and the command count against the
// bound.
TEST(GapSearch, FindsEveryIndexPointWithinTheBound) {
    struct Case {
        const char* name;
        std::string drive;
        TrackList list;
        std::vector<int> sessionStarts;
        std::optional<readers::HiddenTrack> hidden;
        std::vector<ExpectedTrack> tracks;
        int skipEvery = 0;  // every n-th frame's Q is no position (0: none)
    };
    const std::string indexed = R"({"latencyMs": 0, "disc": {"tracks": [
        {"start": "00:32:00", "indexes": [{"number": 0, "start": "00:02:00"}]},
        {"start": "03:00:00", "indexes": [{"number": 0, "start": "02:58:00"},
                                          {"number": 2, "start": "04:00:00"},
                                          {"number": 3, "start": "04:30:00"}]},
        {"start": "06:00:00", "data": true},
        {"start": "07:00:00", "indexes": [{"number": 0, "start": "06:59:74"},
                                          {"number": 2, "start": "07:30:00"}]}],
        "leadOut": "09:00:00"}})";
    // First and last track, then number, start and control of each track, then the lead-out.
    // Control is 4 for the data track and 0 for the audio tracks.
    const TrackList indexedList{
        1,
        4,
        {{1, At(0, 32, 0), 0}, {2, At(3, 0, 0), 0}, {3, At(6, 0, 0), 4}, {4, At(7, 0, 0), 0}},
        At(9, 0, 0)};
    // A pregap is index 1's start less index 0's: 2400 - 150 = 2250 for track 1 and 31500 - 31499
    // = 1 for track 4. Track 3 has no index 0, so its pregap is 0.
    const std::vector<ExpectedTrack> indexedTracks = {
        {2250, {{0, At(0, 2, 0)}, {1, At(0, 32, 0)}}},
        {150, {{0, At(2, 58, 0)}, {1, At(3, 0, 0)}, {2, At(4, 0, 0)}, {3, At(4, 30, 0)}}},
        {0, {{1, At(6, 0, 0)}}},
        {1, {{0, At(6, 59, 74)}, {1, At(7, 0, 0)}, {2, At(7, 30, 0)}}},
    };
    const Case cases[] = {
        {"a hidden track, pregaps of two seconds and of one frame, none, later indexes",
         indexed,
         indexedList,
         {},
         readers::HiddenTrack{150, 2250},
         indexedTracks},
        {"the same with every seventh Q a catalogue number",
         indexed,
         indexedList,
         {},
         readers::HiddenTrack{150, 2250},
         indexedTracks,
         7},
        {"no pregap anywhere, track 1 at 00:02:00",
         R"({"latencyMs": 0, "disc": {"tracks": [{"start": "00:02:00"}, {"start": "05:00:00"}],
             "leadOut": "10:00:00"}})",
         TrackList{1, 2, {{1, 150, 0}, {2, At(5, 0, 0), 0}}, At(10, 0, 0)},
         {},
         std::nullopt,
         {{0, {{1, 150}}}, {0, {{1, At(5, 0, 0)}}}}},
        {"a later session's track: only the frames after its lead-in",
         R"({"latencyMs": 0, "disc": {"tracks": [{"start": "00:02:00"}, {"start": "03:00:00"},
             {"start": "06:00:00", "data": true, "session": 2,
              "indexes": [{"number": 0, "start": "05:58:00"}]}],
             "leadOut": "08:00:00"}})",
         TrackList{1, 3, {{1, 150, 0}, {2, At(3, 0, 0), 0}, {3, At(6, 0, 0), 4}}, At(8, 0, 0)},
         {3},
         std::nullopt,
         {{0, {{1, 150}}}, {0, {{1, At(3, 0, 0)}}}, {150, {{0, At(5, 58, 0)}, {1, At(6, 0, 0)}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BusReader bus(c.drive);
        // The bus is captured by reference so that its count can still be read after the search.
        const auto result =
            readers::SearchGaps(c.list, c.sessionStarts, [&bus, &c](std::uint32_t frame) {
                // The command is sent even when its answer is then thrown away, so skipped frames
                // use up the bound too.
                auto q = bus(frame);
                // Frame 31500, track 4's own start, is a multiple of 7, so here the search has to
                // place a boundary without a position from that very frame.
                if (c.skipEvery != 0 && frame % static_cast<std::uint32_t>(c.skipEvery) == 0) {
                    return readers::ReadResult<std::optional<readers::QPosition>>(std::nullopt);
                }
                return q;
            });
        ASSERT_TRUE(std::holds_alternative<readers::GapSearch>(result))
            << std::get<readers::ReadFailure>(result).text;
        const auto& search = std::get<readers::GapSearch>(result);
        ExpectTracks(search, c.tracks);
        ASSERT_EQ(search.hiddenTrack.has_value(), c.hidden.has_value());
        if (c.hidden) {
            EXPECT_EQ(search.hiddenTrack->start, c.hidden->start);
            EXPECT_EQ(search.hiddenTrack->length, c.hidden->length);
        }
        // Each command reads a single sector, so both counters have to equal the number sent.
        EXPECT_EQ(search.commands, bus.sent);
        EXPECT_EQ(search.sectors, bus.sent);
        EXPECT_LE(bus.sent, BoundOf(c.list, c.sessionStarts, c.tracks));
    }
}

TEST(GapSearch, ADriveWithoutQIsNotSupportedAndAFailureIsOne) {
    // The fragment ends by closing the drive object as well as the disc, so each case below puts
    // the opening brace and the drive's settings in front of it.
    const std::string disc = R"("disc": {"tracks": [{"start": "00:02:00"}, {"start": "03:00:00",
        "indexes": [{"number": 0, "start": "02:58:00"}]}], "leadOut": "05:00:00"}})";
    const TrackList list{1, 2, {{1, 150, 0}, {2, At(3, 0, 0), 0}}, At(5, 0, 0)};
    struct Case {
        const char* name;
        std::string drive;
        int failAt;  // the command that fails with MEDIUM ERROR (0: none)
        bool noQ;
        bool refused;
        int sent;
    };
    // A drive that refuses the command and one that never gives a position both have to end as
    // refused, while a medium error must not. The counts show that the search stops at the command
    // that settled it: one refusal is enough, and the error on the third command is not retried.
    const Case cases[] = {
        {"READ CD refused",
         R"({"latencyMs": 0, "commands": {"readCd": {"fail": {"senseKey": 5, "asc": 32}}}, )" +
             disc,
         0, false, true, 1},
        // The first sector and its eight neighbours.
        {"no Q position in any reply", R"({"latencyMs": 0, )" + disc, 0, true, true, 9},
        {"a medium error mid-search", R"({"latencyMs": 0, )" + disc, 3, false, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BusReader bus(c.drive);
        const auto result = readers::SearchGaps(list, {}, [&bus, &c](std::uint32_t frame) {
            auto q = bus(frame);
            // The bus has already counted this command, so the comparison is with its own number,
            // starting at 1. A `failAt` of 0 therefore never matches.
            if (bus.sent == c.failAt) {
                return readers::ReadResult<std::optional<readers::QPosition>>(
                    readers::ReadFailure{"MEDIUM ERROR", false});
            }
            if (c.noQ) {
                return readers::ReadResult<std::optional<readers::QPosition>>(std::nullopt);
            }
            return q;
        });
        ASSERT_TRUE(std::holds_alternative<readers::ReadFailure>(result));
        EXPECT_EQ(std::get<readers::ReadFailure>(result).refused, c.refused);
        EXPECT_EQ(bus.sent, c.sent);
    }
}

// Rippers' sheets of one file a track, each track's INDEX 00 in the file before its INDEX 01's
// (and a hidden track in a file of its own), give the gaps the sheets state.
TEST(GapSearch, RippersSheetsGiveTheirGapsExactly) {
    struct File {
        const char* name;
        std::uint64_t sectors;
    };
    struct Case {
        const char* sheet;
        std::vector<File> files;
        TrackList list;
        std::optional<readers::HiddenTrack> hidden;
        std::vector<ExpectedTrack> tracks;
    };
    // For track 2 of the first sheet, 04:57:12 is 22287 sectors into a file of 22437, which leaves
    // the expected gap of 150. For track 3, 03:19:74 is 14999 of 15000, which leaves 1.
    const Case cases[] = {
        {"eac_gaps_appended.cue",
         {{"00 - Hidden.wav", 2400},
          {"01 - Harbour.wav", 22437},
          {"02 - Breakwater.wav", 15000},
          {"03 - Slipway.wav", 9000}},
         // INDEX 00 of track 2 at 04:57:12 into file 01, of track 3 at 03:19:74 into file 02.
         TrackList{
             1, 3, {{1, 150 + 2400, 0}, {2, 150 + 24837, 0}, {3, 150 + 39837, 0}}, 150 + 48837},
         readers::HiddenTrack{150, 2400},
         {{2400, {{0, 150}, {1, 2550}}},
          {150, {{0, 150 + 2400 + At(4, 57, 12)}, {1, 24987}}},
          {1, {{0, 150 + 24837 + At(3, 19, 74)}, {1, 39987}}}}},
        {"whipper_gaps.cue",
         {{"The Paper Lanterns - Low Water - 01 - Ebb.flac", 18000},
          {"The Paper Lanterns - Low Water - 02 - Slack.flac", 12000},
          {"The Paper Lanterns - Low Water - 03 - Flood.flac", 6000}},
         TrackList{1, 3, {{1, 150, 0}, {2, 18150, 0}, {3, 30150, 0}}, 36150},
         std::nullopt,
         {{0, {{1, 150}}}, {150, {{0, 150 + At(3, 58, 0)}, {1, 18150}}}, {0, {{1, 30150}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheet);
        // A new directory for each sheet, declared before the bus so that the files are still
        // there until the bus is gone.
        const testing_support::TempDirectory dir;
        for (const File& file : c.files) {
            testing_support::WriteSparseTrackFile(dir.Path() / file.name, file.sectors, true);
        }
        const std::filesystem::path sheet = dir.Path() / c.sheet;
        // The sheet is copied next to the generated files, so that the bare file names it refers
        // to can be found beside it.
        std::filesystem::copy_file(
            std::filesystem::path(TOCINFO_SOURCE_DIR) / "tests/fixtures/cue" / c.sheet, sheet);
        BusReader bus(R"({"latencyMs": 0, "disc": {"cue": ")" + sheet.string() + R"("}})");
        // Passed by reference because the reader owns its bus through a unique_ptr and cannot be
        // copied, and because its count is checked afterwards.
        const auto result = readers::SearchGaps(c.list, {}, std::ref(bus));
        ASSERT_TRUE(std::holds_alternative<readers::GapSearch>(result))
            << std::get<readers::ReadFailure>(result).text;
        const auto& search = std::get<readers::GapSearch>(result);
        ExpectTracks(search, c.tracks);
        ASSERT_EQ(search.hiddenTrack.has_value(), c.hidden.has_value());
        if (c.hidden) {
            EXPECT_EQ(search.hiddenTrack->length, c.hidden->length);
        }
        EXPECT_LE(bus.sent, BoundOf(c.list, {}, c.tracks));
    }
}

}  // namespace
