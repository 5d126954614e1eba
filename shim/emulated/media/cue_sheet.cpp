// SPDX-License-Identifier: GPL-3.0-or-later
#include "shim/emulated/media/cue_sheet.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

#include "shim/emulated/media/bounded_file.h"
#include "shim/emulated/media/child_answer.h"
#include "shim/emulated/media/cue_library.h"
#include "shim/emulated/media/cue_sheet_check.h"
#include "shim/emulated/media/disc_sessions.h"
#include "shim/emulated/media/index_points.h"
#include "shim/emulated/media/latin1.h"
#include "shim/emulated/media/track_file_length.h"
#include "text/escape.h"
#include "text/fault_quote.h"
#include "text/utf8.h"

namespace shim {
namespace {

constexpr int kMaxTracks = 99;
constexpr int kMaxIndex = 99;

// The library, which LoadCueSheet has seen loaded before anything here runs.
const CueLibrary& Cue() {
    return std::get<CueLibrary>(ProcessCueLibrary());
}

struct CdDeleter {
    void operator()(Cd* cd) const { Cue().deleteCd(cd); }
};
using CdHandle = std::unique_ptr<Cd, CdDeleter>;

struct Parsed {
    CdHandle cd;
    std::string messages;  // what libcue said; anything at all means it met a fault
};

// libcue keeps its parser state in globals: one parse at a time in the process, under this lock.
std::mutex& ParserMutex() {
    static std::mutex parserMutex;
    return parserMutex;
}

// libcue reports faults by printing to stderr, and on some faults it still hands back a partial
// sheet. With the stdio stream stderr pointing at a buffer meanwhile, its words become the one
// fault line of the file. The caller holds ParserMutex().
Parsed ParseWithLibcue(const std::string& text) {
    char* buffer = nullptr;
    std::size_t length = 0;
    FILE* capture = open_memstream(&buffer, &length);
    Parsed parsed;
    if (capture == nullptr) {
        parsed.messages = "no memory to hear libcue out";
        return parsed;
    }
    FILE* const saved = stderr;
    stderr = capture;
    parsed.cd.reset(Cue().parseString(text.c_str()));
    stderr = saved;
    // The buffer holds what libcue said only once the stream is closed.
    if (std::fclose(capture) != 0 || buffer == nullptr) {
        parsed.messages = "no memory to hear libcue out";
    } else {
        parsed.messages.assign(buffer, length);
    }
    std::free(buffer);  // NOLINT(cppcoreguidelines-no-malloc): open_memstream allocates with malloc
    return parsed;
}

// libcue's first complaint without its line number, which counts on from every earlier sheet
// of the process (and its own complaints) and so names no line of this one.
std::string FirstMessage(const std::string& messages) {
    std::string line = messages.substr(0, messages.find('\n'));
    const std::size_t digits = line.find_first_not_of("0123456789");
    if (digits != 0 && digits != std::string::npos && line.compare(digits, 2, ": ") == 0) {
        line.erase(0, digits + 2);
    }
    return line;
}

// Endings that make a sound beginning of a sheet a whole sheet: none, for one that has its
// tracks (a 99th would be one too many); one more track in a FILE of its own; or one in the
// FILE just begun (libcue takes no FILE right after another).
constexpr const char* kCompletions[] = {
    "",
    "FILE \"end\" BINARY\nTRACK 99 AUDIO\nINDEX 01 00:00:00\n",
    "TRACK 99 AUDIO\nINDEX 01 00:00:00\n",
};

// Whether libcue says `first` about the beginning of a sheet whatever ending it is given.
bool BeginningFails(const std::string& beginning, const std::string& first) {
    for (const char* ending : kCompletions) {
        const Parsed parsed = ParseWithLibcue(beginning + ending);
        if (parsed.messages.empty() || FirstMessage(parsed.messages) != first) {
            return false;
        }
    }
    return true;
}

// The line libcue stopped on, which its words do not name: the first line whose beginning of
// the sheet it meets the same fault in, found by halving. None when every beginning is sound
// and only the sheet's end is wrong (no track at all).
std::optional<std::size_t> LineLibcueStopsOn(const std::string& text, const std::string& first) {
    std::vector<std::size_t> lineEnds;  // the offset after each line's '\n'
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
        lineEnds.push_back(at + 1);
    }
    if (lineEnds.empty() || !BeginningFails(text, first)) {
        return std::nullopt;
    }
    std::size_t sound = 0;  // lines known to make a sound beginning
    std::size_t failing = lineEnds.size();
    while (failing - sound > 1) {
        const std::size_t middle = sound + (failing - sound) / 2;
        if (BeginningFails(text.substr(0, lineEnds[middle - 1]), first)) {
            failing = middle;
        } else {
            sound = middle;
        }
    }
    return failing;
}

std::uint32_t SectorBytes(TrackMode mode) {
    switch (mode) {
        case MODE_MODE1:
        case MODE_MODE2_FORM1:
            return 2048;
        case MODE_MODE2:
            return 2336;
        case MODE_MODE2_FORM2:
            return 2324;
        case MODE_MODE2_FORM_MIX:
            return 2332;
        case MODE_AUDIO:
        case MODE_MODE1_RAW:
        case MODE_MODE2_RAW:
            break;
    }
    return 2352;
}

struct TextPti {
    Pti pti;
    CdTextKind kind;
};

constexpr TextPti kTexts[] = {
    {PTI_TITLE, CdTextKind::kTitle},           {PTI_PERFORMER, CdTextKind::kPerformer},
    {PTI_SONGWRITER, CdTextKind::kSongwriter}, {PTI_COMPOSER, CdTextKind::kComposer},
    {PTI_ARRANGER, CdTextKind::kArranger},     {PTI_MESSAGE, CdTextKind::kMessage},
    {PTI_DISC_ID, CdTextKind::kDiscId},        {PTI_GENRE, CdTextKind::kGenre},
    {PTI_UPC_ISRC, CdTextKind::kUpcIsrc},
};

// The sheet's texts in UTF-8: as they stand when the whole sheet is valid UTF-8, else each
// byte one ISO-8859-1 character. Whether the disc's character code holds them is the encoder's
// question.
class TextDecoder {
  public:
    explicit TextDecoder(const std::string& sheet) : m_utf8(text::IsValidUtf8(sheet)) {}

