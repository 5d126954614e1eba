// SPDX-License-Identifier: GPL-3.0-or-later
// Raw CD-TEXT files of any content: a READ TOC format 5 reply of a 4-byte header whose data
// length is the size less 2 and 1 to 256 whole packs, or a fault.
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "fuzz/decoder_input.h"
#include "fuzz/scratch_directory.h"
#include "shim/emulated/media/cd_text_file.h"

namespace {

constexpr std::size_t kHeaderBytes = 4;
constexpr std::size_t kPackBytes = 18;
constexpr std::size_t kMostPacks = 256;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto path = fuzz::WriteScratchFile("fuzz-text.cdt", data, size);
    const auto loaded = shim::LoadCdTextFile(path);
    if (const auto* fault = std::get_if<std::string>(&loaded)) {
        fuzz::Require(!fault->empty() && fault->find('\n') == std::string::npos);
        return 0;
    }
    const std::vector<std::uint8_t>& reply = std::get<std::vector<std::uint8_t>>(loaded);
    fuzz::Require(reply.size() > kHeaderBytes);
    const std::size_t packBytes = reply.size() - kHeaderBytes;
    fuzz::Require(packBytes % kPackBytes == 0 && packBytes / kPackBytes <= kMostPacks);
    fuzz::Require(static_cast<std::size_t>(reply[0] << 8 | reply[1]) == reply.size() - 2);
    return 0;
}
