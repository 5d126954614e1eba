// SPDX-License-Identifier: GPL-3.0-or-later
// A directory of its own under the temporary path, removed with everything in it when the
// object goes. It needs no test framework, so that the fuzz targets can use it as well.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace testing_support {

class TempDirectory {
  public:
    // Throws std::system_error when the directory cannot be made.
    TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;
    ~TempDirectory();

    [[nodiscard]] const std::filesystem::path& Path() const { return m_path; }

    // Writes the file `name` (a path below the directory, made as needed) and gives its path;
    // throws std::runtime_error when it cannot be written.
    std::filesystem::path Write(const std::string& name, std::string_view text) const;
    std::filesystem::path Write(const std::string& name, std::span<const std::uint8_t> bytes) const;

  private:
    std::filesystem::path m_path;
};

}  // namespace testing_support
