// SPDX-License-Identifier: GPL-3.0-or-later
#include "shim/emulated/media/cue_sheet_check.h"

#include <vector>

#include "shim/emulated/media/msf.h"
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

// The place of the time in a line that gives one: INDEX nn MM:SS:FF, PREGAP and POSTGAP MM:SS:FF.
std::optional<std::size_t> TimeWord(const std::vector<std::string_view>& words) {
    if (words.empty()) {
        return std::nullopt;
    }
    if (words[0] == "INDEX") {
        return 2;
    }
    if (words[0] == "PREGAP" || words[0] == "POSTGAP") {
        return 1;
    }
    return std::nullopt;
}

std::optional<std::string> CheckLine(std::string_view line) {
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
    const std::optional<std::size_t> time = TimeWord(split.words);
    if (time && *time < split.words.size() && !ParseMsf(split.words[*time])) {
        std::string command(split.words[0]);
        for (std::size_t k = 1; k < *time; ++k) {
            command += ' ';
            command += text::Quotable(split.words[k]);
        }
        return ": " + command + " time \"" + text::Quotable(split.words[*time]) +
               "\" is not MM:SS:FF with seconds below 60 and frames below 75";
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> CheckCueSheetLines(std::string_view sheet) {
    std::size_t number = 1;
    for (std::size_t start = 0; start < sheet.size(); ++number) {
        std::size_t end = sheet.find('\n', start);
        end = end == std::string_view::npos ? sheet.size() : end;
        std::string_view line = sheet.substr(start, end - start);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (auto fault = CheckLine(line)) {
            return "line " + std::to_string(number) + *fault;
        }
        start = end + 1;
    }
    return std::nullopt;
}

}  // namespace shim
