// SPDX-License-Identifier: GPL-3.0-or-later
#include "shim/emulated/media/cd_text_file.h"

#include "shim/emulated/media/bounded_file.h"
#include "wire/mmc_layouts.h"

namespace shim {
namespace {

// Reads a file of packs and returns it as a reply with a header, telling the accepted layouts
// apart by size alone. Divided by 18, their sizes leave 4, 0 or 1, so no file fits two of them.
constexpr std::size_t kPackBytes = sizeof(mmc::CdTextPack);
constexpr std::size_t kHeaderBytes = sizeof(mmc::CdTextHeader);
// This is 4 + 256 x 18 = 4612 bytes, which also leaves room for 256 bare packs and a trailing
// byte, 4609.
constexpr std::size_t kMaxFileBytes = kHeaderBytes + mmc::kMaxCdTextPacks * kPackBytes;

std::vector<std::uint8_t> WithHeader(std::vector<std::uint8_t> packs) {
    // Taken before the insert, while size() still counts only packs: one pack gives 20, written as
    // 00 14.
    const std::size_t length = packs.size() + 2;
    packs.insert(packs.begin(), {static_cast<std::uint8_t>(length >> 8),
                                 static_cast<std::uint8_t>(length), 0x00, 0x00});
    return packs;
}

}  // namespace

std::variant<std::vector<std::uint8_t>, std::string> LoadCdTextFile(
    const std::filesystem::path& path) {
    auto read = ReadBoundedFile(path, kMaxFileBytes);
    if (const auto* reason = std::get_if<std::string>(&read)) {
        return *reason;
    }
    std::vector<std::uint8_t> bytes = std::get<std::vector<std::uint8_t>>(std::move(read));
    const std::size_t size = bytes.size();
    // A size above 4 guarantees a whole pack and makes the two length bytes readable.
    if (size > kHeaderBytes && (size - kHeaderBytes) % kPackBytes == 0) {
        const std::size_t length = static_cast<std::size_t>(bytes[0] << 8 | bytes[1]);
        if (length != size - 2) {
            return "its header gives a data length of " + std::to_string(length) + ", but " +
                   std::to_string(size - 2) + " bytes follow it";
        }
        return bytes;
    }
    if (size > 0 && size % kPackBytes == 0 && size / kPackBytes <= mmc::kMaxCdTextPacks) {
        return WithHeader(std::move(bytes));
    }
    // A lone byte also leaves 1 but holds no pack, hence the lower bound.
    if (size > 1 && size % kPackBytes == 1 && size / kPackBytes <= mmc::kMaxCdTextPacks) {
        // Some tools end the file with one byte more (a NUL); it is no part of any pack.
        bytes.pop_back();
        return WithHeader(std::move(bytes));
    }
    return "its size of " + std::to_string(size) + " bytes is neither 4 + 18k (with header), 18k " +
           "nor 18k + 1 (packs only) for 1 to 256 packs";
}

}  // namespace shim
