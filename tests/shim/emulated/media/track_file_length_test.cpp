// SPDX-License-Identifier: GPL-3.0-or-later
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "shim/emulated/media/cue_sheet.h"
#include "shim/emulated/media/track_file_length.h"
#include "tests/support/shim_bus.h"

namespace {

using shim::TrackFileType;
using testing_support::TempDirectory;

// Checks how a track's file is turned into a length in CD sectors, or into a fault in words. The
// tests write files into a temporary directory, damage some of them, hand them to TrackFileFrames
// and read the variant that comes back: a TrackFileLength with its sectors and a cutShort notice,
// or a string. Two tests go through LoadCueSheet instead, to see the lengths become track starts
// and a fault become part of the sheet's message. A file must be closed, and its cut or
// overwriting done, before it is measured. Expected counts round up to whole sectors.
constexpr int kWave = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
constexpr int kFlac = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
constexpr int kAiff = SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
constexpr int kOgg = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
// A 16-bit stereo frame takes 4 bytes, so 588 of them fill the 2352 bytes of an audio sector; the
// cases state their lengths as multiples of it.
constexpr sf_count_t kSector = 588;  // sound frames of one CD sector

// A sound file written by libsndfile itself: a quiet tone, so that lossy coders have something
// to code.
void WriteSound(const std::filesystem::path& path, int format, int rate, int channels,
                sf_count_t frames) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* sound = sf_open(path.c_str(), SFM_WRITE, &info);
    // A null handle ends this helper here, which is why it returns void: gtest's fatal assertions
    // cannot stand in a function that returns a value. sf_strerror(nullptr) gives the error of a
    // failed open, when there is no handle to ask.
    ASSERT_NE(sound, nullptr) << sf_strerror(nullptr);
    std::vector<short> samples(static_cast<std::size_t>(frames * channels));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<short>(1000 * std::sin(static_cast<double>(i) / 20));
    }
    // The count is in frames, not in shorts: with two channels, passing samples.size() would read
    // past the end of the buffer.
    EXPECT_EQ(sf_writef_short(sound, samples.data(), frames), frames);
    // Closing completes the header and writes out what is buffered; the callers measure, cut or
    // overwrite the file straight after.
    sf_close(sound);
}

