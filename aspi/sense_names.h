// SPDX-License-Identifier: GPL-3.0-or-later
// libsgutils2's words for sense keys and additional sense codes, reached through the dynamic
// loader when a failure first needs them: most runs fail no command, and the library is then
// never paged in.
#pragma once

#include <scsi/sg_lib.h>

#include <string>
#include <variant>

namespace aspi {

struct SenseNames {
    decltype(&sg_get_sense_key_str) senseKey;
    decltype(&sg_get_asc_ascq_str) additionalSense;
};

// Opens `library` and looks up both functions; what went wrong when either fails. The library
// stays loaded until the process ends.
[[nodiscard]] std::variant<SenseNames, std::string> LoadSenseNames(const char* library);

// The library where the build found it, loaded on the first call, once per process. Its path is
// absolute, so that the loader never searches for it: a bare name would go through
// LD_LIBRARY_PATH, whose empty entries mean the current directory.
[[nodiscard]] const std::variant<SenseNames, std::string>& ProcessSenseNames();

}  // namespace aspi
