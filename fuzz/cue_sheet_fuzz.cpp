// SPDX-License-Identifier: GPL-3.0-or-later
// CUE sheets of any content, read through libcue: a disc of 1 to 99 tracks numbered on from its
// first, or one line naming the fault. The files a sheet names by relative path are the
// samples' and the tests' sheets.
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "fuzz/decoder_input.h"
#include "fuzz/scratch_directory.h"
#include "shim/emulated/media/cue_sheet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto path = fuzz::WriteScratchFile("fuzz-sheet.cue", data, size);
    const auto disc = shim::LoadCueSheet(path);
    if (const auto* fault = std::get_if<std::string>(&disc)) {
        fuzz::Require(!fault->empty() && fault->find('\n') == std::string::npos);
        return 0;
    }
    const shim::CueDisc& cue = std::get<shim::CueDisc>(disc);
    fuzz::Require(!cue.tracks.empty() && cue.tracks.size() <= 99);
    for (std::size_t k = 1; k < cue.tracks.size(); ++k) {
        fuzz::Require(cue.tracks[k].number == cue.tracks[k - 1].number + 1);
    }
    return 0;
}
