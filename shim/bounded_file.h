// Reading a file named by a bus file or a CUE sheet: opened for reading only, regular files
// only (a FIFO or a device could block or never end), and never more than a cap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

namespace shim {

// The whole file, or why it cannot be had ("cannot be opened: No such file or directory",
// "is larger than 1048576 bytes").
[[nodiscard]] std::variant<std::vector<std::uint8_t>, std::string> ReadBoundedFile(
    const std::filesystem::path& path, std::size_t maxBytes);

// `path` as it is when absolute, else relative to the directory of the file that names it.
[[nodiscard]] std::filesystem::path ResolveBeside(const std::filesystem::path& namingFile,
                                                  const std::string& path);

}  // namespace shim
