// SPDX-License-Identifier: GPL-3.0-or-later
// How many frames the data file of a CUE sheet's tracks holds, for the place of the next file's
// tracks and of the lead-out.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>

#include "shim/emulated/media/sound_library.h"

namespace shim {

// What the sheet's FILE line says the file is. Rippers write WAVE for FLAC and Ogg files too,
// so the audio types say only "decode me"; which container it is, libsndfile finds out.
enum class TrackFileType : std::uint8_t {
    kBytes,  // BINARY, MOTOROLA: sectors as they stand
    kAudio,  // WAVE, AIFF, FLAC, MP3: sound that libsndfile decodes
};

struct TrackFileLength {
    std::uint32_t sectors = 0;
    // For a file of sound cut short (its header promises more than it holds): "its header gives
    // 58800 stereo samples, the file holds 28672". The file counts as what it holds.
    std::string cutShort;
};

// A file of sound counts its frames of sound, which must be 44.1 kHz stereo as a CD's are, in
// sectors of 588; any other file its bytes, in sectors of `sectorBytes`, the bytes a sector of
// the track's mode takes. A last partial sector counts as a whole one, as a burner pads it.
// Only a file of sound opens the process's libsndfile.
[[nodiscard]] std::variant<TrackFileLength, std::string> TrackFileFrames(
    const std::filesystem::path& path, TrackFileType type, std::uint32_t sectorBytes);

// The same with the libsndfile given, or why there is none: a file of sound cannot be measured
// without it.
[[nodiscard]] std::variant<TrackFileLength, std::string> TrackFileFrames(
    const std::filesystem::path& path, TrackFileType type, std::uint32_t sectorBytes,
    const std::variant<SoundLibrary, std::string>& sound);

}  // namespace shim
