// SPDX-License-Identifier: GPL-3.0-or-later
// libcue, opened by its absolute path only when a bus file names a CUE sheet: a process that
// talks to real drives never maps it.
#pragma once

#include <libcue.h>

#include <string>
#include <variant>

namespace shim {

// The functions of libcue that read a sheet.
struct CueLibrary {
    decltype(&cue_parse_string) parseString;
    decltype(&cd_delete) deleteCd;
    decltype(&cd_get_ntrack) trackCount;
    decltype(&cd_get_track) track;
    decltype(&cd_get_cdtext) discCdText;
    decltype(&cd_get_cdtextfile) cdTextFile;
    decltype(&track_get_filename) filename;
    decltype(&track_get_mode) mode;
    decltype(&track_get_index) index;
    decltype(&track_get_zero_pre) zeroPre;
    decltype(&track_get_zero_post) zeroPost;
    decltype(&track_is_set_flag) isSetFlag;
    decltype(&track_get_cdtext) trackCdText;
    decltype(&track_get_isrc) isrc;
    decltype(&cdtext_get) cdTextGet;
};

// The library at `path`, or why it cannot be used; it stays loaded for the rest of the process.
[[nodiscard]] std::variant<CueLibrary, std::string> LoadCueLibrary(const char* path);

// The process's libcue, opened on the first call, at the path the build found it.
[[nodiscard]] const std::variant<CueLibrary, std::string>& ProcessCueLibrary();

}  // namespace shim
