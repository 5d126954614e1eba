// SPDX-License-Identifier: GPL-3.0-or-later
#include "aspi/sense_names.h"

#include "platform/opened_library.h"

namespace aspi {

// A library that cannot be opened, or lacks either function, comes back as the string alternative,
// so callers must check which one they hold before using the pointers.
std::variant<SenseNames, std::string> LoadSenseNames(const char* library) {
    return platform::OpenFunctionTable<SenseNames>(
        "libsgutils2", library, "lacks its sense tables", [](platform::Symbols& symbols) {
            return SenseNames{symbols.Get<decltype(&sg_get_sense_key_str)>("sg_get_sense_key_str"),
                              symbols.Get<decltype(&sg_get_asc_ascq_str)>("sg_get_asc_ascq_str")};
        });
}

const std::variant<SenseNames, std::string>& ProcessSenseNames() {
    // A failed load is kept too: later calls return the same message without trying again.
    static const std::variant<SenseNames, std::string> names =
        LoadSenseNames(TOCINFO_SGUTILS2_PATH);
    return names;
}

}  // namespace aspi
