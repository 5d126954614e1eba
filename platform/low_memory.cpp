// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/low_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <limits>
#include <new>
#include <system_error>

namespace platform {
namespace {

constexpr std::uintptr_t kFourGiB = std::uintptr_t{1} << 32;

bool EndsBelowFourGiB(const void* start, std::size_t lengthBytes) {
    const auto first = reinterpret_cast<std::uintptr_t>(start);
    return first < kFourGiB && lengthBytes <= kFourGiB - first;
}

void* MapBelowFourGiB(std::size_t lengthBytes) {
    constexpr int kProtection = PROT_READ | PROT_WRITE;
    constexpr int kFlags = MAP_PRIVATE | MAP_ANONYMOUS;
#if defined(MAP_32BIT)
    // x86-64 has a flag for exactly this: the kernel picks an address in the low 2 GiB.
    void* start = mmap(nullptr, lengthBytes, kProtection, kFlags | MAP_32BIT, -1, 0);
    if (start != MAP_FAILED) {
        return start;
    }
#endif
    // Elsewhere, walk hints through the low range; MAP_FIXED_NOREPLACE refuses taken addresses
    // instead of replacing whatever is mapped there.
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    for (std::uintptr_t hint = 0x10000000; hint + lengthBytes < kFourGiB; hint += 0x1000000) {
        // NOLINTNEXTLINE(performance-no-int-to-ptr): a hint address, never dereferenced
        void* start = mmap(reinterpret_cast<void*>(hint & ~(page - 1)), lengthBytes, kProtection,
                           kFlags | MAP_FIXED_NOREPLACE, -1, 0);
        if (start != MAP_FAILED) {
            return start;
        }
    }
    return MAP_FAILED;
}

}  // namespace

std::variant<std::shared_ptr<LowMemory>, std::string> LowMemory::Allocate(std::size_t lengthBytes) {
    if (lengthBytes == 0) {
        return std::string("no memory requested");
    }
    void* start = MapBelowFourGiB(lengthBytes);
    if (start == MAP_FAILED) {
        // strerror may share one buffer between threads; the error code's message does not.
        return "no memory below 4 GiB for request blocks: " +
               std::error_code(errno, std::generic_category()).message();
    }
    if (!EndsBelowFourGiB(start, lengthBytes)) {
        munmap(start, lengthBytes);
        return std::string("no memory below 4 GiB for request blocks: mapped above it");
    }
    return std::shared_ptr<LowMemory>(new LowMemory(static_cast<std::byte*>(start), lengthBytes));
}

LowMemory::~LowMemory() {
    munmap(m_start, m_lengthBytes);
}

}  // namespace platform
