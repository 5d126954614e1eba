// SPDX-License-Identifier: GPL-3.0-or-later
#include "shim/emulated/media/track_file_length.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "bytes/byte_order.h"
#include "shim/emulated/media/bounded_file.h"
#include "shim/emulated/media/msf_text.h"
#include "shim/emulated/media/sound_library.h"

namespace shim {
namespace {

// Measures how many sectors a track's data file fills. A file of bytes is divided by its sector
// size; a file of sound goes to SoundLength, which opens it in libsndfile through callbacks over
// the already opened RegularFile, checks its rate and channels, and has HeldFrames test whether
// the counted frames can be read. For a WAVE file the size in the data chunk is read as well, so
// that a file cut short can be reported. Each result is a variant whose string is the reason for a
// refusal.
constexpr int kCdAudioRate = 44100;
constexpr int kCdAudioChannels = 2;
constexpr std::uint64_t kSoundFramesPerSector = 2352 / 4;  // 16-bit stereo frames of 4 bytes

// libsndfile reads the file through the one opened here, so that it gets a regular file and
// nothing else (a FIFO or a device could block it forever), at most what the file held when
// it was opened.
struct SoundSource {
    // Held by reference, so the file must outlive this source and every sound handle that reads
    // through it.
    const RegularFile& file;
    // The byte offset of the next read; ReadAt takes explicit offsets, so the place is kept here.
    sf_count_t position = 0;

