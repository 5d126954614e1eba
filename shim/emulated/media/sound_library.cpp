// SPDX-License-Identifier: GPL-3.0-or-later
#include "shim/emulated/media/sound_library.h"

#include <dlfcn.h>

namespace shim {
namespace {

std::string LoaderProblem(const char* path, const char* what) {
    const char* reason = dlerror();
    return std::string("libsndfile (") + path + ") " + what + ": " +
           (reason != nullptr ? reason : "unknown reason");
}

template <typename Function>
Function LookUp(void* handle, const char* name) {
    return reinterpret_cast<Function>(dlsym(handle, name));
}

}  // namespace

std::variant<SoundLibrary, std::string> LoadSoundLibrary(const char* path) {
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        return LoaderProblem(path, "cannot be loaded");
    }
    const SoundLibrary library{
        LookUp<decltype(&sf_open_virtual)>(handle, "sf_open_virtual"),
        LookUp<decltype(&sf_close)>(handle, "sf_close"),
        LookUp<decltype(&sf_strerror)>(handle, "sf_strerror"),
        LookUp<decltype(&sf_command)>(handle, "sf_command"),
    };
    if (library.openVirtual == nullptr || library.close == nullptr || library.strerror == nullptr ||
        library.command == nullptr) {
        std::string problem = LoaderProblem(path, "lacks the functions that read a sound file");
        dlclose(handle);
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
