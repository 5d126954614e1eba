// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <random>
#include <system_error>

#include "platform/descriptor_write.h"

namespace app {
namespace {

constexpr int kNameAttempts = 100;

std::string Reason(int error) {
    return std::error_code(error, std::generic_category()).message();
}

// A name of its own beside the target, hidden, so that no other program takes it for the file.
std::filesystem::path SiblingName(const std::filesystem::path& target, std::mt19937_64& random) {
    constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix;
    for (int i = 0; i < 8; ++i) {
        suffix += kLetters[random() % (sizeof kLetters - 1)];
    }
    std::string name(1, '.');
    name += target.filename().string();
    name += '.';
    name += suffix;
    name += ".tmp";
    return target.parent_path() / name;
}

// The permissions the new file takes: those of a regular file it replaces, so that a private
// file stays private; none for anything else there, which gets a new file's.
std::optional<mode_t> KeptMode(const std::filesystem::path& target) {
    struct stat previous {};
    if (lstat(target.c_str(), &previous) != 0 || !S_ISREG(previous.st_mode)) {
        return std::nullopt;
    }
    // Never the set-user or set-group bit of an executable that stood there.
    return previous.st_mode & 0777;
}

// The rename is in the directory; only its sync makes it last a crash. A file system that
// cannot sync a directory (EINVAL) has nothing more to do.
int SyncDirectoryOf(const std::filesystem::path& target) {
    const std::filesystem::path parent =
        target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
    const int fd = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    const int error = fsync(fd) != 0 && errno != EINVAL ? errno : 0;
    close(fd);
    return error;
}

}  // namespace

std::vector<std::filesystem::path> SiblingNames(const std::filesystem::path& target,
                                                std::uint64_t nameSeed, int count) {
    std::mt19937_64 random(nameSeed);
    std::vector<std::filesystem::path> names;
    names.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int k = 0; k < count; ++k) {
        names.push_back(SiblingName(target, random));
    }
    return names;
}

std::optional<std::string> ReplaceFile(const std::filesystem::path& target,
                                       std::span<const char> bytes) {
    return ReplaceFile(target, bytes, std::random_device{}());
}

std::optional<std::string> ReplaceFile(const std::filesystem::path& target,
                                       std::span<const char> bytes, std::uint64_t nameSeed) {
    if (target.filename().empty()) {
        return Reason(EISDIR);
    }
    std::mt19937_64 random(nameSeed);
    std::filesystem::path partial;
    int fd = -1;
    for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
        partial = SiblingName(target, random);
        // O_EXCL with O_CREAT never follows a link; a new file's mode is what the umask leaves
        // of 0644: a picture is no program, and no one else's to change.
        fd = open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST && errno != EINTR) {
            return Reason(errno);
        }
    }
    if (fd < 0) {
        return Reason(EEXIST);
    }
    int error = 0;
    // fchmod is not bound by the umask: the replaced file's mode is kept exactly.
    if (const std::optional<mode_t> mode = KeptMode(target); mode && fchmod(fd, *mode) != 0) {
        error = errno;
    }
    if (error == 0 && (platform::WriteAll(fd, bytes) != bytes.size() || fsync(fd) != 0)) {
        error = errno;
    }
    if (close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error == 0 && rename(partial.c_str(), target.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        unlink(partial.c_str());
        return Reason(error);
    }
    if (const int synced = SyncDirectoryOf(target); synced != 0) {
        return "written, but its directory could not be synced: " + Reason(synced);
    }
    return std::nullopt;
}

}  // namespace app
