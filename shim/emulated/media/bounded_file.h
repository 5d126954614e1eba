// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a file named by a bus file or a CUE sheet: opened for reading only, regular files
// only (a FIFO or a device could block or never end), and never more than a cap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace shim {

// A regular file open for reading; closed when it goes.
class RegularFile {
  public:
    // The file, or why it cannot be had ("cannot be opened: No such file or directory",
    // "is not a regular file").
    [[nodiscard]] static std::variant<RegularFile, std::string> Open(
        const std::filesystem::path& path);

    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&&) = delete;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    ~RegularFile();

    // What the file held when it was opened; only a hint, as the file may change meanwhile.
    [[nodiscard]] std::uint64_t SizeBytes() const { return m_sizeBytes; }
    // Exactly bytes.size() bytes at offset, or false.
    [[nodiscard]] bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> bytes) const;
    // Up to bytes.size() bytes from where the last Read ended, fewer only at the end of the
    // file; nothing on a fault.
    [[nodiscard]] std::variant<std::size_t, std::string> Read(std::span<std::uint8_t> bytes) const;

  private:
    RegularFile(int fd, std::uint64_t sizeBytes) : m_fd(fd), m_sizeBytes(sizeBytes) {}

    int m_fd;
    std::uint64_t m_sizeBytes;
};

// The whole file, or why it cannot be had ("cannot be opened: No such file or directory",
// "is larger than 1048576 bytes").
[[nodiscard]] std::variant<std::vector<std::uint8_t>, std::string> ReadBoundedFile(
    const std::filesystem::path& path, std::size_t maxBytes);

// `path` as it is when absolute, else relative to the directory of the file that names it.
[[nodiscard]] std::filesystem::path ResolveBeside(const std::filesystem::path& namingFile,
                                                  const std::string& path);

}  // namespace shim
