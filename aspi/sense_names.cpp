// SPDX-License-Identifier: GPL-3.0-or-later
#include "aspi/sense_names.h"

#include <dlfcn.h>

namespace aspi {
namespace {

std::string LoaderProblem(const char* what) {
    const char* reason = dlerror();
    return std::string(what) + ": " + (reason != nullptr ? reason : "unknown reason");
}

}  // namespace

std::variant<SenseNames, std::string> LoadSenseNames(const char* library) {
    void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        return LoaderProblem("cannot be loaded");
    }
    SenseNames names{
        reinterpret_cast<decltype(&sg_get_sense_key_str)>(dlsym(handle, "sg_get_sense_key_str")),
        reinterpret_cast<decltype(&sg_get_asc_ascq_str)>(dlsym(handle, "sg_get_asc_ascq_str"))};
    if (names.senseKey == nullptr || names.additionalSense == nullptr) {
        std::string problem = LoaderProblem("lacks its sense tables");
        dlclose(handle);
        return problem;
    }
    return names;
}

const std::variant<SenseNames, std::string>& ProcessSenseNames() {
    static const std::variant<SenseNames, std::string> names =
        LoadSenseNames(TOCINFO_SGUTILS2_PATH);
    return names;
}

}  // namespace aspi
