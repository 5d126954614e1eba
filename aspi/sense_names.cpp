// SPDX-License-Identifier: GPL-3.0-or-later
#include "aspi/sense_names.h"

#include "platform/opened_library.h"

namespace aspi {

std::variant<SenseNames, std::string> LoadSenseNames(const char* library) {
    std::string problem;
    void* handle = platform::OpenLibrary("libsgutils2", library, problem);
    if (handle == nullptr) {
        return problem;
    }
    const SenseNames names{
        platform::LookUp<decltype(&sg_get_sense_key_str)>(handle, "sg_get_sense_key_str"),
        platform::LookUp<decltype(&sg_get_asc_ascq_str)>(handle, "sg_get_asc_ascq_str")};
    if (!platform::KeepIfComplete(handle, names.senseKey && names.additionalSense, "libsgutils2",
                                  library, "lacks its sense tables", problem)) {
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