    [[nodiscard]] std::string Decode(const char* text) const {
        return m_utf8 ? std::string(text) : text::Latin1ToUtf8(text);
    }

  private:
    bool m_utf8;
};

void AddTexts(const Cdtext* cdtext, std::size_t index, bool album, const TextDecoder& decoder,
              CdTextSheet& sheet) {
    if (cdtext == nullptr) {
        return;
    }
    for (const TextPti& text : kTexts) {
        const char* value = Cue().cdTextGet(text.pti, cdtext);
        // A track's code is its ISRC, quoted or not: Q sub-channel data, which the track takes.
        const bool trackCode = !album && text.kind == CdTextKind::kUpcIsrc;
        if (value == nullptr || *value == '\0' || (IsAlbumOnly(text.kind) && !album) || trackCode) {
            continue;
        }
        sheet.Set(text.kind, index, decoder.Decode(value));
    }
}

std::string Named(int track) {
    return "track " + std::to_string(track);
}

// A data file as the sheet names it, which is what its reader knows it by.
std::string FileNamed(const std::string& name) {
    return "FILE \"" + text::Quotable(name) + "\"";
}

struct ParsedSheet {
    CdHandle cd;
    TextDecoder decoder;
    int trackCount = 0;
    CueSheetLines lines;
};

// Why libcue cannot read the sheet, "line 4: libcue cannot read it: syntax error"; empty when it
// can. The caller holds ParserMutex().
std::string LibcueFault(const std::string& text) {
    const Parsed parsed = ParseWithLibcue(text);
    if (!parsed.messages.empty()) {
        const std::string first = FirstMessage(parsed.messages);
        if (const auto line = LineLibcueStopsOn(text, first)) {
            return "line " + std::to_string(*line) + ": libcue cannot read it: " + first;
        }
        return "libcue cannot read it: " + first + " at the end of the sheet";
    }
    if (parsed.cd == nullptr) {
        return "libcue cannot read it";
    }
    return {};
}

// The sheet parsed, or libcue's fault. libcue leaks what it built of a sheet it fails on, and
// finding the line it stopped on takes more parses that fail: a child process asks libcue
// first, and its leaks end with it. This process parses only a sheet the child found sound,
// once, and frees it all. Without a child, libcue is asked here.
std::variant<Parsed, std::string> ParseOnlyIfSound(const std::string& text) {
    const std::lock_guard guard(ParserMutex());
    const std::optional<std::string> childFault =
        AnswerOfChild([&text] { return LibcueFault(text); });
    if (!childFault) {
        if (std::string fault = LibcueFault(text); !fault.empty()) {
            return fault;
        }
    } else if (!childFault->empty()) {
        return *childFault;
    }
    Parsed parsed = ParseWithLibcue(text);
    if (!parsed.messages.empty() || parsed.cd == nullptr) {
        return LibcueFault(text);
    }
    return parsed;
}

// The sheet read, made fit for libcue and parsed by it, with 1 to 99 tracks; or the fault.
std::variant<ParsedSheet, std::string> ParseCueSheet(const std::filesystem::path& path) {
    auto bytes = ReadBoundedFile(path, kMaxCueSheetBytes);
    if (const auto* reason = std::get_if<std::string>(&bytes)) {
        return *reason;
    }
    const auto& raw = std::get<std::vector<std::uint8_t>>(bytes);
    std::string text(raw.begin(), raw.end());
    if (const std::size_t nul = text.find('\0'); nul != std::string::npos) {
        return "byte " + std::to_string(nul) + " is a NUL, which no CUE sheet holds";
    }
    // Editors on some systems put a byte-order mark in front, which libcue takes for text.
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.erase(0, 3);
    }
    // libcue fails on a last line without its line end, which many sheets have.
    if (!text.empty() && text.back() != '\n') {
        text += '\n';
    }
    auto lines = ReadCueSheetLines(text);
    if (auto* fault = std::get_if<std::string>(&lines)) {
        return std::move(*fault);
    }
    auto sound = ParseOnlyIfSound(text);
    if (auto* fault = std::get_if<std::string>(&sound)) {
        return std::move(*fault);
    }
    Parsed& parsed = std::get<Parsed>(sound);
    const int count = Cue().trackCount(parsed.cd.get());
    if (count < 1 || count > kMaxTracks) {
        return "it has " + std::to_string(count) + " tracks; a disc has 1 to 99";
    }
    return ParsedSheet{std::move(parsed.cd), TextDecoder(text), count,
                       std::get<CueSheetLines>(std::move(lines))};
}

