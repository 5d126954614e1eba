// SPDX-License-Identifier: GPL-3.0-or-later
// A rip's track files, as a ripper leaves them beside its CUE sheet: CD-audio WAVE files and raw
// data sectors, sparse, since only their lengths matter.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "tests/support/temp_directory.h"

namespace testing_support {

// A 44100 Hz stereo 16-bit WAVE file of `frames` CD frames (588 samples each).
std::filesystem::path WriteCdAudioWave(const TempDirectory& dir, const std::string& name,
                                       std::uint32_t frames);

// An Enhanced CD ripped to one WAVE file a track (tests/fixtures/cue/enhanced_rip.cue): seven
// audio tracks at the offsets of libdiscid's documented example TOC, whose audio lead-out is
// 164900, and a data track of 3000 sectors after the standard session gap. Gives the sheet.
std::filesystem::path WriteEnhancedCdRip(const TempDirectory& dir);

}  // namespace testing_support
