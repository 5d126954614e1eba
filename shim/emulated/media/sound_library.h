// SPDX-License-Identifier: GPL-3.0-or-later
// libsndfile, opened by its absolute path only when a sheet's track file of sound must be
// measured: a process that talks to real drives never maps it and the codecs it links.
#pragma once

#include <sndfile.h>

#include <string>
#include <variant>

namespace shim {

// The functions of libsndfile that measure a track file.
struct SoundLibrary {
    decltype(&sf_open_virtual) openVirtual;
    decltype(&sf_close) close;
    decltype(&sf_strerror) strerror;
    decltype(&sf_command) command;
    decltype(&sf_seek) seek;
    decltype(&sf_readf_short) readShortFrames;
};

// The library at `path`, or why it cannot be used; it stays loaded for the rest of the process.
[[nodiscard]] std::variant<SoundLibrary, std::string> LoadSoundLibrary(const char* path);

// The process's libsndfile, opened on the first call, at the path the build found it.
[[nodiscard]] const std::variant<SoundLibrary, std::string>& ProcessSoundLibrary();

}  // namespace shim