    [[nodiscard]] sf_count_t Length() const { return static_cast<sf_count_t>(file.SizeBytes()); }
};

SoundSource& SourceOf(void* userData) {
    return *static_cast<SoundSource*>(userData);
}

sf_count_t SourceLength(void* userData) {
    return SourceOf(userData).Length();
}

sf_count_t SourceSeek(sf_count_t offset, int whence, void* userData) {
    SoundSource& source = SourceOf(userData);
    const sf_count_t base = whence == SEEK_CUR   ? source.position
                            : whence == SEEK_END ? source.Length()
                                                 : 0;
    // Refuses a target before the start: from base 100, an offset of -101 fails and -100 lands on
    // 0. A target past the end is accepted, and reads there give 0 bytes.
    if (offset < -base) {
        return -1;
    }
    source.position = base + offset;
    return source.position;
}

sf_count_t SourceRead(void* bytes, sf_count_t count, void* userData) {
    SoundSource& source = SourceOf(userData);
    const sf_count_t available = std::max<sf_count_t>(source.Length() - source.position, 0);
    const sf_count_t length = std::min(std::max<sf_count_t>(count, 0), available);
    // A failed read looks like the end of the file to libsndfile and leaves the position where it
    // was.
    if (length == 0 || !source.file.ReadAt(static_cast<std::uint64_t>(source.position),
                                           std::span(static_cast<std::uint8_t*>(bytes),
                                                     static_cast<std::size_t>(length)))) {
        return 0;
    }
    source.position += length;
    return length;
}

sf_count_t SourceTell(void* userData) {
    return SourceOf(userData).position;
}

// The close function is found at run time, so the deleter carries the table, which must outlive
// the handle.
struct SoundFileCloser {
    const SoundLibrary* library;
    void operator()(SNDFILE* sound) const { library->close(sound); }
};

// "FLAC (Free Lossless Audio Codec)", as libsndfile names the container.
std::string FormatName(const SoundLibrary& library, int format) {
    SF_FORMAT_INFO info{};
    // The mask drops the sample encoding and byte order, leaving the container that the query is
    // about.
    info.format = format & SF_FORMAT_TYPEMASK;
    if (library.command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof(info)) != 0 ||
        info.name == nullptr) {
        return "a sound file of format " + std::to_string(info.format);
    }
    return info.name;
}

// The RIFF header of a WAVE file and the head of each of its chunks.
struct RiffHeader {
    std::array<char, 4> riff;
    bytes::Le32 size;
    std::array<char, 4> wave;
};
// The structs are filled by copying raw file bytes, so any padding would shift their fields; the
// assertions here and below stop the build in that case.
static_assert(sizeof(RiffHeader) == 12);
static_assert(offsetof(RiffHeader, wave) == 8);

struct RiffChunk {
    std::array<char, 4> id;
    bytes::Le32 size;
};
static_assert(sizeof(RiffChunk) == 8);
static_assert(offsetof(RiffChunk, size) == 4);

// The start of a "fmt " chunk's body, up to the bytes of one frame.
struct WaveFormat {
    bytes::Le16 formatTag;
    bytes::Le16 channels;
    bytes::Le32 sampleRate;
    bytes::Le32 bytesPerSecond;
    bytes::Le16 blockAlign;
};
static_assert(sizeof(WaveFormat) == 14);
static_assert(offsetof(WaveFormat, blockAlign) == 12);

// Bounds the walk through a file made up of a great many small chunks.
constexpr int kMaxRiffChunks = 64;

template <typename Layout>
std::optional<Layout> ReadLayout(const RegularFile& file, std::uint64_t offset) {
    std::array<std::uint8_t, sizeof(Layout)> raw{};
    // The size test keeps a header that runs past the end of the file from being read in part.
    if (offset + raw.size() > file.SizeBytes() || !file.ReadAt(offset, raw)) {
        return std::nullopt;
    }
    Layout layout{};
    std::memcpy(&layout, raw.data(), raw.size());
    return layout;
}

// The frames a WAVE file's data chunk says it holds, whatever the file holds; libsndfile counts
// only what is there. None for a file that is no WAVE file or whose header cannot be walked.
std::optional<std::uint64_t> WaveHeaderFrames(const RegularFile& file) {
    const std::optional<RiffHeader> header = ReadLayout<RiffHeader>(file, 0);
    if (!header || header->riff != std::array{'R', 'I', 'F', 'F'} ||
        header->wave != std::array{'W', 'A', 'V', 'E'}) {
        return std::nullopt;
    }
    std::uint64_t offset = sizeof(RiffHeader);
    std::uint64_t frameBytes = 0;
    for (int chunk = 0; chunk < kMaxRiffChunks; ++chunk) {
        const std::optional<RiffChunk> head = ReadLayout<RiffChunk>(file, offset);
        if (!head) {
            return std::nullopt;
        }
        const std::uint64_t body = offset + sizeof(RiffChunk);
        if (head->id == std::array{'f', 'm', 't', ' '}) {
            const std::optional<WaveFormat> format = ReadLayout<WaveFormat>(file, body);
            // A format chunk too short to read leaves 0 here, which makes the data chunk below
            // give no answer.
            frameBytes = format ? format->blockAlign.Get() : 0;
        } else if (head->id == std::array{'d', 'a', 't', 'a'}) {
            // The format must have come first, since its frame size is the divisor: 235200 bytes
            // at 4 bytes a frame are 58800 frames.
            return frameBytes == 0 ? std::nullopt
                                   : std::optional<std::uint64_t>(head->size.Get() / frameBytes);
        }
        // RIFF pads a chunk's body to an even length without counting the pad in its size: after a
        // size of 5 the next chunk starts 6 bytes on.
        offset = body + head->size.Get() + (head->size.Get() & 1U);
    }
    return std::nullopt;
}

using SoundHandle = std::unique_ptr<SNDFILE, SoundFileCloser>;

SoundHandle OpenSound(const SoundLibrary& library, SF_VIRTUAL_IO& io, SoundSource& source,
                      SF_INFO& info) {
    // A second open shares the source with the first, so it must be rewound for the header to be
    // read from the start.
    source.position = 0;
    return SoundHandle(library.openVirtual(&io, SFM_READ, &info, &source),
                       SoundFileCloser{&library});
}

// The stereo samples a file really holds when its header says `promised`: a read of the last
// promised frame answers for a whole file; only a file cut short is decoded to its end, from a
// fresh start, since a decoder that failed to seek may stay failed.
std::uint64_t HeldFrames(const SoundLibrary& library, SoundHandle sound, SF_VIRTUAL_IO& io,
                         SoundSource& source, std::uint64_t promised) {
    constexpr sf_count_t kChunkFrames = 4096;
    std::vector<short> samples(static_cast<std::size_t>(kChunkFrames * kCdAudioChannels));
    // Returning here keeps promised - 1 from wrapping round below.
    if (promised == 0) {
        return 0;
    }
    if (library.seek(sound.get(), static_cast<sf_count_t>(promised - 1), SEEK_SET) >= 0 &&
        library.readShortFrames(sound.get(), samples.data(), 1) == 1) {
        return promised;
    }
    // Closes the old handle before the shared source is rewound and reopened; assigning the new
    // handle alone would close the old one afterwards.
    sound.reset();
    SF_INFO info{};
    sound = OpenSound(library, io, source, info);
    std::uint64_t held = 0;
    sf_count_t read = 0;
    // A failed reopen skips the loop and counts as 0 frames held; a read of 0 or less ends the
    // count.
    while (sound && held < promised &&
           (read = library.readShortFrames(sound.get(), samples.data(), kChunkFrames)) > 0) {
        held += static_cast<std::uint64_t>(read);
    }
    // The last chunk can overshoot: with 5000 promised, two full reads of 4096 make 8192, which is
    // cut back to 5000.
    return std::min(held, promised);
}

// Sectors stay 64 bits wide here, so that the caller can test the limit of a disc before narrowing
// them.
struct SoundMeasure {
    std::uint64_t sectors = 0;
    std::string cutShort;
};

std::variant<SoundMeasure, std::string> SoundLength(const SoundLibrary& library,
                                                    const RegularFile& file) {
    // The empty slot is the write callback, which a handle opened for reading does not need.
    SF_VIRTUAL_IO io{SourceLength, SourceSeek, SourceRead, nullptr, SourceTell};
    // Declared before the handle, so that it is destroyed after it.
    SoundSource source{file};
    SF_INFO info{};
    SoundHandle sound = OpenSound(library, io, source, info);
    if (!sound) {
        return std::string("is no sound file that libsndfile can read (") +
               library.strerror(nullptr) + ")";
    }
    if (info.samplerate != kCdAudioRate || info.channels != kCdAudioChannels) {
        return "is " + FormatName(library, info.format) + " at " + std::to_string(info.samplerate) +
               " Hz with " + std::to_string(info.channels) +
               (info.channels == 1 ? " channel" : " channels") +
               ", where a CD holds 44100 Hz with 2 channels";
    }
    // A negative count would turn into a huge one in the unsigned type, so it becomes 0 first.
    const auto counted = static_cast<std::uint64_t>(std::max<sf_count_t>(info.frames, 0));
    // The header can raise the promise but not lower it; when it cannot be walked, libsndfile's
    // own count stands.
    const std::uint64_t promised = (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV
                                       ? std::max(counted, WaveHeaderFrames(file).value_or(counted))
                                       : counted;
    // Tests libsndfile's count and not the promise, so a WAVE header that claims more still shows
    // up as a difference below.
    const std::uint64_t held = HeldFrames(library, std::move(sound), io, source, counted);
    SoundMeasure length;
    // Rounds up: 28672 frames fill 48 sectors of 588 and part of another, which gives 49.
    length.sectors = (held + kSoundFramesPerSector - 1) / kSoundFramesPerSector;
    if (held < promised) {
        length.cutShort = "its header gives " + std::to_string(promised) +
                          " stereo samples, the file holds " + std::to_string(held);
    }
    return length;
}

}  // namespace

std::variant<TrackFileLength, std::string> TrackFileFrames(const std::filesystem::path& path,
                                                           TrackFileType type,
                                                           std::uint32_t sectorBytes) {
    if (type == TrackFileType::kAudio) {
        return TrackFileFrames(path, type, sectorBytes, ProcessSoundLibrary());
    }
    // A file of bytes is measured without libsndfile.
    return TrackFileFrames(path, type, sectorBytes, std::string());
}

std::variant<TrackFileLength, std::string> TrackFileFrames(
    const std::filesystem::path& path, TrackFileType type, std::uint32_t sectorBytes,
    const std::variant<SoundLibrary, std::string>& sound) {
    auto opened = RegularFile::Open(path);
    if (auto* reason = std::get_if<std::string>(&opened)) {
        return std::move(*reason);
    }
    const RegularFile& file = std::get<RegularFile>(opened);
    TrackFileLength length;
    // Rounds up, so 5000 bytes in sectors of 2352 give 3. The division runs for sound too, before
    // its result is replaced, so sectorBytes must not be 0 for either type.
    std::uint64_t sectors = (file.SizeBytes() + sectorBytes - 1) / sectorBytes;
    if (type == TrackFileType::kAudio) {
        const auto* library = std::get_if<SoundLibrary>(&sound);
        if (library == nullptr) {
            return "cannot be measured: " + std::get<std::string>(sound);
        }
        auto measured = SoundLength(*library, file);
        if (auto* reason = std::get_if<std::string>(&measured)) {
            return std::move(*reason);
        }
        sectors = std::get<SoundMeasure>(measured).sectors;
        length.cutShort = std::move(std::get<SoundMeasure>(measured).cutShort);
    }
    // Tested on the 64-bit count, before the cast below could cut it down to a plausible number;
    // the limit is 449999.
    if (sectors > kMaxFrames) {
        return "holds " + std::to_string(sectors) + " frames, more than a disc can";
    }
    length.sectors = static_cast<std::uint32_t>(sectors);
    return length;
}

}  // namespace shim
