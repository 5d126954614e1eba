// SPDX-License-Identifier: GPL-3.0-or-later
// For the loaders that read files: a directory of this process's own, holding copies of the
// samples and of the tests' CUE sheets so that the files an input names by relative path can be
// found, and the one file each input is written to. The directory goes when the process exits.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "fuzz/decoder_input.h"

namespace fuzz {

[[nodiscard]] inline const std::filesystem::path& ScratchDirectory() {
    namespace fs = std::filesystem;
    static const fs::path* const directory = [] {
        auto* made =
            new fs::path(fs::temp_directory_path() / ("tocinfo-fuzz-" + std::to_string(getpid())));
        fs::create_directories(*made);
        for (const char* copied : {"samples", "tests/fixtures/cue"}) {
            const fs::path from = fs::path(TOCINFO_SOURCE_DIR) / copied;
            if (fs::is_directory(from)) {
                fs::copy(from, *made,
                         fs::copy_options::recursive | fs::copy_options::overwrite_existing);
            }
        }
        // libFuzzer leaves through exit(), so the directory goes with the process.
        Require(std::atexit([] {
                    std::error_code ignored;
                    fs::remove_all(ScratchDirectory(), ignored);
                }) == 0);
        return made;
    }();
    return *directory;
}

// Writes the input as the file `name` in the scratch directory and gives its path.
[[nodiscard]] inline std::filesystem::path WriteScratchFile(const std::string& name,
                                                            const std::uint8_t* data,
                                                            std::size_t size) {
    std::filesystem::path path = ScratchDirectory() / name;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    Require(static_cast<bool>(file));
    return path;
}

}  // namespace fuzz
