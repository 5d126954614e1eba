// SPDX-License-Identifier: GPL-3.0-or-later
// A library that a program opens itself, by the absolute path at which the build found it, only
// when it first needs it: a run that never needs it never maps it. An absolute path, so that the
// dynamic loader searches nowhere (LD_LIBRARY_PATH's empty entries mean the current directory).
// Opened libraries stay loaded for the rest of the process.
#pragma once

#include <dlfcn.h>

#include <string>

namespace platform {

// The handle, or null with `problem` saying why `name` (at `path`) cannot be loaded.
[[nodiscard]] void* OpenLibrary(const char* name, const char* path, std::string& problem);

// The function `symbol` of `handle`, or null.
template <typename Function>
[[nodiscard]] Function LookUp(void* handle, const char* symbol) {
    // dlsym gives functions as object pointers; POSIX guarantees the conversion.
    return reinterpret_cast<Function>(dlsym(handle, symbol));  // NOLINT(*-reinterpret-cast)
}

// `complete`: every function looked up was there. When not, closes `handle`, says in
// `problem` that the library lacks `what` and gives false.
[[nodiscard]] bool KeepIfComplete(void* handle, bool complete, const char* name, const char* path,
                                  const char* what, std::string& problem);

}  // namespace platform
