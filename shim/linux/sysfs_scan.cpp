// SPDX-License-Identifier: GPL-3.0-or-later
#include "shim/linux/sysfs_scan.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <fstream>
#include <map>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

namespace shim {
namespace {

namespace fs = std::filesystem;

// Attributes are a line of text; anything longer than this is not one we want.
constexpr std::size_t kAttributeLimitBytes = 64;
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

// The first line of a sysfs attribute, read no further than kAttributeLimitBytes.
std::optional<std::string> ReadAttribute(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::array<char, kAttributeLimitBytes> buffer{};
    file.read(buffer.data(), buffer.size());
    const auto lengthBytes = static_cast<std::size_t>(file.gcount());
    std::string_view text(buffer.data(), lengthBytes);
    return std::string(text.substr(0, text.find('\n')));
}

std::optional<std::uint8_t> ReadDeviceType(const fs::path& deviceDir) {
    const std::optional<std::string> text = ReadAttribute(deviceDir / "type");
    unsigned type = 0;
    if (!text || !ParseNumber(std::string_view(*text), type) || type > kMaxDeviceType) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(type);
}

bool IsNodeName(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

// The device node that a driver made for the device: the one entry of `driverDir`, or the
// first in name order should there ever be more.
std::string NodeName(const fs::path& driverDir) {
    std::error_code error;
    std::vector<std::string> names;
    for (fs::directory_iterator it(driverDir, error), end; !error && it != end;
         it.increment(error)) {
        std::string name = it->path().filename().string();
        if (IsNodeName(name)) {
            names.push_back(std::move(name));
        }
    }
    if (names.empty()) {
        return {};
    }
    return *std::min_element(names.begin(), names.end());
}

}  // namespace

std::vector<ScannedAdapter> ScanScsiDevices(const fs::path& sysfsRoot) {
    std::map<std::pair<unsigned, unsigned>, ScannedAdapter> adapters;
    std::error_code error;
    for (fs::directory_iterator it(sysfsRoot / "class" / "scsi_device", error), end;
         !error && it != end; it.increment(error)) {
        const std::optional<Address> address = ParseAddress(it->path().filename().string());
        // The layer reports kernel addresses in 32-bit fields; no CD-ROM drive is beyond them.
        if (!address || address->target > UINT32_MAX || address->lun > UINT32_MAX) {
            continue;
        }
        const fs::path deviceDir = it->path() / "device";
        // A device that vanished since the directory was listed, or whose type makes no sense,
        // is left out: its type cannot be reported honestly.
        const std::optional<std::uint8_t> type = ReadDeviceType(deviceDir);
        if (!type) {
            continue;
        }
        ScannedDevice device;
        device.target = static_cast<std::uint32_t>(address->target);
        device.lun = static_cast<std::uint32_t>(address->lun);
        device.deviceType = *type;
        device.genericNode = NodeName(deviceDir / "scsi_generic");
        device.blockNode = NodeName(deviceDir / "block");
        ScannedAdapter& adapter = adapters[{address->host, address->channel}];
        adapter.host = address->host;
        adapter.channel = address->channel;
        adapter.devices.push_back(std::move(device));
    }

    std::vector<ScannedAdapter> result;
    result.reserve(adapters.size());
    for (auto& [key, adapter] : adapters) {
        const std::string hostName = "host" + std::to_string(adapter.host);
        adapter.procName =
            ReadAttribute(sysfsRoot / "class" / "scsi_host" / hostName / "proc_name").value_or("");
        std::sort(adapter.devices.begin(), adapter.devices.end(),
                  [](const ScannedDevice& a, const ScannedDevice& b) {
                      return std::pair(a.target, a.lun) < std::pair(b.target, b.lun);
                  });
        result.push_back(std::move(adapter));
    }
    return result;
}

}  // namespace shim