TEST(TrackFileLength, SoundCountsItsFramesAndBytesTheirSectors) {
    struct Case {
        const char* name;
        int format;  // 0: a file of bytes
        sf_count_t frames;
        TrackFileType type;
        std::uint32_t sectorBytes;
        std::uint32_t sectors;
    };
    // The first case has 3 * 588 + 1 = 1765 frames, which makes 4 sectors with the last nearly
    // empty. The WAVE read as bytes has 44 bytes of header and 2 * 2352 of sound, 4748 together,
    // so the header alone pushes it into a third sector.
    const Case cases[] = {
        {"WAVE, a partial last sector", kWave, 3 * kSector + 1, TrackFileType::kAudio, 2352, 4},
        {"FLAC", kFlac, 10 * kSector, TrackFileType::kAudio, 2352, 10},
        {"AIFF", kAiff, 2 * kSector, TrackFileType::kAudio, 2352, 2},
        {"Ogg Vorbis", kOgg, 5 * kSector, TrackFileType::kAudio, 2352, 5},
        {"raw audio sectors", 0, 3 * 2352 + 1, TrackFileType::kBytes, 2352, 4},
        {"data sectors of 2048 bytes", 0, 2 * 2048, TrackFileType::kBytes, 2048, 2},
        // A WAVE file named BINARY is taken at its word: header and all.
        {"WAVE as bytes", kWave, 2 * kSector, TrackFileType::kBytes, 2352, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory dir;
        const std::filesystem::path path = dir.Path() / "track";
        if (c.format == 0) {
            dir.Write("track", std::vector<std::uint8_t>(static_cast<std::size_t>(c.frames)));
        } else {
            WriteSound(path, c.format, 44100, 2, c.frames);
        }
        const auto frames = shim::TrackFileFrames(path, c.type, c.sectorBytes);
        // The string is fetched only when the assertion fails, which is when the variant holds it.
        // The fatal form also stops the test before the gets below, which would throw on a fault.
        ASSERT_TRUE(std::holds_alternative<shim::TrackFileLength>(frames))
            << std::get<std::string>(frames);
        EXPECT_EQ(std::get<shim::TrackFileLength>(frames).sectors, c.sectors);
        EXPECT_EQ(std::get<shim::TrackFileLength>(frames).cutShort, "");
    }
}

TEST(TrackFileLength, SoundThatIsNoCdAudioIsAFault) {
    struct Case {
        const char* name;
        int format;  // 0: the bytes of `bytes`
        int rate;
        int channels;
        // The fault starts with a verb, so that a subject can be set before it; the sheet test
        // further down expects it after "but it".
        std::string fault;
    };
    const Case cases[] = {
        {"48 kHz WAVE", kWave, 48000, 2,
         "is WAV (Microsoft) at 48000 Hz with 2 channels, where a CD holds 44100 Hz with 2 "
         "channels"},
        {"mono FLAC", kFlac, 44100, 1,
         "is FLAC (Free Lossless Audio Codec) at 44100 Hz with 1 channel, where a CD holds "
         "44100 Hz with 2 channels"},
        {"raw bytes named WAVE", 0, 0, 0,
         "is no sound file that libsndfile can read (Format not recognised.)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory dir;
        const std::filesystem::path path = dir.Path() / "track";
        if (c.format == 0) {
            // Three whole sectors of filler: the size would suit a track, so only the contents can
            // be the reason for refusal.
            dir.Write("track", std::vector<std::uint8_t>(3 * 2352, 0x11));
        } else {
            WriteSound(path, c.format, c.rate, c.channels, kSector);
        }
        const auto frames = shim::TrackFileFrames(path, TrackFileType::kAudio, 2352);
        ASSERT_TRUE(std::holds_alternative<std::string>(frames));
        EXPECT_EQ(std::get<std::string>(frames), c.fault);
    }
}

// A rip cut short (a copy that stopped, a full disk) is served as what it holds, with words that
// it is not what its header promises.
TEST(TrackFileLength, AFileCutShortCountsWhatItHoldsAndSaysSo) {
    struct Case {
        const char* name;
        int format;
        sf_count_t frames;
        std::uint64_t keptBytes;  // of the file libsndfile wrote
        std::uint32_t sectors;
        std::string cutShort;
    };
    // libsndfile's WAVE header is 44 bytes; 4 bytes a frame.
    const Case cases[] = {
        {"WAVE cut in its sound", kWave, 10 * kSector, 44 + 4 * (3 * kSector + 10), 4,
         "its header gives 5880 stereo samples, the file holds 1774"},
        {"WAVE cut to its header", kWave, 10 * kSector, 44, 0,
         "its header gives 5880 stereo samples, the file holds 0"},
        {"WAVE cut by half a frame", kWave, 2 * kSector, 44 + 4 * 2 * kSector - 2, 2,
         "its header gives 1176 stereo samples, the file holds 1175"},
        {"whole WAVE", kWave, 2 * kSector, 0, 2, ""},
        {"whole FLAC", kFlac, 100 * kSector, 0, 100, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory dir;
        const std::filesystem::path path = dir.Path() / "track";
        WriteSound(path, c.format, 44100, 2, c.frames);
        if (c.keptBytes != 0) {
            std::filesystem::resize_file(path, c.keptBytes);
        }
        const auto frames = shim::TrackFileFrames(path, TrackFileType::kAudio, 2352);
        ASSERT_TRUE(std::holds_alternative<shim::TrackFileLength>(frames))
            << std::get<std::string>(frames);
        EXPECT_EQ(std::get<shim::TrackFileLength>(frames).sectors, c.sectors);
        EXPECT_EQ(std::get<shim::TrackFileLength>(frames).cutShort, c.cutShort);
    }
}

// A FLAC file's header gives its length in samples; cut short, it holds fewer, which only its
// decoding finds.
TEST(TrackFileLength, AFlacFileCutShortIsDecodedToItsEnd) {
    TempDirectory dir;
    const std::filesystem::path path = dir.Path() / "track.flac";
    WriteSound(path, kFlac, 44100, 2, 100 * kSector);
    std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
    const auto frames = shim::TrackFileFrames(path, TrackFileType::kAudio, 2352);
    ASSERT_TRUE(std::holds_alternative<shim::TrackFileLength>(frames))
        << std::get<std::string>(frames);
    const shim::TrackFileLength& length = std::get<shim::TrackFileLength>(frames);
    EXPECT_LT(length.sectors, 100U);
    EXPECT_GT(length.sectors, 0U);
    // rfind with position 0 can match only at the start, so this tests for a prefix; the number
    // after it depends on the encoder and is left open.
    EXPECT_EQ(length.cutShort.rfind("its header gives 58800 stereo samples, the file holds ", 0),
              0U)
        << length.cutShort;
}

// A damaged Ogg Vorbis file (a rip cut off in its headers, bytes overwritten) is a fault or a
// shorter track, never a crash; under the sanitizers, what the codec leaks on the way stays its
// own (tests/support/lsan.supp names the functions).
TEST(TrackFileLength, AMalformedOggFileIsMeasuredOrRefused) {
    struct Case {
        const char* name;
        std::uint64_t keptBytes;    // 0: all of it
        std::uint64_t garbledFrom;  // 0: nothing overwritten
    };
    const Case cases[] = {
        {"cut in its headers", 200, 0}, {"cut in its codebooks", 3000, 0},
        {"cut in its sound", 7000, 0},  {"codebooks overwritten", 0, 120},
        {"sound overwritten", 0, 6000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory dir;
        const std::filesystem::path path = dir.Path() / "track.ogg";
        WriteSound(path, kOgg, 44100, 2, 200 * kSector);
        // The cases rest on this size: resize_file to 7000 bytes would lengthen a smaller file,
        // and the overwriting from 6000 runs up to 6400, which must lie inside the file.
        ASSERT_GT(std::filesystem::file_size(path), 8000U);
        if (c.garbledFrom != 0) {
            // Opening with in and out together keeps the existing contents, where out alone would
            // truncate them. The stream closes at the end of this block, so its bytes are in the
            // file before the measuring.
            std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
            file.seekp(static_cast<std::streamoff>(c.garbledFrom));
            for (int i = 0; i < 400; ++i) {
                file.put(static_cast<char>(i * 37));
            }
        }
        if (c.keptBytes != 0) {
            std::filesystem::resize_file(path, c.keptBytes);
        }
        const auto frames = shim::TrackFileFrames(path, TrackFileType::kAudio, 2352);
        // Either outcome passes, as long as a length stays within the 200 sectors written and a
        // refusal comes with words.
        if (const auto* length = std::get_if<shim::TrackFileLength>(&frames)) {
            EXPECT_LE(length->sectors, 200U);
        } else {
            EXPECT_FALSE(std::get<std::string>(frames).empty());
        }
    }
}

// Rippers name a FLAC file WAVE; its tracks lie where those of the WAVE file it was made from
// lie.
TEST(TrackFileLength, AFlacSheetGivesTheTocOfItsWave) {
    TempDirectory dir;
    WriteSound(dir.Path() / "disc.wav", kWave, 44100, 2, 4650 * kSector);
    WriteSound(dir.Path() / "disc.flac", kFlac, 44100, 2, 4650 * kSector);
    WriteSound(dir.Path() / "bonus.flac", kFlac, 44100, 2, 700 * kSector + 5);
    // Track 3 opens a new FILE, so its start depends on the measured length of disc.wav or
    // disc.flac; a wrong FLAC length would show there.
    const std::string tracks =
        "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 00:30:00\n"
        "FILE \"bonus.flac\" WAVE\n  TRACK 03 AUDIO\n    INDEX 01 00:00:00\n";
    std::vector<std::vector<std::uint32_t>> tocs;
    for (const char* file : {"disc.wav", "disc.flac"}) {
        SCOPED_TRACE(file);
        const auto loaded = shim::LoadCueSheet(
            dir.Write("disc.cue", "FILE \"" + std::string(file) + "\" WAVE\n" + tracks));
        ASSERT_TRUE(std::holds_alternative<shim::CueDisc>(loaded)) << std::get<std::string>(loaded);
        const auto& disc = std::get<shim::CueDisc>(loaded);
        std::vector<std::uint32_t> toc;
        for (const shim::TocTrack& track : disc.tracks) {
            toc.push_back(track.start.Frames());
        }
        toc.push_back(disc.leadOut ? disc.leadOut->Frames() : 0);
        tocs.push_back(toc);
    }
    // 150 is the two seconds before the first track. Track 2 starts 30 * 75 = 2250 sectors later,
    // track 3 after the 4650 of the first file, and the lead-out after bonus.flac, whose 5 frames
    // over 700 sectors make 701: 150, 2400, 4800, 5501.
    EXPECT_EQ(tocs[0], (std::vector<std::uint32_t>{150, 150 + 2250, 150 + 4650, 150 + 4650 + 701}));
    EXPECT_EQ(tocs[1], tocs[0]);
}

// The fault names the file as the sheet does.
TEST(TrackFileLength, ASheetNamesTheFileThatIsNoSound) {
    TempDirectory dir;
    dir.Write("01.flac", std::string("not a sound"));
    // 02.bin is never written, yet the expected fault is that of 01.flac, whose length is needed
    // to place track 2.
    const auto loaded = shim::LoadCueSheet(
        dir.Write("disc.cue",
                  "FILE \"01.flac\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                  "FILE \"02.bin\" BINARY\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n"));
    ASSERT_TRUE(std::holds_alternative<std::string>(loaded));
    EXPECT_EQ(std::get<std::string>(loaded),
              "track 2 starts a new FILE, so the length of FILE \"01.flac\" is needed, but it is "
              "no sound file that libsndfile can read (Format not recognised.)");
}

// Without libsndfile a file of sound cannot be measured, and says why; a file of bytes still is.
TEST(TrackFileLength, WithoutLibsndfileOnlyBytesAreMeasured) {
    // The failed load comes back as a value and is passed on as the fourth argument, so the
    // measuring goes without the library while WriteSound still calls the one the test is linked
    // with.
    const auto missing = shim::LoadSoundLibrary("/nonexistent/libsndfile.so.1");
    ASSERT_TRUE(std::holds_alternative<std::string>(missing));
    TempDirectory dir;
    WriteSound(dir.Path() / "track.wav", kWave, 44100, 2, 2 * kSector);
    const auto sound =
        shim::TrackFileFrames(dir.Path() / "track.wav", TrackFileType::kAudio, 2352, missing);
    ASSERT_TRUE(std::holds_alternative<std::string>(sound));
    EXPECT_EQ(std::get<std::string>(sound),
              "cannot be measured: libsndfile (/nonexistent/libsndfile.so.1) cannot be loaded: "
              "/nonexistent/libsndfile.so.1: cannot open shared object file: No such file or "
              "directory");
    const auto bytes =
        shim::TrackFileFrames(dir.Path() / "track.wav", TrackFileType::kBytes, 2352, missing);
    ASSERT_TRUE(std::holds_alternative<shim::TrackFileLength>(bytes))
        << std::get<std::string>(bytes);
    EXPECT_EQ(std::get<shim::TrackFileLength>(bytes).sectors, 3U);
}

}  // namespace
