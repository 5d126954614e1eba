// SPDX-License-Identifier: GPL-3.0-or-later
// A track's file of the given length in sectors for CUE-sheet tests: sparse, since only its
// length matters, with a CD-audio WAVE header in front when `wave`.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace testing_support {

inline void WriteSparseTrackFile(const std::filesystem::path& path, std::uint64_t sectors,
                                 bool wave) {
    const std::uint64_t bytes = sectors * 2352;
    std::string header;
    auto le = [&header](std::uint64_t value, int size) {
        for (int i = 0; i < size; ++i) {
            header += static_cast<char>(value >> (8 * i) & 0xFF);
        }
    };
    if (wave) {
        header += "RIFF";
        le(36 + bytes, 4);
        header += "WAVEfmt ";
        le(16, 4);
        le(1, 2);       // PCM
        le(2, 2);       // channels
        le(44100, 4);   // rate
        le(176400, 4);  // bytes a second
        le(4, 2);       // block align
        le(16, 2);      // bits
        header += "data";
        le(bytes, 4);
    }
    std::ofstream(path, std::ios::binary) << header;
    std::filesystem::resize_file(path, header.size() + bytes);
}

}  // namespace testing_support