// Positions are per FILE in a sheet: a new file starts where the previous one ends, and PREGAP
// and POSTGAP add silence that is in no file.
struct FileWalk {
    std::uint64_t fileStart = 0;  // frames of the files before the current one
    std::uint64_t generated = 0;  // frames of PREGAP and POSTGAP so far
    std::string file;             // the current FILE as the sheet names it
    std::filesystem::path path;   // and where it is
    TrackFileType type = TrackFileType::kBytes;
    std::uint32_t sectorBytes = 2352;
    // Where each FILE line's file begins among the files (frames before it), for those up to
    // the current one: a ripper's sheet has a track's INDEX 00 in the file before its INDEX 01's.
    std::vector<std::uint64_t> fileBegins{0};
};

// The FILE line of a name that libcue gives: every one has its line, since libcue takes the
// name from it as it stands between the quotes.
std::optional<TrackFileType> FileTypeOf(const CueSheetLines& lines, const char* filename) {
    const auto found = lines.fileTypes.find(std::string_view(filename));
    if (found == lines.fileTypes.end()) {
        return std::nullopt;
    }
    return found->second;
}

void NoteCutShort(const FileWalk& walk, const TrackFileLength& length, CueDisc& disc) {
    if (!length.cutShort.empty()) {
        disc.notices.push_back("track file " + walk.path.string() +
                               " is cut short: " + length.cutShort);
    }
}

struct TrackIndexes {
    std::optional<Msf> pregapStart;
    std::vector<Msf> laterIndexes;
};

