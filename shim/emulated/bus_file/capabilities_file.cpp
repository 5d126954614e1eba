// SPDX-License-Identifier: GPL-3.0-or-later
// The keys of a bus file's "drive" object that say what the drive is: its profiles, what it
// reads and writes, its speed and its buffer.
#include <algorithm>
#include <iterator>
#include <span>
#include <string_view>

#include "shim/emulated/bus_file/drive_file.h"

namespace shim {
namespace {

using Json = nlohmann::json;

// Turns the names in a drive's JSON into the numbers and bits that the drive's capabilities hold.
// Constant tables pair each name with its value; one lookup serves them all, and the same tables
// supply the list of names that a fault prints. Single profiles go through ReadProfile, arrays of
// reading and writing abilities through ReadFlags, and ReadDriveCapabilities calls both. A bad
// value is recorded on the reader rather than thrown, so reading goes on with a default and the
// caller has to look at the fault before it uses the result.
template <typename Value>
struct Named {
    std::string_view name;
    Value value;
};

// The order here is also the order in which a fault lists the names.
constexpr Named<std::uint16_t> kProfiles[] = {
    {"cd-rom", mmc::kProfileCdRom},
    {"cd-r", mmc::kProfileCdR},
    {"cd-rw", mmc::kProfileCdRw},
    {"dvd-rom", mmc::kProfileDvdRom},
    {"dvd-r", mmc::kProfileDvdRSequential},
    {"dvd-ram", mmc::kProfileDvdRam},
    {"dvd-rw", mmc::kProfileDvdRwSequential},
    {"dvd+rw", mmc::kProfileDvdPlusRw},
    {"dvd+r", mmc::kProfileDvdPlusR},
    {"bd-rom", mmc::kProfileBdRom},
    {"bd-r", mmc::kProfileBdRSrm},
    {"bd-re", mmc::kProfileBdRe},
};

// Beside CD-ROM, which every drive of these pages reads.
constexpr Named<std::uint8_t> kReads[] = {
    {"cd-r", mmc::kReadsCdR},   {"cd-rw", mmc::kReadsCdRw},     {"dvd-rom", mmc::kReadsDvdRom},
    {"dvd-r", mmc::kReadsDvdR}, {"dvd-ram", mmc::kReadsDvdRam},
};

// Shorter than the table for reading: "dvd-rom" is valid under "reads" but a fault under "writes".
constexpr Named<std::uint8_t> kWrites[] = {
    {"cd-r", mmc::kWritesCdR},
    {"cd-rw", mmc::kWritesCdRw},
    {"dvd-r", mmc::kWritesDvdR},
    {"dvd-ram", mmc::kWritesDvdRam},
};

// "cd-rom", "cd-r", ... as a fault lists them.
template <typename Value>
std::string NamesOf(std::span<const Named<Value>> names) {
    std::string list;
    for (const Named<Value>& named : names) {
        // Only the first name goes without a comma, so two entries give "cd-r", "cd-rw" with their
        // quotes.
        list += (list.empty() ? "\"" : ", \"") + std::string(named.name) + "\"";
    }
    return list;
}

template <typename Value>
const Named<Value>* Find(std::span<const Named<Value>> names, const Json& value) {
    // The type is tested first because get<std::string>() throws on a number or an object. The
    // comparison is exact, so "CD-R" is not found.
    const auto found = std::find_if(names.begin(), names.end(), [&value](const Named<Value>& n) {
        return value.is_string() && value.get<std::string>() == n.name;
    });
    return found == names.end() ? nullptr : &*found;
}

// The profile under `key`, or nothing (after a fault) when it is not one of the names.
std::optional<std::uint16_t> ReadProfile(ObjectReader& reader, const Json& value,
                                         std::string_view key) {
    // The value type is spelled out because it cannot be deduced from a plain array; ReadFlags
    // passes a span and needs no such help.
    const auto* profile = Find<std::uint16_t>(kProfiles, value);
    if (profile == nullptr) {
        reader.Fail(key, "must be one of " + NamesOf<std::uint16_t>(kProfiles));
        return std::nullopt;
    }
    return profile->value;
}

// The bits of an array of names, as "reads" and "writes" give them.
std::uint8_t ReadFlags(ObjectReader& reader, std::string_view key,
                       std::span<const Named<std::uint8_t>> names) {
    const Json* list = reader.Array(key);
    std::uint8_t flags = 0;
    // Both branches yield a temporary array, which the loop keeps alive to its end; an absent key
    // loops over nothing and gives 0.
    for (const Json& value : list == nullptr ? Json::array() : *list) {
        const auto* flag = Find(names, value);
        if (flag == nullptr) {
            reader.Fail(key, "must hold only " + NamesOf(names));
            // Bits gathered before the bad name are dropped too.
            return 0;
        }
        flags |= flag->value;
    }
    return flags;
}

}  // namespace

DriveCapabilities ReadDriveCapabilities(ObjectReader& reader) {
    DriveCapabilities capabilities;
    if (const Json* profile = reader.Take("profile")) {
        capabilities.profile =
            ReadProfile(reader, *profile, "profile").value_or(capabilities.profile);
    }
    // Without a "profiles" array the drive supports just its current profile.
    capabilities.profiles = {capabilities.profile};
    if (const Json* profiles = reader.Array("profiles")) {
        capabilities.profiles.clear();
        for (const Json& value : *profiles) {
            // An unknown name is skipped after its fault, and the names after it are still read.
            if (const auto number = ReadProfile(reader, value, "profiles")) {
                capabilities.profiles.push_back(*number);
            }
        }
        // This holds for the default profile as well: a file that gives "profiles" but no
        // "profile" must list the default one, and an empty array is refused.
        if (std::find(capabilities.profiles.begin(), capabilities.profiles.end(),
                      capabilities.profile) == capabilities.profiles.end()) {
            reader.Fail("profiles", "must hold the drive's profile");
        }
    }
    capabilities.reads = ReadFlags(reader, "reads", kReads);
    capabilities.writes = ReadFlags(reader, "writes", kWrites);
    // The upper bound of 0xFFFF is what lets the result fit the 16-bit field.
    capabilities.maxReadSpeedKBps = static_cast<std::uint16_t>(
        reader.Integer("maxReadSpeedKBps", 1, 0xFFFF, capabilities.maxReadSpeedKBps));
    capabilities.bufferKiB =
        static_cast<std::uint16_t>(reader.Integer("bufferKiB", 0, 0xFFFF, capabilities.bufferKiB));
    return capabilities;
}

}  // namespace shim
