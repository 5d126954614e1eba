// SPDX-License-Identifier: GPL-3.0-or-later
#include "shim/emulated/media/track_file_length.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <span>
#include <utility>

#include "shim/emulated/media/bounded_file.h"
#include "shim/emulated/media/msf.h"
#include "shim/emulated/media/sound_library.h"

namespace shim {
namespace {

constexpr int kCdAudioRate = 44100;
constexpr int kCdAudioChannels = 2;
constexpr std::uint64_t kSoundFramesPerSector = 2352 / 4;  // 16-bit stereo frames of 4 bytes

// libsndfile reads the file through the one opened here, so that it gets a regular file and
// nothing else (a FIFO or a device could block it forever), at most what the file held when
// it was opened.
struct SoundSource {
    // Held by reference, so the RegularFile has to outlive the source; SoundSectors keeps both for
    // as long as the sound is open.
    const RegularFile& file;
    // Where the next SourceRead starts. It may lie past the end, since SourceSeek turns down only
    // places before the start.
    sf_count_t position = 0;

    [[nodiscard]] sf_count_t Length() const { return static_cast<sf_count_t>(file.SizeBytes()); }
};

// The callbacks get back the pointer that SoundSectors gave to openVirtual, which is its local
// SoundSource.
SoundSource& SourceOf(void* userData) {
    return *static_cast<SoundSource*>(userData);
}

sf_count_t SourceLength(void* userData) {
    return SourceOf(userData).Length();
}

// A `whence` other than SEEK_CUR and SEEK_END counts from the start. In a file of 1000 bytes,
// SEEK_END with -44 moves to 956, while -1001 returns -1 and leaves the position as it was.
sf_count_t SourceSeek(sf_count_t offset, int whence, void* userData) {
    SoundSource& source = SourceOf(userData);
    const sf_count_t base = whence == SEEK_CUR   ? source.position
                            : whence == SEEK_END ? source.Length()
                                                 : 0;
    // Compared before adding, so that a place in front of the file is refused without first
    // computing a negative position.
    if (offset < -base) {
        return -1;
    }
    source.position = base + offset;
    return source.position;
}

sf_count_t SourceRead(void* bytes, sf_count_t count, void* userData) {
    SoundSource& source = SourceOf(userData);
    // After a seek past the end the difference is negative; as 0 it reads as the end of the file.
    const sf_count_t available = std::max<sf_count_t>(source.Length() - source.position, 0);
    const sf_count_t length = std::min(std::max<sf_count_t>(count, 0), available);
    // With 40 bytes left, a request for 100 reads 40. A failed ReadAt returns 0 just as the end of
    // the file does, and the position stays put.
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

// unique_ptr calls this only for a pointer that is not null, so a failed open closes nothing.
struct SoundFileCloser {
    const SoundLibrary* library;
    void operator()(SNDFILE* sound) const { library->close(sound); }
};

// "FLAC (Free Lossless Audio Codec)", as libsndfile names the container.
std::string FormatName(const SoundLibrary& library, int format) {
    SF_FORMAT_INFO info{};
    // The mask leaves the container and drops the sample encoding and byte order, which the lookup
    // of a container's name must not see.
    info.format = format & SF_FORMAT_TYPEMASK;
    // This command needs no open sound, hence the null handle, and returns 0 on success. Without a
    // name the message falls back to the format's number in decimal.
    if (library.command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof(info)) != 0 ||
        info.name == nullptr) {
        return "a sound file of format " + std::to_string(info.format);
    }
    return info.name;
}

// Takes the length from what libsndfile reports on opening and reads no samples itself. The text
// returned on failure starts with a verb, to read on from the name of the file.
std::variant<std::uint64_t, std::string> SoundSectors(const SoundLibrary& library,
                                                      const RegularFile& file) {
    // The null entry is the write callback: the sound is opened with SFM_READ, so there is nothing
    // to write.
    SF_VIRTUAL_IO io{SourceLength, SourceSeek, SourceRead, nullptr, SourceTell};
    // Declared before `sound`, because locals are destroyed in reverse order: the sound is closed
    // while the source it reads through still exists.
    SoundSource source{file};
    SF_INFO info{};
    const std::unique_ptr<SNDFILE, SoundFileCloser> sound(
        library.openVirtual(&io, SFM_READ, &info, &source), SoundFileCloser{&library});
    if (!sound) {
        // There is no handle after a failed open; given null, libsndfile describes the error of
        // that open.
        return std::string("is no sound file that libsndfile can read (") +
               library.strerror(nullptr) + ")";
    }
    // Sectors are counted from frames alone, which holds at the CD's rate only: a second at 44100
    // Hz is 75 sectors, while one at 48000 Hz would count as nearly 82.
    if (info.samplerate != kCdAudioRate || info.channels != kCdAudioChannels) {
        return "is " + FormatName(library, info.format) + " at " + std::to_string(info.samplerate) +
               " Hz with " + std::to_string(info.channels) +
               (info.channels == 1 ? " channel" : " channels") +
               ", where a CD holds 44100 Hz with 2 channels";
    }
    // The count is signed; a negative one would turn into a huge number in the cast.
    const auto frames = static_cast<std::uint64_t>(std::max<sf_count_t>(info.frames, 0));
    // Rounds up: 588 frames give 1175 / 588 = 1 sector, 589 give 1176 / 588 = 2, and 0 give 0.
    return (frames + kSoundFramesPerSector - 1) / kSoundFramesPerSector;
}

}  // namespace

std::variant<std::uint32_t, std::string> TrackFileFrames(const std::filesystem::path& path,
                                                         TrackFileType type,
                                                         std::uint32_t sectorBytes) {
    if (type == TrackFileType::kAudio) {
        return TrackFileFrames(path, type, sectorBytes, ProcessSoundLibrary());
    }
    // A file of bytes is measured without libsndfile.
    return TrackFileFrames(path, type, sectorBytes, std::string());
}

// `sectorBytes` must not be 0, not even for a file of sound: the division by it comes before the
// type is looked at.
std::variant<std::uint32_t, std::string> TrackFileFrames(
    const std::filesystem::path& path, TrackFileType type, std::uint32_t sectorBytes,
    const std::variant<SoundLibrary, std::string>& sound) {
    auto opened = RegularFile::Open(path);
    if (auto* reason = std::get_if<std::string>(&opened)) {
        return std::move(*reason);
    }
    const RegularFile& file = std::get<RegularFile>(opened);
    // Rounds up: with sectors of 2352 bytes, 4704 bytes are 2 sectors and 4705 are 3. For a file
    // of sound this count is replaced below.
    std::uint64_t sectors = (file.SizeBytes() + sectorBytes - 1) / sectorBytes;
    if (type == TrackFileType::kAudio) {
        const auto* library = std::get_if<SoundLibrary>(&sound);
        if (library == nullptr) {
            return "cannot be measured: " + std::get<std::string>(sound);
        }
        auto counted = SoundSectors(*library, file);
        if (auto* reason = std::get_if<std::string>(&counted)) {
            return std::move(*reason);
        }
        sectors = std::get<std::uint64_t>(counted);
    }
    // Checked while the count still has 64 bits, since the cast below would cut a larger one down
    // to a plausible number. Exactly kMaxFrames passes.
    if (sectors > kMaxFrames) {
        return "holds " + std::to_string(sectors) + " frames, more than a disc can";
    }
    return static_cast<std::uint32_t>(sectors);
}

}  // namespace shim
