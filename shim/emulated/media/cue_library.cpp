// SPDX-License-Identifier: GPL-3.0-or-later
#include "shim/emulated/media/cue_library.h"

#include "platform/opened_library.h"

namespace shim {

std::variant<CueLibrary, std::string> LoadCueLibrary(const char* path) {
    std::string problem;
    void* handle = platform::OpenLibrary("libcue", path, problem);
    if (handle == nullptr) {
        return problem;
    }
    using platform::LookUp;
    const CueLibrary library{
        LookUp<decltype(&cue_parse_string)>(handle, "cue_parse_string"),
        LookUp<decltype(&cd_delete)>(handle, "cd_delete"),
        LookUp<decltype(&cd_get_ntrack)>(handle, "cd_get_ntrack"),
        LookUp<decltype(&cd_get_track)>(handle, "cd_get_track"),
        LookUp<decltype(&cd_get_cdtext)>(handle, "cd_get_cdtext"),
        LookUp<decltype(&cd_get_cdtextfile)>(handle, "cd_get_cdtextfile"),
        LookUp<decltype(&track_get_filename)>(handle, "track_get_filename"),
        LookUp<decltype(&track_get_mode)>(handle, "track_get_mode"),
        LookUp<decltype(&track_get_index)>(handle, "track_get_index"),
        LookUp<decltype(&track_get_zero_pre)>(handle, "track_get_zero_pre"),
        LookUp<decltype(&track_get_zero_post)>(handle, "track_get_zero_post"),
        LookUp<decltype(&track_is_set_flag)>(handle, "track_is_set_flag"),
        LookUp<decltype(&track_get_cdtext)>(handle, "track_get_cdtext"),
        LookUp<decltype(&track_get_isrc)>(handle, "track_get_isrc"),
        LookUp<decltype(&cdtext_get)>(handle, "cdtext_get"),
    };
    const bool complete = library.parseString && library.deleteCd && library.trackCount &&
                          library.track && library.discCdText && library.cdTextFile &&
                          library.filename && library.mode && library.index && library.zeroPre &&
                          library.zeroPost && library.isSetFlag && library.trackCdText &&
                          library.isrc && library.cdTextGet;
    if (!platform::KeepIfComplete(handle, complete, "libcue", path,
                                  "lacks the functions that read a sheet", problem)) {
        return problem;
    }
    return library;
}

const std::variant<CueLibrary, std::string>& ProcessCueLibrary() {
    static const std::variant<CueLibrary, std::string> library =
        LoadCueLibrary(TOCINFO_LIBCUE_PATH);
    return library;
}

}  // namespace shim
