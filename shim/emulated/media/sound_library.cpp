// SPDX-License-Identifier: GPL-3.0-or-later
#include "shim/emulated/media/sound_library.h"

#include "platform/opened_library.h"

namespace shim {

// Looks up the libsndfile functions by name to fill one table, and keeps a single outcome, table
// or reason, for the whole process.
std::variant<SoundLibrary, std::string> LoadSoundLibrary(const char* path) {
    return platform::OpenFunctionTable<SoundLibrary>(
        "libsndfile", path, "lacks the functions that read a sound file",
        [](platform::Symbols& symbols) {
            // The initialisers are positional, so their order must match the order of the fields
            // in SoundLibrary.
            return SoundLibrary{
                symbols.Get<decltype(&sf_open_virtual)>("sf_open_virtual"),
                symbols.Get<decltype(&sf_close)>("sf_close"),
                symbols.Get<decltype(&sf_strerror)>("sf_strerror"),
                symbols.Get<decltype(&sf_command)>("sf_command"),
                symbols.Get<decltype(&sf_seek)>("sf_seek"),
                symbols.Get<decltype(&sf_readf_short)>("sf_readf_short"),
            };
        });
}

const std::variant<SoundLibrary, std::string>& ProcessSoundLibrary() {
    // A local static is initialised once, even with several threads calling; a failure is kept as
    // well, so later calls do not try again.
    static const std::variant<SoundLibrary, std::string> library =
        LoadSoundLibrary(TOCINFO_SNDFILE_PATH);
    return library;
}

}  // namespace shim
