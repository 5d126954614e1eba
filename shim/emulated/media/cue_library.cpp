// SPDX-License-Identifier: GPL-3.0-or-later
#include "shim/emulated/media/cue_library.h"

#include "platform/opened_library.h"

namespace shim {

// Looks up libcue's functions by name at run time and keeps one table of them for the process.
// LoadCueLibrary does the opening, and ProcessCueLibrary holds on to its result, so callers must
// check for the fault string before they use the table.
std::variant<CueLibrary, std::string> LoadCueLibrary(const char* path) {
    return platform::OpenFunctionTable<CueLibrary>(
        "libcue", path, "lacks the functions that read a sheet", [](platform::Symbols& symbols) {
            // The values fill CueLibrary by position, so their order must match its members;
            // swapping two of the same type, such as zeroPre and zeroPost, would still compile.
            return CueLibrary{
                symbols.Get<decltype(&cue_parse_string)>("cue_parse_string"),
                symbols.Get<decltype(&cd_delete)>("cd_delete"),
                symbols.Get<decltype(&cd_get_ntrack)>("cd_get_ntrack"),
                symbols.Get<decltype(&cd_get_track)>("cd_get_track"),
                symbols.Get<decltype(&cd_get_cdtext)>("cd_get_cdtext"),
                symbols.Get<decltype(&cd_get_cdtextfile)>("cd_get_cdtextfile"),
                symbols.Get<decltype(&track_get_filename)>("track_get_filename"),
                symbols.Get<decltype(&track_get_mode)>("track_get_mode"),
                symbols.Get<decltype(&track_get_index)>("track_get_index"),
                symbols.Get<decltype(&track_get_zero_pre)>("track_get_zero_pre"),
                symbols.Get<decltype(&track_get_zero_post)>("track_get_zero_post"),
                symbols.Get<decltype(&track_is_set_flag)>("track_is_set_flag"),
                symbols.Get<decltype(&track_get_cdtext)>("track_get_cdtext"),
                symbols.Get<decltype(&track_get_isrc)>("track_get_isrc"),
                symbols.Get<decltype(&cdtext_get)>("cdtext_get"),
            };
        });
}

const std::variant<CueLibrary, std::string>& ProcessCueLibrary() {
    // The static is initialised once, even with several threads calling; a failure is kept too and
    // not tried again.
    static const std::variant<CueLibrary, std::string> library =
        LoadCueLibrary(TOCINFO_LIBCUE_PATH);
    return library;
}

}  // namespace shim
