#include "shim/bounded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace shim {
namespace {

std::string Reason(const char* what) {
    // strerror may share one buffer between threads; the error code's message does not.
    return std::string(what) + ": " + std::error_code(errno, std::generic_category()).message();
}

// Closes the descriptor on every way out.
class Descriptor {
  public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    [[nodiscard]] int Get() const { return m_fd; }

  private:
    int m_fd;
};

}  // namespace

std::variant<std::vector<std::uint8_t>, std::string> ReadBoundedFile(
    const std::filesystem::path& path, std::size_t maxBytes) {
    // O_NONBLOCK keeps the open itself from hanging on a FIFO; the type check refuses it next.
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.Get() < 0) {
        return Reason("cannot be opened");
    }
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0) {
        return Reason("cannot be examined");
    }
    if (!S_ISREG(info.st_mode)) {
        return std::string("is not a regular file");
    }
    // The size is only a hint (the file may change while it is read): the read itself stops
    // one byte past the cap.
    std::vector<std::uint8_t> bytes(maxBytes + 1);
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::read(file.Get(), bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return Reason("cannot be read");
        }
        if (got == 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    if (filled > maxBytes) {
        return "is larger than " + std::to_string(maxBytes) + " bytes";
    }
    bytes.resize(filled);
    return bytes;
}

std::filesystem::path ResolveBeside(const std::filesystem::path& namingFile,
                                    const std::string& path) {
    std::filesystem::path named(path);
    if (named.is_absolute()) {
        return named;
    }
    return namingFile.parent_path() / named;
}

}  // namespace shim
