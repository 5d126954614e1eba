// SPDX-License-Identifier: GPL-3.0-or-later
#include "shim/emulated/media/cue_sheet_check.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "shim/emulated/media/msf_text.h"
#include "shim/emulated/media/q_codes.h"
#include "text/fault_quote.h"

namespace shim {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// libcue reads a string in double quotes and one in single quotes alike, across line ends.
bool IsQuote(char c) {
    return c == '"' || c == '\'';
}

struct Words {
    std::vector<std::string_view> words;
    char unclosedQuote = '\0';  // the quote that is not closed on the line, if any
};

// The line's words as libcue's scanner splits them: a word that starts with a quote (double or
// single) runs to the next such quote not after a backslash; any other word to the next blank
// (quotes inside it, as in Don't, are part of it).
Words SplitWords(std::string_view line) {
    Words split;
    std::size_t i = 0;
    while (i < line.size()) {
        if (IsBlank(line[i])) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        if (IsQuote(line[i])) {
            const char quote = line[i];
            ++i;
            while (i < line.size() && line[i] != quote) {
                i += line[i] == '\\' ? 2 : 1;
            }
            if (i >= line.size()) {
                split.unclosedQuote = quote;
                return split;
            }
            ++i;
        } else {
            while (i < line.size() && !IsBlank(line[i])) {
                ++i;
            }
        }
        split.words.push_back(line.substr(start, i - start));
    }
    return split;
}

// A REM line that gives the length of a session's lead-out or lead-in.
bool IsLeadLength(const std::vector<std::string_view>& words) {
    return words.size() >= 2 && words[0] == "REM" &&
           (words[1] == "LEAD-OUT" || words[1] == "LEAD-IN");
}

// The place of the time in a line that gives one: INDEX nn MM:SS:FF, PREGAP and POSTGAP
// MM:SS:FF, REM LEAD-OUT and REM LEAD-IN MM:SS:FF.
std::optional<std::size_t> TimeWord(const std::vector<std::string_view>& words) {
    if (words.empty()) {
        return std::nullopt;
    }
    if (words[0] == "INDEX" || IsLeadLength(words)) {
        return 2;
    }
    if (words[0] == "PREGAP" || words[0] == "POSTGAP") {
        return 1;
    }
    return std::nullopt;
}

bool IsDigits(std::string_view word) {
    return !word.empty() &&
           std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A name or text as libcue gives it: a quoted word without its quotes.
std::string_view Unquoted(std::string_view word) {
    if (word.size() >= 2 && IsQuote(word.front()) && word.back() == word.front()) {
        return word.substr(1, word.size() - 2);
    }
    return word;
}

// "line 4" and what is wrong with it.
std::string AtLine(std::size_t number, const std::string& fault) {
    return "line " + std::to_string(number) + fault;
}

struct TypeWord {
    std::string_view word;
    TrackFileType type;
};

constexpr TypeWord kFileTypes[] = {
    {"BINARY", TrackFileType::kBytes}, {"MOTOROLA", TrackFileType::kBytes},
    {"WAVE", TrackFileType::kAudio},   {"AIFF", TrackFileType::kAudio},
    {"FLAC", TrackFileType::kAudio},   {"MP3", TrackFileType::kAudio},
};

// The lines read so far: what libcue will drop, and the session of the tracks to come.
class LineReader {
  public:
    std::optional<std::string> Read(std::string_view line);
    CueSheetLines Take() { return std::move(m_lines); }

  private:
    std::optional<std::string> Session(std::string_view word);

    CueSheetLines m_lines;
    unsigned m_session = 1;
    unsigned m_tracksInSession = 0;
};

// A session goes on, or the next starts once the one before has a track; tracks before any
// REM SESSION are in session 1.
std::optional<std::string> LineReader::Session(std::string_view word) {
    const unsigned session = IsDigits(word) && word.size() <= 2
                                 ? static_cast<unsigned>(std::stoi(std::string(word)))
                                 : 0;
    const unsigned highest = m_session + (m_tracksInSession > 0 ? 1 : 0);
    if (session < m_session || session > highest) {
        return ": REM SESSION \"" + text::Quotable(word) + "\" is not session " +
               std::to_string(m_session) +
               (highest > m_session ? " or " + std::to_string(highest) : std::string()) +
               ", as sessions count on from 1";
    }
    if (session != m_session) {
        m_session = session;
        m_tracksInSession = 0;
    }
    return std::nullopt;
}

std::optional<std::string> LineReader::Read(std::string_view line) {
    if (line.size() > kMaxCueLineBytes) {
        return " is " + std::to_string(line.size()) + " bytes long; libcue keeps at most " +
               std::to_string(kMaxCueLineBytes) + " and would cut it";
    }
    const Words split = SplitWords(line);
    if (split.unclosedQuote == '"') {
        return std::string(" has a quote that is not closed on it");
    }
    if (split.unclosedQuote == '\'') {
        return std::string(" has a single quote that is not closed on it");
    }
    const std::vector<std::string_view>& words = split.words;
    const std::optional<std::size_t> time = TimeWord(words);
    if (time && *time < words.size() && !ParseMsf(words[*time])) {
        std::string command(words[0]);
        for (std::size_t k = 1; k < *time; ++k) {
            command += ' ';
            command += text::Quotable(words[k]);
        }
        return ": " + command + " time \"" + text::Quotable(words[*time]) +
               "\" is not MM:SS:FF with seconds below 60 and frames below 75";
    }
    if (words.empty()) {
        return std::nullopt;
    }
    if (words[0] == "TRACK") {
        m_lines.trackSessions.push_back(static_cast<std::uint8_t>(m_session));
        m_lines.indexFiles.emplace_back();
        ++m_tracksInSession;
    } else if (words[0] == "INDEX" && words.size() >= 2 && IsDigits(words[1]) &&
               words[1].size() <= 2 && !m_lines.files.empty() && !m_lines.indexFiles.empty()) {
        m_lines.indexFiles.back().emplace(std::stoi(std::string(words[1])),
                                          m_lines.files.size() - 1);
    } else if (words[0] == "FILE" && words.size() >= 3) {
        m_lines.files.emplace_back(Unquoted(words[1]));
        const auto* known =
            std::find_if(std::begin(kFileTypes), std::end(kFileTypes),
                         [&](const TypeWord& type) { return type.word == words[2]; });
        if (known != std::end(kFileTypes)) {
            m_lines.fileTypes.insert_or_assign(std::string(Unquoted(words[1])), known->type);
        }
    } else if (words[0] == "CATALOG" && words.size() >= 2) {
        const std::string_view number = Unquoted(words[1]);
        if (!IsMediaCatalogNumber(number)) {
            return ": CATALOG \"" + text::Quotable(number) + "\" is not 13 digits";
        }
        m_lines.catalog = number;
    } else if (words[0] == "ISRC" && words.size() >= 2) {
        const std::string_view code = Unquoted(words[1]);
        if (!IsIsrc(code)) {
            return ": ISRC \"" + text::Quotable(code) + "\" is not 12 capital letters and digits";
        }
    } else if (words[0] == "REM" && words.size() >= 3 && words[1] == "SESSION") {
        return Session(words[2]);
    } else if (const auto length =
                   IsLeadLength(words) && words.size() >= 3 ? ParseMsf(words[2]) : std::nullopt) {
        auto& lengths = words[1] == "LEAD-OUT" ? m_lines.leadOuts : m_lines.leadIns;
        lengths.insert_or_assign(static_cast<std::uint8_t>(m_session), length->Frames());
    }
    return std::nullopt;
}

}  // namespace

std::variant<CueSheetLines, std::string> ReadCueSheetLines(std::string_view sheet) {
    LineReader reader;
    std::size_t number = 1;
    for (std::size_t start = 0; start < sheet.size(); ++number) {
        std::size_t end = sheet.find('\n', start);
        end = end == std::string_view::npos ? sheet.size() : end;
        std::string_view line = sheet.substr(start, end - start);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (auto fault = reader.Read(line)) {
            return AtLine(number, *fault);
        }
        start = end + 1;
    }
    return reader.Take();
}

}  // namespace shim
