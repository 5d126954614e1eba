// SPDX-License-Identifier: GPL-3.0-or-later
// How many frames the data file of a CUE sheet's tracks holds, for the place of the next file's
// tracks and of the lead-out. The file is only examined, never taken as anything but bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>

namespace shim {

// A RIFF/WAVE file counts the bytes of its data chunk (it must be CD audio: PCM, 2 channels,
// 44100 Hz, 16 bits); any other file all its bytes. The count is divided by the bytes a sector
// of the track's mode takes, a last partial sector counting as a whole one, as a burner pads it.
[[nodiscard]] std::variant<std::uint32_t, std::string> TrackFileFrames(
    const std::filesystem::path& path, std::uint32_t sectorBytes);

}  // namespace shim
