// SPDX-License-Identifier: GPL-3.0-or-later
// For the loaders that read files: a directory of this process's own, holding copies of the
// samples and of the tests' CUE sheets so that the files an input names by relative path can be
// found, and the one file each input is written to. The directory goes when the process exits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "tests/support/temp_directory.h"

namespace fuzz {

[[nodiscard]] inline const testing_support::TempDirectory& ScratchDirectory() {
    namespace fs = std::filesystem;
    struct WithSamples {
        WithSamples() {
            for (const char* copied : {"samples", "tests/fixtures/cue"}) {
                const fs::path from = fs::path(TOCINFO_SOURCE_DIR) / copied;
                if (fs::is_directory(from)) {
                    fs::copy(from, directory.Path(),
                             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
                }
            }
        }
        testing_support::TempDirectory directory;
    };
    // libFuzzer leaves through exit(), which destroys the static and so removes the directory.
    static const WithSamples scratch;
    return scratch.directory;
}

// Writes the input as the file `name` in the scratch directory and gives its path.
[[nodiscard]] inline std::filesystem::path WriteScratchFile(const std::string& name,
                                                            const std::uint8_t* data,
                                                            std::size_t size) {
    return ScratchDirectory().Write(name, std::span(data, size));
}

}  // namespace fuzz
