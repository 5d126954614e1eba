// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <system_error>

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

bool WriteAll(int fd, std::span<const char> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

std::optional<std::string> ReplaceFile(const std::filesystem::path& target,
                                       std::span<const char> bytes) {
    if (target.filename().empty()) {
        return Reason(EISDIR);
    }
    std::mt19937_64 random(std::random_device{}());
    std::filesystem::path partial;
    int fd = -1;
    for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
        partial = SiblingName(target, random);
        // O_EXCL with O_CREAT never follows a link; the mode is what the umask leaves of 0666,
        // as for any file the user makes.
        fd = open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST && errno != EINTR) {
            return Reason(errno);
        }
    }
    if (fd < 0) {
        return Reason(EEXIST);
    }
    int error = 0;
    if (!WriteAll(fd, bytes) || fsync(fd) != 0) {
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
    return std::nullopt;
}

}  // namespace app
