// SPDX-License-Identifier: GPL-3.0-or-later
#include "shim/emulated/media/sound_library.h"

#include "platform/opened_library.h"

namespace shim {

std::variant<SoundLibrary, std::string> LoadSoundLibrary(const char* path) {
    std::string problem;
    void* handle = platform::OpenLibrary("libsndfile", path, problem);
    if (handle == nullptr) {
        return problem;
    }
    const SoundLibrary library{
        platform::LookUp<decltype(&sf_open_virtual)>(handle, "sf_open_virtual"),
        platform::LookUp<decltype(&sf_close)>(handle, "sf_close"),
        platform::LookUp<decltype(&sf_strerror)>(handle, "sf_strerror"),
        platform::LookUp<decltype(&sf_command)>(handle, "sf_command"),
    };
    if (!platform::KeepIfComplete(
            handle, library.openVirtual && library.close && library.strerror && library.command,
            "libsndfile", path, "lacks the functions that read a sound file", problem)) {
        return problem;
    }
    return library;
}

const std::variant<SoundLibrary, std::string>& ProcessSoundLibrary() {
    static const std::variant<SoundLibrary, std::string> library =
        LoadSoundLibrary(TOCINFO_SNDFILE_PATH);
    return library;
}

}  // namespace shim