// The track's INDEX 00 (in its file) or PREGAP (`generatedPregap` frames of silence before the
// file's part), and its INDEX 02 on, which must rise and stay on the disc.
std::variant<TrackIndexes, std::string> IndexesOf(const Track* track, int number,
                                                  std::uint64_t fileBegins,
                                                  std::uint64_t index0FileBegins,
                                                  std::uint64_t start, long generatedPregap) {
    TrackIndexes indexes;
    if (const long index0 = Cue().index(track, 0); index0 >= 0) {
        indexes.pregapStart = Msf::FromFrames(
            static_cast<std::uint32_t>(index0FileBegins + static_cast<std::uint64_t>(index0)));
    } else if (generatedPregap > 0) {
        indexes.pregapStart = Msf::FromFrames(
            static_cast<std::uint32_t>(start - static_cast<std::uint64_t>(generatedPregap)));
    }
    std::uint64_t after = start;
    for (int n = 2; n <= kMaxIndex; ++n) {
        const long at = Cue().index(track, n);
        if (at < 0) {
            break;
        }
        const std::uint64_t frames = fileBegins + static_cast<std::uint64_t>(at);
        if (frames <= after || frames > kMaxFrames) {
            return Named(number) + "'s INDEX " + std::to_string(n) +
                   " does not come after the index before it on the disc";
        }
        indexes.laterIndexes.push_back(Msf::FromFrames(static_cast<std::uint32_t>(frames)));
        after = frames;
    }
    return indexes;
}

// Before the first track of a new session that starts a FILE of its own: the files hold no
// gap between the sessions, so the room for the lead-out, the lead-in and the pregap is
// silence in no file, and the session before ends where its files end.
void AddSessionGap(const ParsedSheet& sheet, int number, const Track* track, FileWalk& walk,
                   CueDisc& disc) {
    const std::vector<std::uint8_t>& sessions = sheet.lines.trackSessions;
    const auto line = static_cast<std::size_t>(number - 1);
    if (line == 0 || line >= sessions.size() || sessions[line] == sessions[line - 1]) {
        return;
    }
    const std::uint64_t end = kLeadInFrames + walk.fileStart + walk.generated;
    if (end > kMaxFrames) {
        return;  // the track's start says so
    }
    auto given = [](const std::map<std::uint8_t, std::uint32_t>& lengths, std::uint8_t session) {
        const auto found = lengths.find(session);
        return found == lengths.end() ? std::nullopt : std::optional(found->second);
    };
    const bool indexZero = Cue().index(track, 0) >= 0;
    const SessionGapGiven gap{given(sheet.lines.leadOuts, sessions[line - 1]),
                              given(sheet.lines.leadIns, sessions[line]),
                              !indexZero && Cue().zeroPre(track) > 0, indexZero};
    const std::uint32_t silence = SessionGapInNoFile(gap);
    if (silence > 0) {
        disc.sessionLeadOuts.insert_or_assign(sessions[line - 1],
                                              Msf::FromFrames(static_cast<std::uint32_t>(end)));
        walk.generated += silence;
    }
}

