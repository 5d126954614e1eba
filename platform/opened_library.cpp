// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/opened_library.h"

namespace platform {
namespace {

// Turns dynamic loader failures into one readable sentence that names the library, its path and
// the loader's own reason, both when opening fails and when a library just opened proves
// incomplete.
std::string Problem(const char* name, const char* path, const char* what) {
    const char* reason = dlerror();
    return std::string(name) + " (" + path + ") " + what + ": " +
           (reason != nullptr ? reason : "unknown reason");
}

}  // namespace

void* OpenLibrary(const char* name, const char* path, std::string& problem) {
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        problem = Problem(name, path, "cannot be loaded");
    }
    return handle;
}

bool KeepIfComplete(void* handle, bool complete, const char* name, const char* path,
                    const char* what, std::string& problem) {
    if (complete) {
        return true;
    }
    // The reason is fetched before dlclose, because that call can replace the message dlerror
    // still holds.
    problem = Problem(name, path, what);
    dlclose(handle);
    return false;
}

}  // namespace platform
