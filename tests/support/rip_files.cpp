// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/rip_files.h"

#include <array>
#include <fstream>
#include <sstream>
#include <vector>

namespace testing_support {
namespace {

// Builds the files of a CD rip in a test's temporary directory: a header or an empty file is
// written first, then stretched to full length, so no audio is held in memory. One frame is 1/75
// second: 176400 / 75 = 2352 bytes.
constexpr std::uint32_t kBytesPerFrame = 2352;

// Appends the low byte first: 44100 (AC44h) at width 4 becomes 44 AC 00 00.
void PutLittleEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// The audio tracks' lengths in frames: libdiscid's example TOC 150 22460 50197 80614 100828
// 133318 144712, lead-out 164900.
constexpr std::array<std::uint32_t, 7> kAudioFrames = {22310, 27737, 30417, 20214,
                                                       32490, 11394, 20188};
constexpr std::uint32_t kDataSectors = 3000;

}  // namespace

std::filesystem::path WriteCdAudioWave(const TempDirectory& dir, const std::string& name,
                                       std::uint32_t frames) {
    // The sizes are 32-bit fields, so `frames` may be at most 1826091 before they wrap.
    const std::uint32_t data = frames * kBytesPerFrame;
    std::vector<std::uint8_t> header = {'R', 'I', 'F', 'F'};
    // The RIFF size leaves out its own first 8 bytes: 44 header bytes less 8 is 36, so one frame
    // gives 2388.
    PutLittleEndian(header, 36 + data, 4);
    header.insert(header.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLittleEndian(header, 16, 4);
    PutLittleEndian(header, 1, 2);       // PCM
    PutLittleEndian(header, 2, 2);       // channels
    PutLittleEndian(header, 44100, 4);   // rate
    PutLittleEndian(header, 176400, 4);  // bytes a second
    PutLittleEndian(header, 4, 2);       // block align
    PutLittleEndian(header, 16, 2);      // bits
    header.insert(header.end(), {'d', 'a', 't', 'a'});
    PutLittleEndian(header, data, 4);
    std::filesystem::path path = dir.Write(name, header);
    // The added bytes read as zeros, which is silence in 16-bit PCM.
    std::filesystem::resize_file(path, header.size() + data);
    return path;
}

std::filesystem::path WriteEnhancedCdRip(const TempDirectory& dir) {
    for (std::size_t i = 0; i < kAudioFrames.size(); ++i) {
        // Gives 01.wav to 07.wav; the fixed "0" suits track numbers below ten only.
        WriteCdAudioWave(dir, "0" + std::to_string(i + 1) + ".wav", kAudioFrames[i]);
    }
    // The data track has no header, just 3000 * 2352 = 7056000 zero bytes.
    std::filesystem::resize_file(dir.Write("08.bin", std::string_view()),
                                 std::uintmax_t{kDataSectors} * kBytesPerFrame);
    std::ifstream sheet(TOCINFO_SOURCE_DIR "/tests/fixtures/cue/enhanced_rip.cue");
    std::ostringstream text;
    text << sheet.rdbuf();
    return dir.Write("rip.cue", text.str());
}

}  // namespace testing_support