// Each track's start, control, texts and ISRC into `disc`; where the last track's file
// stands, for the lead-out, or the fault.
std::variant<FileWalk, std::string> ReadTracks(const ParsedSheet& sheet,
                                               const std::filesystem::path& path, CueDisc& disc) {
    Cd* cd = sheet.cd.get();
    FileWalk walk;
    for (int number = 1; number <= sheet.trackCount; ++number) {
        const Track* track = Cue().track(cd, number);
        const char* filename = track == nullptr ? nullptr : Cue().filename(track);
        if (filename == nullptr) {
            return Named(number) + " has no FILE";
        }
        const std::uint32_t sectorBytes = SectorBytes(Cue().mode(track));
        // A track whose INDEX 01 lies in a FILE of its own; a new session's gap goes before it.
        const bool newFile = number > 1 && walk.file != filename;
        const auto line = static_cast<std::size_t>(number - 1);
        const std::map<int, std::size_t> noLines;
        const std::map<int, std::size_t>& indexFiles =
            line < sheet.lines.indexFiles.size() ? sheet.lines.indexFiles[line] : noLines;
        const auto inFile = [&indexFiles](int index) {
            const auto found = indexFiles.find(index);
            return found == indexFiles.end() ? std::nullopt : std::optional(found->second);
        };
        // The files before the one of INDEX 01 are measured in order; a sheet whose lines do
        // not say where INDEX 01 is goes by libcue's file of the track.
        const std::size_t index1File = inFile(1).value_or(
            walk.fileBegins.size() - 1 + (number > 1 && walk.file != filename ? 1 : 0));
        while (walk.fileBegins.size() - 1 < index1File) {
            const std::size_t measured = walk.fileBegins.size() - 1;
            const std::string& name =
                measured < sheet.lines.files.size() ? sheet.lines.files[measured] : walk.file;
            if (walk.file != name) {
                walk.file = name;
                walk.path = ResolveBeside(path, name);
                walk.type = FileTypeOf(sheet.lines, name.c_str()).value_or(TrackFileType::kBytes);
                walk.sectorBytes = sectorBytes;
            }
            auto frames = TrackFileFrames(walk.path, walk.type, walk.sectorBytes);
            if (const auto* reason = std::get_if<std::string>(&frames)) {
                return Named(number) + " starts a new FILE, so the length of " +
                       FileNamed(walk.file) + " is needed, but it " + *reason;
            }
            NoteCutShort(walk, std::get<TrackFileLength>(frames), disc);
            walk.fileStart += std::get<TrackFileLength>(frames).sectors;
            walk.fileBegins.push_back(walk.fileStart);
        }
        const std::optional<TrackFileType> type = FileTypeOf(sheet.lines, filename);
        if (!type) {
            return Named(number) + "'s " + FileNamed(filename) +
                   " has no FILE line of a known type";
        }
        walk.file = filename;
        walk.path = ResolveBeside(path, filename);
        walk.type = *type;
        walk.sectorBytes = sectorBytes;
        if (newFile) {
            AddSessionGap(sheet, number, track, walk, disc);
        }

        const long index1 = Cue().index(track, 1);
        if (index1 < 0) {
            return Named(number) + " has no INDEX 01";
        }
        const long pregap = Cue().zeroPre(track);
        const long index0 = Cue().index(track, 0);
        // libcue gives INDEX 00 gaps (which are in the file) as pregaps too.
        if (index0 < 0 && pregap > 0) {
            walk.generated += static_cast<std::uint64_t>(pregap);
        }
        const std::uint64_t fileBegins = kLeadInFrames + walk.fileStart + walk.generated;
        const std::uint64_t start = fileBegins + static_cast<std::uint64_t>(index1);
        if (start > kMaxFrames) {
            return Named(number) + " starts beyond 99:59:74";
        }
        const std::size_t index0File = inFile(0).value_or(index1File);
        const std::uint64_t index0FileBegins =
            index0File < index1File ? kLeadInFrames + walk.fileBegins[index0File] + walk.generated
                                    : fileBegins;
        auto indexes =
            IndexesOf(track, number, fileBegins, index0FileBegins, start, index0 < 0 ? pregap : 0);
        if (auto* fault = std::get_if<std::string>(&indexes)) {
            return std::move(*fault);
        }
        if (!disc.tracks.empty() && start <= disc.tracks.back().start.Frames()) {
            return Named(number) + " does not start after " + Named(number - 1);
        }
        // By its mode alone: libcue refuses FLAGS DATA, so no sheet can set that flag.
        const bool data = Cue().mode(track) != MODE_AUDIO;
        // libcue's flag values are the control bits they stand for.
        const auto flags = static_cast<std::uint8_t>(
            (Cue().isSetFlag(track, FLAG_PRE_EMPHASIS) != 0 ? mmc::kControlPreEmphasis : 0) |
            (Cue().isSetFlag(track, FLAG_COPY_PERMITTED) != 0 ? mmc::kControlCopyPermitted : 0) |
            (Cue().isSetFlag(track, FLAG_FOUR_CHANNEL) != 0 ? mmc::kControlFourChannel : 0));
        if (line >= sheet.lines.trackSessions.size()) {
            return Named(number) + " has no TRACK line of its own";
        }
        auto& [pregapStart, laterIndexes] = std::get<TrackIndexes>(indexes);
        disc.tracks.push_back(TocTrack{static_cast<std::uint8_t>(number),
                                       Msf::FromFrames(static_cast<std::uint32_t>(start)),
                                       TrackControl(data, flags), sheet.lines.trackSessions[line],
                                       std::string(), pregapStart, std::move(laterIndexes)});
        const long postgap = Cue().zeroPost(track);
        if (postgap > 0) {
            walk.generated += static_cast<std::uint64_t>(postgap);
        }
        AddTexts(Cue().trackCdText(track), static_cast<std::size_t>(number), false, sheet.decoder,
                 disc.texts);
        // libcue keeps ISRC without quotes as the track's code, and with quotes as CD-TEXT;
        // both are the sheet's one ISRC command.
        const char* isrc = Cue().isrc(track);
        const char* quoted = Cue().cdTextGet(PTI_UPC_ISRC, Cue().trackCdText(track));
        for (const char* code : {isrc, quoted}) {
            if (code != nullptr && *code != '\0') {
                disc.tracks.back().isrc = code;
            }
        }
    }
    return walk;
}

