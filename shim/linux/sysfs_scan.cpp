// SPDX-License-Identifier: GPL-3.0-or-later
#include "shim/linux/sysfs_scan.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

namespace shim {
namespace {

// The scan runs at the start of every program that talks to drives: plain system calls, not
// streams and directory iterators, whose code is far more to load and run for a few short
// files.

// Attributes are a line of text; anything longer than this is not one we want.
constexpr std::size_t kAttributeLimitBytes = 64;
// A directory listing is read this many bytes at a time.
constexpr std::size_t kListingBytes = 4096;
// Where a listing's record holds its name, after the inode, offset, length and type.
constexpr std::size_t kNameOffset = offsetof(dirent64, d_name);
static_assert(kNameOffset == 19);
// The peripheral device type is five bits of the INQUIRY data.
constexpr unsigned kMaxDeviceType = 0x1F;

struct Address {
    unsigned host = 0;
    unsigned channel = 0;
    std::uint64_t target = 0;
    std::uint64_t lun = 0;
};

template <typename Number>
bool ParseNumber(std::string_view text, Number& value) {
    if (text.empty()) {
        return false;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// "H:C:T:L", as the kernel names the entries of class/scsi_device.
std::optional<Address> ParseAddress(std::string_view name) {
    std::array<std::string_view, 4> parts;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::size_t colon = name.find(':');
        const bool last = i + 1 == parts.size();
        if (last != (colon == std::string_view::npos)) {
            return std::nullopt;
        }
        parts[i] = name.substr(0, colon);
        name.remove_prefix(last ? name.size() : colon + 1);
    }
    Address address;
    if (!ParseNumber(parts[0], address.host) || !ParseNumber(parts[1], address.channel) ||
        !ParseNumber(parts[2], address.target) || !ParseNumber(parts[3], address.lun)) {
        return std::nullopt;
    }
    return address;
}

// A directory descriptor, closed with the object; -1 when the directory could not be opened.
class Directory {
  public:
    Directory(int parent, const char* path)
        : m_fd(openat(parent, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~Directory() {
        if (m_fd >= 0) {
            close(m_fd);
        }
    }
    Directory(const Directory&) = delete;
    Directory& operator=(const Directory&) = delete;

    [[nodiscard]] int Fd() const { return m_fd; }

  private:
    int m_fd;
};

// The first line of a sysfs attribute, read no further than kAttributeLimitBytes.
std::optional<std::string> ReadAttribute(int directory, const char* name) {
    const int fd = openat(directory, name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    std::array<char, kAttributeLimitBytes> buffer{};
    std::size_t lengthBytes = 0;
    while (lengthBytes < buffer.size()) {
        const ssize_t got = read(fd, buffer.data() + lengthBytes, buffer.size() - lengthBytes);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        lengthBytes += static_cast<std::size_t>(got);
        // sysfs gives an attribute whole in one read: a line read is all there is.
        if (std::string_view(buffer.data(), lengthBytes).find('\n') != std::string_view::npos) {
            break;
        }
    }
    close(fd);
    std::string_view text(buffer.data(), lengthBytes);
    return std::string(text.substr(0, text.find('\n')));
}

std::optional<std::uint8_t> ReadDeviceType(int deviceDir) {
    const std::optional<std::string> text = ReadAttribute(deviceDir, "type");
    unsigned type = 0;
    if (!text || !ParseNumber(std::string_view(*text), type) || type > kMaxDeviceType) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(type);
}

// The names in the directory `path` below `parent` but "." and "..", none when it cannot be
// read. Read with getdents64 itself: the C library's directory streams check and set up the
// descriptor with three more system calls a directory, and a scan lists seven or more.
std::vector<std::string> EntryNames(int parent, const char* path) {
    std::vector<std::string> names;
    const Directory directory(parent, path);
    if (directory.Fd() < 0) {
        return names;
    }
    alignas(dirent64) std::array<char, kListingBytes> buffer{};
    for (;;) {
        const ssize_t got = getdents64(directory.Fd(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return names;
        }
        const auto length = static_cast<std::size_t>(got);
        std::size_t at = 0;
        while (at + kNameOffset < length) {
            dirent64 entry{};
            std::memcpy(&entry, buffer.data() + at, kNameOffset);
            if (entry.d_reclen <= kNameOffset || at + entry.d_reclen > length) {
                return names;  // not a listing the kernel writes
            }
            const std::string_view record(buffer.data() + at + kNameOffset,
                                          entry.d_reclen - kNameOffset);
            const std::string_view name = record.substr(0, record.find('\0'));
            if (name != "." && name != "..") {
                names.emplace_back(name);
            }
            at += entry.d_reclen;
        }
    }
}

bool IsNodeName(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

// The device node that a driver made for the device: the one entry of `driverDir` below the
// device's directory, or the first in name order should there ever be more.
std::string NodeName(int deviceDir, const char* driverDir) {
    std::vector<std::string> names = EntryNames(deviceDir, driverDir);
    std::erase_if(names, [](const std::string& name) { return !IsNodeName(name); });
    if (names.empty()) {
        return {};
    }
    return *std::min_element(names.begin(), names.end());
}

}  // namespace

std::vector<ScannedAdapter> ScanScsiDevices(const std::string& sysfsRoot) {
    std::map<std::pair<unsigned, unsigned>, ScannedAdapter> adapters;
    // Each file is opened below a directory already open: on a slow machine sysfs paths, with
    // the links they run through, cost far more to walk than the few bytes they hold.
    const Directory root(AT_FDCWD, sysfsRoot.c_str());
    const Directory deviceClass(root.Fd(), "class/scsi_device");
    for (const std::string& name : EntryNames(deviceClass.Fd(), ".")) {
        const std::optional<Address> address = ParseAddress(name);
        // The layer reports kernel addresses in 32-bit fields; no CD-ROM drive is beyond them.
        if (!address || address->target > UINT32_MAX || address->lun > UINT32_MAX) {
            continue;
        }
        const Directory deviceDir(deviceClass.Fd(), (name + "/device").c_str());
        // A device that vanished since the directory was listed, or whose type makes no sense,
        // is left out: its type cannot be reported honestly.
        const std::optional<std::uint8_t> type = ReadDeviceType(deviceDir.Fd());
        if (!type) {
            continue;
        }
        ScannedDevice device;
        device.target = static_cast<std::uint32_t>(address->target);
        device.lun = static_cast<std::uint32_t>(address->lun);
        device.deviceType = *type;
        device.genericNode = NodeName(deviceDir.Fd(), "scsi_generic");
        device.blockNode = NodeName(deviceDir.Fd(), "block");
        ScannedAdapter& adapter = adapters[{address->host, address->channel}];
        adapter.host = address->host;
        adapter.channel = address->channel;
        adapter.devices.push_back(std::move(device));
    }

    std::vector<ScannedAdapter> result;
    result.reserve(adapters.size());
    const Directory hostClass(root.Fd(), "class/scsi_host");
    for (auto& [key, adapter] : adapters) {
        const std::string procName = "host" + std::to_string(adapter.host) + "/proc_name";
        adapter.procName = ReadAttribute(hostClass.Fd(), procName.c_str()).value_or("");
        std::sort(adapter.devices.begin(), adapter.devices.end(),
                  [](const ScannedDevice& a, const ScannedDevice& b) {
                      return std::pair(a.target, a.lun) < std::pair(b.target, b.lun);
                  });
        result.push_back(std::move(adapter));
    }
    return result;
}

}  // namespace shim
