// SPDX-License-Identifier: GPL-3.0-or-later
// GET CONFIGURATION, MODE SENSE page 2Ah and READ DISC INFORMATION replies of any shape (the
// same bytes given to each): never a read past the bytes, a profile list no longer than the
// feature says, and a disc status among its four names.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "fuzz/decoder_input.h"
#include "readers/capabilities_reader.h"
#include "readers/configuration_reader.h"
#include "readers/disc_information_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> reply(data, size);
    if (const auto profiles = readers::DecodeProfiles(reply);
        const auto* decoded = std::get_if<readers::Profiles>(&profiles)) {
        fuzz::Require(size >= 12 && decoded->all.size() <= 255 / 4 &&
                      decoded->all.size() * 4 + 12 <= size);
        for (const std::uint16_t profile : decoded->all) {
            fuzz::Require(!readers::ProfileName(profile).empty());
        }
    }
    if (const auto caps = readers::DecodeCapabilities(reply);
        const auto* decoded = std::get_if<readers::Capabilities>(&caps)) {
        fuzz::Require(decoded->reads.value_or(std::vector<std::string>{}).size() <= 14 &&
                      decoded->writes.value_or(std::vector<std::string>{}).size() <= 5);
    }
    if (const auto info = readers::DecodeDiscInformation(reply);
        const auto* decoded = std::get_if<readers::DiscInformation>(&info)) {
        const std::string& status = decoded->status;
        fuzz::Require(status == "empty" || status == "incomplete" || status == "complete" ||
                      status == "other");
        fuzz::Require(decoded->sessions.value_or(1) >= 1 &&
                      decoded->sessions.value_or(1) <= 0xFFFF);
    }
    return 0;
}