// The lead-out where the last track's file ends. A file that is not there at all is no fault
// of the sheet: the bus file may give the lead-out on purpose, as for a sheet without its
// audio. A file that is there but cannot be measured (not CD audio, no regular file,
// unreadable) is a fault, as it is for an earlier file.
std::optional<std::string> SetLeadOut(const FileWalk& walk, CueDisc& disc) {
    auto frames = TrackFileFrames(walk.path, walk.type, walk.sectorBytes);
    if (const auto* reason = std::get_if<std::string>(&frames)) {
        std::error_code error;
        if (std::filesystem::exists(std::filesystem::symlink_status(walk.path, error))) {
            return "the lead-out needs the length of the last track's " + FileNamed(walk.file) +
                   ", but it " + *reason;
        }
        disc.leadOutFault = "the last track's " + FileNamed(walk.file) + " " + *reason;
        return std::nullopt;
    }
    const std::uint64_t leadOut =
        kLeadInFrames + walk.fileStart + walk.generated + std::get<TrackFileLength>(frames).sectors;
    NoteCutShort(walk, std::get<TrackFileLength>(frames), disc);
    if (leadOut > kMaxFrames) {
        return std::string("the lead-out would lie beyond 99:59:74");
    }
    if (leadOut <= LastIndexFrames(disc.tracks.back())) {
        return "the last track's " + FileNamed(walk.file) + " ends before " +
               Named(disc.tracks.back().number) + " starts";
    }
    disc.leadOut = Msf::FromFrames(static_cast<std::uint32_t>(leadOut));
    return std::nullopt;
}

// The disc, or the fault as libcue and the checks word it, before it is escaped.
std::variant<CueDisc, std::string> ReadCueDisc(const std::filesystem::path& path) {
    auto parsed = ParseCueSheet(path);
    if (auto* fault = std::get_if<std::string>(&parsed)) {
        return std::move(*fault);
    }
    const ParsedSheet& sheet = std::get<ParsedSheet>(parsed);
    CueDisc disc;
    disc.texts.trackCount = static_cast<std::uint8_t>(sheet.trackCount);
    AddTexts(Cue().discCdText(sheet.cd.get()), 0, true, sheet.decoder, disc.texts);
    if (const char* cdTextFile = Cue().cdTextFile(sheet.cd.get()); cdTextFile != nullptr) {
        disc.cdTextFile = ResolveBeside(path, cdTextFile);
    }
    disc.mcn = sheet.lines.catalog;
    auto walk = ReadTracks(sheet, path, disc);
    if (auto* fault = std::get_if<std::string>(&walk)) {
        return std::move(*fault);
    }
    if (auto fault = CheckSessions(disc.tracks, disc.sessionLeadOuts)) {
        return std::move(*fault);
    }
    if (auto fault = CheckIndexes(disc.tracks)) {
        return std::move(*fault);
    }
    if (auto fault = SetLeadOut(std::get<FileWalk>(walk), disc)) {
        return std::move(*fault);
    }
    return disc;
}

}  // namespace

std::variant<CueDisc, std::string> LoadCueSheet(const std::filesystem::path& path) {
    if (const auto* problem = std::get_if<std::string>(&ProcessCueLibrary())) {
        return text::EscapedForOutput(*problem);
    }
    // libcue's complaints quote the sheet, line breaks and all.
    auto loaded = ReadCueDisc(path);
    if (auto* fault = std::get_if<std::string>(&loaded)) {
        *fault = text::EscapedForOutput(*fault);
    }
    return loaded;
}

}  // namespace shim
