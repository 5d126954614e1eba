// SPDX-License-Identifier: GPL-3.0-or-later
// Builds the seed corpus of every fuzz target from the files the project already has: the tests'
// hex fixtures of raw replies (given the outcome of a completed command), the fuzz inputs kept as
// hex under fuzz/seeds/, and the sample files as they are.
//   fuzz_seed_corpus SOURCE_DIR OUT_DIR    writes OUT_DIR/<target>/<file name>
#include <array>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/decoder_input.h"
#include "tests/support/hex_fixture.h"

namespace {

namespace fs = std::filesystem;

// The conversion belongs to a source, not to a file: the same toc_*.hex fixture is ReplyHex for
// toc_decoder, whose input begins with an outcome, and Hex for track_list_decoder, whose whole
// input is the reply.
enum class Conversion {
    ReplyHex,  // a raw reply: the input is a completed command's outcome, then these bytes
    Hex,       // a raw reply as the input itself
    InputHex,  // a whole fuzz input
    Raw,       // the file's bytes as they are
};

// An empty prefix takes names with any beginning. The views do not own their text, so they must
// refer to strings that outlive the table, as the literals in it do.
struct SeedSource {
    std::string_view directory;  // below the source tree
    std::string_view prefix;     // of the file names taken
    std::string_view extension;  // of the file names taken
    Conversion conversion;
};

struct Target {
    std::string_view name;
    std::vector<SeedSource> sources;
};

// The size is written out by hand: one entry too many does not compile, while one too few leaves a
// last Target with no name and no sources, for which main finds no seed and returns 1.
const std::array<Target, 13> kTargets = {{
    {"toc_decoder",
     {{"tests/fixtures", "toc_", ".hex", Conversion::ReplyHex},
      {"fuzz/seeds/toc_decoder", "", ".hex", Conversion::InputHex}}},
    {"identity_decoder",
     {{"tests/fixtures", "inquiry_", ".hex", Conversion::ReplyHex},
      {"fuzz/seeds/identity_decoder", "", ".hex", Conversion::InputHex}}},
    {"cd_text_decoder",
     {{"tests/fixtures", "cd_text_", ".hex", Conversion::ReplyHex},
      {"fuzz/seeds/cd_text_decoder", "", ".hex", Conversion::InputHex}}},
    {"track_list_decoder", {{"tests/fixtures", "toc_", ".hex", Conversion::Hex}}},
    {"session_decoder", {{"fuzz/seeds/session_decoder", "", ".hex", Conversion::Hex}}},
    {"subchannel_decoder", {{"fuzz/seeds/subchannel_decoder", "", ".hex", Conversion::Hex}}},
    {"q_subchannel_decoder", {{"fuzz/seeds/q_subchannel_decoder", "", ".hex", Conversion::Hex}}},
    {"cd_text_blocks_decoder", {{"tests/fixtures", "cd_text_", ".hex", Conversion::Hex}}},
    {"drive_decoders", {{"fuzz/seeds/drive_decoders", "", ".hex", Conversion::Hex}}},
    {"bus_file",
     {{"samples", "", ".json", Conversion::Raw},
      {"tests/fixtures", "", ".json", Conversion::Raw},
      {"fuzz", "", ".json", Conversion::Raw}}},
    {"cue_sheet",
     {{"samples", "", ".cue", Conversion::Raw}, {"tests/fixtures", "", ".cue", Conversion::Raw}}},
    {"cd_text_file",
     {{"samples", "", ".cdt", Conversion::Raw},
      {"tests/fixtures", "cd_text_", ".hex", Conversion::Hex}}},
    {"emulated_drive", {{"fuzz/seeds/emulated_drive", "", ".hex", Conversion::InputHex}}},
}};

[[nodiscard]] std::vector<std::uint8_t> ReadRaw(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error(path.string() + ": cannot be opened");
    }
    // Stream buffer iterators skip no whitespace and, with the binary mode, keep each byte as it
    // is. An empty file gives an empty vector.
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

[[nodiscard]] std::vector<std::uint8_t> SeedBytes(const fs::path& path, Conversion conversion) {
    switch (conversion) {
        case Conversion::ReplyHex: {
            // The zeros fill the whole outcome, then its first byte becomes the completed status.
            // A 12-byte reply therefore gives kOutcomeBytes + 12 bytes, with the reply starting at
            // index kOutcomeBytes.
            std::vector<std::uint8_t> bytes(fuzz::kOutcomeBytes, 0);
            bytes[0] = aspi::SS_COMP;
            const std::vector<std::uint8_t> reply = testing_support::LoadHexFixture(path.string());
            bytes.insert(bytes.end(), reply.begin(), reply.end());
            return bytes;
        }
        // Both are decoded alike; the two names only tell a reader of the table what the bytes
        // stand for.
        case Conversion::Hex:
        case Conversion::InputHex:
            return testing_support::LoadHexFixture(path.string());
        case Conversion::Raw:
            return ReadRaw(path);
    }
    return {};
}

void Write(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    // Truncating lets a second run replace a seed without leaving the tail of a longer old one.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // This also catches a failed open, since the stream then stays in its failed state through the
    // write.
    if (!file) {
        throw std::runtime_error(path.string() + ": cannot be written");
    }
}

// Only the last extension counts, so "a.cue.json" is a .json file, and a file named just ".json"
// has no extension and is not taken.
[[nodiscard]] bool Matches(const fs::path& file, const SeedSource& source) {
    const std::string name = file.filename().string();
    return name.starts_with(source.prefix) && file.extension() == source.extension;
}

// Returns the number of seeds written over all the target's sources.
[[nodiscard]] int WriteTarget(const Target& target, const fs::path& sourceDir,
                              const fs::path& outDir) {
    const fs::path targetDir = outDir / target.name;
    fs::create_directories(targetDir);
    int count = 0;
    for (const SeedSource& source : target.sources) {
        const fs::path directory = sourceDir / source.directory;
        // A missing directory is no error by itself, as another source may still supply seeds;
        // main judges the total.
        if (!fs::is_directory(directory)) {
            continue;
        }
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(directory)) {
            if (!entry.is_regular_file() || !Matches(entry.path(), source)) {
                continue;
            }
            // The path below the source tree keeps equal file names from different directories
            // apart: tests/fixtures/toc_a.hex becomes tests_fixtures_toc_a.hex.
            const std::string seedName = fs::relative(entry.path(), sourceDir).string();
            std::string flat;
            for (const char c : seedName) {
                // A slash left in the name would point into a subdirectory of targetDir that
                // nobody creates, and the write would fail.
                flat += c == '/' ? '_' : c;
            }
            Write(targetDir / flat, SeedBytes(entry.path(), source.conversion));
            ++count;
        }
    }
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: fuzz_seed_corpus SOURCE_DIR OUT_DIR\n";
        return 2;
    }
    try {
        for (const Target& target : kTargets) {
            const int count = WriteTarget(target, argv[1], argv[2]);
            // A target without seeds ends the run, so a renamed fixture or directory that leaves
            // one empty is noticed. Seeds of earlier targets stay on disk.
            if (count == 0) {
                std::cerr << "fuzz_seed_corpus: no seed for " << target.name << '\n';
                return 1;
            }
        }
    } catch (const std::exception& error) {
        std::cerr << "fuzz_seed_corpus: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
