// SPDX-License-Identifier: GPL-3.0-or-later
#include "shim/emulated/media/bounded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

namespace shim {
namespace {

// Reads errno, so it must be called straight after the call that failed.
std::string Reason(const char* what) {
    // strerror may share one buffer between threads; the error code's message does not.
    return std::string(what) + ": " + std::error_code(errno, std::generic_category()).message();
}

}  // namespace

std::variant<RegularFile, std::string> RegularFile::Open(const std::filesystem::path& path) {
    // O_NONBLOCK keeps the open itself from hanging on a FIFO; the type check refuses it next.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return Reason("cannot be opened");
    }
    // Owns the descriptor from here on, so each return below closes it. The size is filled in once
    // fstat has given it.
    RegularFile file(fd, 0);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        // The message is built before the file's destructor runs, so its close cannot change errno
        // first.
        return Reason("cannot be examined");
    }
    if (!S_ISREG(info.st_mode)) {
        return std::string("is not a regular file");
    }
    file.m_sizeBytes = static_cast<std::uint64_t>(info.st_size);
    return file;
}

// Leaves -1 in the other object, whose destructor then closes nothing; the descriptor is closed
// once.
RegularFile::RegularFile(RegularFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_sizeBytes(other.m_sizeBytes) {}

RegularFile::~RegularFile() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

// pread leaves the file position alone, so this does not disturb where the next Read goes on.
bool RegularFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> bytes) const {
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::pread(m_fd, bytes.data() + filled, bytes.size() - filled,
                                    static_cast<off_t>(offset + filled));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // The end of the file before the span is full counts as failure, and the span may then be
        // partly written.
        if (got <= 0) {
            return false;
        }
        filled += static_cast<std::size_t>(got);
    }
    return true;
}

std::variant<std::size_t, std::string> RegularFile::Read(std::span<std::uint8_t> bytes) const {
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::read(m_fd, bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return Reason("cannot be read");
        }
        // The end of the file is no fault here: the short count tells the caller.
        if (got == 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    return filled;
}

std::variant<std::vector<std::uint8_t>, std::string> ReadBoundedFile(
    const std::filesystem::path& path, std::size_t maxBytes) {
    auto opened = RegularFile::Open(path);
    if (auto* reason = std::get_if<std::string>(&opened)) {
        return std::move(*reason);
    }
    const RegularFile& file = std::get<RegularFile>(opened);
    // The size is only a hint (the file may change while it is read): the buffer starts at it,
    // grows while the reading fills it, and the read stops one byte past the cap.
    const std::size_t hinted =
        static_cast<std::size_t>(std::min<std::uint64_t>(file.SizeBytes(), maxBytes));
    // The extra byte lets one pass prove the end: a file of 100 bytes leaves a buffer of 101
    // unfilled.
    std::vector<std::uint8_t> bytes(hinted + 1);
    std::size_t filled = 0;
    for (;;) {
        auto read = file.Read(std::span(bytes).subspan(filled));
        if (auto* reason = std::get_if<std::string>(&read)) {
            return std::move(*reason);
        }
        filled += std::get<std::size_t>(read);
        // A full buffer means there may be more. With a cap of 1000, a file that grew past its
        // hint of 100 goes on with 202 bytes, then 404, 808 and at last 1001, where reading stops.
        if (filled < bytes.size() || bytes.size() > maxBytes) {
            break;
        }
        bytes.resize(std::min(bytes.size() * 2, maxBytes + 1));
    }
    // Only a file with at least one byte over the cap can fill that last place.
    if (filled > maxBytes) {
        return "is larger than " + std::to_string(maxBytes) + " bytes";
    }
    bytes.resize(filled);
    return bytes;
}

// Only joins the paths: "t.bin" named by "/a/disc.cue" gives "/a/t.bin". Any ".." in the name is
// kept as it is.
std::filesystem::path ResolveBeside(const std::filesystem::path& namingFile,
                                    const std::string& path) {
    std::filesystem::path named(path);
    if (named.is_absolute()) {
        return named;
    }
    return namingFile.parent_path() / named;
}

}  // namespace shim
