// SPDX-License-Identifier: GPL-3.0-or-later
#include "aspi/drive_by_name.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <system_error>
#include <vector>

#include "platform/file_kind.h"
#include "text/escape.h"

namespace aspi {
namespace {

// A device node's identity: whether it is a block or a character device, and which.
struct DeviceIdentity {
    // Kept beside the number because block and character devices are numbered separately: block
    // 11:0 and character 11:0 are different devices.
    mode_t type = 0;  // S_IFBLK or S_IFCHR
    dev_t rdev = 0;

    bool operator==(const DeviceIdentity&) const = default;
};

std::optional<DeviceIdentity> IdentityOf(const struct stat& info) {
    // Regular files, directories, FIFOs and sockets have no device identity, and ByNode reports
    // them by their kind.
    if (!S_ISBLK(info.st_mode) && !S_ISCHR(info.st_mode)) {
        return std::nullopt;
    }
    return DeviceIdentity{info.st_mode & S_IFMT, info.st_rdev};
}

// A whole decimal number of 32 bits, digits alone.
std::optional<std::uint32_t> Number(std::string_view text) {
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars takes no sign or leading space for an unsigned value and reports overflow as an
    // error. The end check refuses "9x", which it would otherwise read as 9.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// "2:0:9:0" from "2:0:09:0": four whole numbers, each as the kernel writes it.
std::optional<std::string> KernelAddressIn(std::string_view name) {
    std::string address;
    std::size_t parts = 0;
    // The bound includes name.size(), so "2:0:9:" yields an empty last part, which Number refuses.
    // After the last part `start` is one past the size and the loop ends.
    for (std::size_t start = 0; start <= name.size(); ++parts) {
        const std::size_t colon = std::min(name.find(':', start), name.size());
        const auto number = Number(name.substr(start, colon - start));
        // A fifth part is refused as soon as it is met, so "2:0:9:0:1" is no address.
        if (!number || parts == 4) {
            return std::nullopt;
        }
        if (parts != 0) {
            address += ':';
        }
        // Written back from the number, so that leading zeros are gone and ByKernelAddress can
        // compare plain strings.
        address += std::to_string(*number);
        start = colon + 1;
    }
    // Too few parts end the loop early: "2:0:9" leaves 3 and is no address.
    return parts == 4 ? std::optional(address) : std::nullopt;
}

std::string Reason(int error) {
    // strerror may share one buffer between threads; the error code's message does not.
    return std::error_code(error, std::generic_category()).message();
}

NamedDrive ByKernelAddress(std::span<const CdRomNames> listed, const std::string& address) {
    for (const CdRomNames& drive : listed) {
        // A drive without a kernel address compares unequal to every string, so it is never chosen
        // here.
        if (drive.kernelAddress == address) {
            return {drive, {}};
        }
    }
    return {std::nullopt, "no CD-ROM device found at kernel address " + address};
}

NamedDrive ByNode(std::span<const CdRomNames> listed, const std::string& path) {
    // The escaped form is for the words only; the look-ups use the path as given.
    const std::string quoted = text::EscapedForOutput(path);
    const std::string notFound = "no CD-ROM device found at " + quoted;
    // The link's target names the node in the words; stat alone would follow it as well.
    const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr),
                                                               &std::free);
    if (!resolved) {
        return {std::nullopt, notFound + ": " + Reason(errno)};
    }
    const std::string target = resolved.get();
    // Shown only when resolving changed the path: "/dev/cdrom" leading to "/dev/sr0" reads
    // "/dev/cdrom (/dev/sr0)".
    const std::string shown = target == path ? "" : " (" + text::EscapedForOutput(target) + ")";
    struct stat info {};
    if (stat(target.c_str(), &info) != 0) {
        return {std::nullopt, notFound + shown + ": " + Reason(errno)};
    }
    const std::optional<DeviceIdentity> wanted = IdentityOf(info);
    if (!wanted) {
        return {std::nullopt, notFound + shown + ": " +
                                  std::string(platform::FileKind(info.st_mode)) +
                                  ", not a device node"};
    }
    // Comparing identities rather than paths finds a drive even when its node was reached under
    // another name. Either of its two nodes will do, and one that is empty or that stat cannot
    // read is skipped.
    for (const CdRomNames& drive : listed) {
        for (const std::string* node : {&drive.blockNode, &drive.genericNode}) {
            struct stat nodeInfo {};
            if (!node->empty() && stat(node->c_str(), &nodeInfo) == 0 &&
                IdentityOf(nodeInfo) == wanted) {
                return {drive, {}};
            }
        }
    }
    // `info` is known to be a block or a character device by now, so testing for one tells which.
    return {std::nullopt,
            notFound + shown + ": " + (S_ISBLK(info.st_mode) ? "block" : "character") + " device " +
                std::to_string(major(info.st_rdev)) + ":" + std::to_string(minor(info.st_rdev)) +
                " is the node of no CD-ROM drive"};
}

}  // namespace

NamedDrive FindDriveByName(std::span<const CdRomNames> listed, std::string_view name) {
    // The list must not be empty, because none_of is true for an empty one. With no drives at all
    // the name is still looked up and gets the ordinary "not found" words.
    const bool emulated =
        !listed.empty() && std::none_of(listed.begin(), listed.end(), [](const CdRomNames& d) {
            return d.kernelAddress.has_value();
        });
    if (emulated) {
        return {std::nullopt,
                "the drives of the emulated bus have no device nodes and no kernel addresses",
                true};
    }
    // The address form is tried before the path, so a file in the working directory named like
    // "2:0:9:0" is reached only as "./2:0:9:0".
    if (const std::optional<std::string> address = KernelAddressIn(name)) {
        return ByKernelAddress(listed, *address);
    }
    // Copied into a string because realpath needs a terminating null, which a string_view does not
    // promise.
    return ByNode(listed, std::string(name));
}

}  // namespace aspi
