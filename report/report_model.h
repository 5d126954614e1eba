// SPDX-License-Identifier: GPL-3.0-or-later
// What the report says of each drive and its disc, before it is written as text or JSON. An
// absent value is one the drive did not give.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "readers/cd_text_blocks_reader.h"
#include "readers/gap_search.h"

namespace report {

struct Failure {
    std::string command;   // "GET CONFIGURATION", ...
    std::string text;      // the outcome's values and words, or what is wrong with the reply
    bool refused = false;  // the drive has no such command or answer: no failed read
};

// Whether any of `errors` is a failed read, not counting what the drive refused as not
// supported.
[[nodiscard]] inline bool AnyFailedRead(const std::vector<Failure>& errors) {
    for (const Failure& failure : errors) {
        if (!failure.refused) {
            return true;
        }
    }
    return false;
}

struct TrackReport {
    int number = 0;
    std::optional<int> session;
    std::uint32_t start = 0;  // absolute frames
    std::optional<std::uint32_t> length;
    bool data = false;
    std::optional<bool> preEmphasis;  // audio tracks only: the bit means otherwise for data
    bool copyPermitted = false;
    std::optional<bool> fourChannel;  // audio tracks only
    std::optional<std::string> isrc;
    bool isrcAnswered = false;  // the drive answered for it: without a code, the track has none
    std::optional<std::uint32_t> pregap{};                      // with --gaps: INDEX 00 frames
    std::optional<std::vector<readers::IndexPoint>> indexes{};  // with --gaps: 00, 01, 02 …
};

// What the gap search cost.
struct GapSearchCost {
    int commands = 0;
    int sectors = 0;
};

struct DiscIds {
    std::string musicbrainzId;
    std::string musicbrainzUrl;
    std::string freedbId;
    std::string accurateRipId;  // NNN-xxxxxxxx-xxxxxxxx-xxxxxxxx, its file dBAR-<ID>.bin
    std::string ctdbTocId;
};

struct DiscReport {
    std::optional<std::string> status;
    std::optional<bool> erasable;
    std::optional<int> sessions;
    int firstTrack = 0;
    int lastTrack = 0;
    std::uint32_t leadOut = 0;
    std::optional<std::string> mcn;
    bool mcnAnswered = false;  // the drive answered for it: without a code, the disc has none
    std::optional<DiscIds> ids;
    std::vector<TrackReport> tracks;
    std::optional<std::vector<readers::CdTextBlock>> cdText;  // empty: the disc has none
    std::optional<readers::HiddenTrack> hiddenTrack;  // with --gaps, when the search found one
    std::optional<GapSearchCost> gapSearch;           // with --gaps, when the search ran through
};

struct DriveReport {
    int adapter = 0;
    int target = 0;
    int lun = 0;
    std::optional<std::string> kernelAddress;  // host:channel:target:LUN, for real drives
    // The block node, then the generic node ("/dev/sr0", "/dev/sg3"), for real drives.
    std::optional<std::vector<std::string>> nodes;
    std::optional<std::string> vendor;
    std::optional<std::string> product;
    std::optional<std::string> revision;
    std::optional<bool> removable;
    std::optional<std::string> profile;
    std::optional<std::vector<std::string>> profiles;
    std::optional<std::vector<std::string>> reads;
    std::optional<std::vector<std::string>> writes;
    std::optional<int> maxReadSpeedKBps;
    std::optional<int> bufferKiB;
    std::optional<DiscReport> disc;
    std::vector<Failure> errors;

    // Whether any read failed, not counting what the drive refused as not supported.
    [[nodiscard]] bool AnyFailedRead() const { return report::AnyFailedRead(errors); }
};

// A drive as the list of drives shows it: its names, its identity and whether a disc is in it,
// asked without reading the disc.
struct ListedDrive {
    int adapter = 0;
    int target = 0;
    int lun = 0;
    std::optional<std::string> kernelAddress{};
    std::optional<std::vector<std::string>> nodes{};
    std::optional<std::string> vendor{};
    std::optional<std::string> product{};
    std::optional<std::string> revision{};
    std::optional<bool> discIn{};  // none: TEST UNIT READY failed, and errors says how
    std::vector<Failure> errors{};

    [[nodiscard]] bool AnyFailedRead() const { return report::AnyFailedRead(errors); }
};

}  // namespace report
