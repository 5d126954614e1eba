// SPDX-License-Identifier: GPL-3.0-or-later
// Bus files of any content: the loader gives a bus or one line naming the fault, never a crash,
// a hang or a read outside its buffers. Disc files named by relative path are the samples'.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <variant>

#include "fuzz/decoder_input.h"
#include "fuzz/scratch_directory.h"
#include "shim/emulated/bus_file/bus_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto path = fuzz::WriteScratchFile("fuzz-bus.json", data, size);
    std::ostringstream notices;
    const auto bus = shim::ReadBusFile(path, notices);
    if (const auto* fault = std::get_if<std::string>(&bus)) {
        fuzz::Require(!fault->empty() && fault->find('\n') == std::string::npos);
    }
    return 0;
}
