// SPDX-License-Identifier: GPL-3.0-or-later
// Memory whose addresses fit the 32-bit address field of a request block.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <variant>

namespace platform {

class LowMemory {
  public:
    LowMemory(const LowMemory&) = delete;
    LowMemory& operator=(const LowMemory&) = delete;
    ~LowMemory();

    // Zero-filled, page-aligned memory mapped below 4 GiB, or the reason there is none.
    [[nodiscard]] static std::variant<std::shared_ptr<LowMemory>, std::string> Allocate(
        std::size_t lengthBytes);

    [[nodiscard]] std::span<std::byte> Bytes() const { return {m_start, m_lengthBytes}; }

  private:
    LowMemory(std::byte* start, std::size_t lengthBytes)
        : m_start(start), m_lengthBytes(lengthBytes) {}

    std::byte* m_start;
    std::size_t m_lengthBytes;
};

}  // namespace platform
