// SPDX-License-Identifier: GPL-3.0-or-later
#include "shim/emulated/media/track_file_length.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <utility>

#include "shim/emulated/media/bounded_file.h"
#include "shim/emulated/media/msf.h"

namespace shim {
namespace {

constexpr int kMaxChunks = 64;  // a WAVE file whose data chunk is further on is not worth it
constexpr std::uint32_t kCdAudioRate = 44100;

std::uint32_t Le32At(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

std::uint16_t Le16At(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

// "fmt ", "data" and other chunk ids as they stand when they are printable, else by place.
std::string ChunkName(const std::uint8_t* id, std::uint64_t offset) {
    const bool printable =
        std::all_of(id, id + 4, [](std::uint8_t c) { return c >= 0x20 && c < 0x7F; });
    if (!printable) {
        return "chunk at byte " + std::to_string(offset);
    }
    std::string name(id, id + 4);
    name.erase(name.find_last_not_of(' ') + 1);
    return name + " chunk";
}

// The bytes of the data chunk of a WAVE file holding CD audio. A chunk that says it holds more
// than the rest of the file is a file cut short: its count would be a guess.
std::variant<std::uint64_t, std::string> WaveDataBytes(const RegularFile& file) {
    const std::uint64_t fileBytes = file.SizeBytes();
    std::uint64_t offset = 12;
    bool cdAudio = false;
    for (int chunk = 0; chunk < kMaxChunks && offset + 8 <= fileBytes; ++chunk) {
        std::array<std::uint8_t, 24> header{};
        if (!file.ReadAt(offset, std::span(header).first(8))) {
            return std::string("cannot be read");
        }
        const std::uint32_t size = Le32At(header.data() + 4);
        if (const std::uint64_t held = fileBytes - offset - 8; size > held) {
            return "is cut short: its WAVE " + ChunkName(header.data(), offset) + " says " +
                   std::to_string(size) + " bytes, the file holds " + std::to_string(held);
        }
        if (std::memcmp(header.data(), "fmt ", 4) == 0 && size >= 16) {
            if (!file.ReadAt(offset + 8, std::span(header).subspan(8, 16))) {
                return std::string("cannot be read");
            }
            cdAudio = Le16At(header.data() + 8) == 1 && Le16At(header.data() + 10) == 2 &&
                      Le32At(header.data() + 12) == kCdAudioRate &&
                      Le16At(header.data() + 22) == 16;
        } else if (std::memcmp(header.data(), "data", 4) == 0) {
            if (!cdAudio) {
                return std::string(
                    "is a WAVE file but not CD audio (PCM, 2 channels, 44100 Hz, "
                    "16 bits)");
            }
            return size;
        }
        offset += 8 + std::uint64_t{size} + (size & 1u);
    }
    return std::string("is a WAVE file without a data chunk among its first chunks");
}

}  // namespace

std::variant<std::uint32_t, std::string> TrackFileFrames(const std::filesystem::path& path,
                                                         std::uint32_t sectorBytes) {
    auto opened = RegularFile::Open(path);
    if (auto* reason = std::get_if<std::string>(&opened)) {
        return std::move(*reason);
    }
    const RegularFile& file = std::get<RegularFile>(opened);
    const std::uint64_t fileBytes = file.SizeBytes();
    std::uint64_t dataBytes = fileBytes;
    std::array<std::uint8_t, 12> riff{};
    if (fileBytes >= riff.size() && file.ReadAt(0, riff) &&
        std::memcmp(riff.data(), "RIFF", 4) == 0 && std::memcmp(riff.data() + 8, "WAVE", 4) == 0) {
        auto wave = WaveDataBytes(file);
        if (const auto* reason = std::get_if<std::string>(&wave)) {
            return *reason;
        }
        dataBytes = std::get<std::uint64_t>(wave);
    }
    const std::uint64_t frames = (dataBytes + sectorBytes - 1) / sectorBytes;
    if (frames > kMaxFrames) {
        return "holds " + std::to_string(frames) + " frames, more than a disc can";
    }
    return static_cast<std::uint32_t>(frames);
}

}  // namespace shim
