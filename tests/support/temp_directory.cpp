// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/temp_directory.h"

#include <stdlib.h>

#include <cerrno>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace testing_support {

// Gives a test a directory of its own under the system's temporary path and writes files into it.
// The constructor creates it or throws, and the destructor removes the whole tree. Both Write
// forms end in the byte version, which replaces an existing file and returns its full path.
TempDirectory::TempDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tocinfo-test-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so the string then holds the real name.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    }
    m_path = pattern;
}

TempDirectory::~TempDirectory() {
    std::error_code ignored;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_path, ignored);
}

std::filesystem::path TempDirectory::Write(const std::string& name, std::string_view text) const {
    return Write(name, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::filesystem::path TempDirectory::Write(const std::string& name,
                                           std::span<const std::uint8_t> bytes) const {
    const std::filesystem::path path = m_path / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Closing flushes, so the check below also sees a late write error.
    out.close();
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
    return path;
}

}  // namespace testing_support
