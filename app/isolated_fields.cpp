// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/isolated_fields.h"

#include <algorithm>
#include <cstddef>

#include "text/utf8.h"

namespace app {
namespace {

constexpr std::string_view kFirstStrongIsolate = "\u2068";
constexpr std::string_view kPopDirectionalIsolate = "\u2069";
constexpr char32_t kLeftToRightIsolate = 0x2066;
constexpr char32_t kRightToLeftIsolate = 0x2067;
constexpr char32_t kFirstStrong = 0x2068;
constexpr char32_t kPop = 0x2069;

// Where the field starts: after the first label end the program writes, ": " or ") ", or at
// the line's start when it has none.
std::size_t FieldStart(std::string_view line) {
    std::size_t start = std::string_view::npos;
    for (const std::string_view labelEnd : {": ", ") "}) {
        const std::size_t at = line.find(labelEnd);
        if (at != std::string_view::npos) {
            start = std::min(start, at + labelEnd.size());
        }
    }
    return start == std::string_view::npos ? 0 : start;
}

// Right-to-left letters (Hebrew, Arabic and the scripts and forms beside them) and the
// direction controls: the only characters that can order a line other than left to right.
bool OrdersOtherwise(char32_t code) {
    return (code >= 0x0590 && code <= 0x08FF) || (code >= 0xFB1D && code <= 0xFDFF) ||
           (code >= 0xFE70 && code <= 0xFEFF) || (code >= 0x10800 && code <= 0x10FFF) ||
           (code >= 0x1E800 && code <= 0x1EFFF) || code == 0x200E || code == 0x200F ||
           (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

bool NeedsIsolate(std::string_view field) {
    while (!field.empty()) {
        const text::Utf8Character character = text::DecodeUtf8(field);
        if (character.length != 0 && OrdersOtherwise(character.code)) {
            return true;
        }
        field.remove_prefix(character.length == 0 ? 1 : character.length);
    }
    return false;
}

void AppendIsolated(std::string& out, std::string_view field) {
    // A field that can only run left to right is shown as it is, so that the boxes, and what
    // assistive technology reads from them, hold no characters of the window's own.
    if (!NeedsIsolate(field)) {
        out.append(field);
        return;
    }
    out += kFirstStrongIsolate;
    int open = 0;
    while (!field.empty()) {
        const text::Utf8Character character = text::DecodeUtf8(field);
        const std::size_t length = character.length == 0 ? 1 : character.length;
        const char32_t code = character.length == 0 ? 0 : character.code;
        if (code == kLeftToRightIsolate || code == kRightToLeftIsolate || code == kFirstStrong) {
            ++open;
        }
        if (code != kPop || open-- > 0) {
            out.append(field.substr(0, length));
        } else {
            open = 0;
        }
        field.remove_prefix(length);
    }
    out += kPopDirectionalIsolate;
}

}  // namespace

std::string IsolatedFields(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size() + 16);
    while (true) {
        const std::size_t end = utf8.find('\n');
        std::string_view line = utf8.substr(0, end);
        const bool carriageReturn = line.ends_with('\r');
        if (carriageReturn) {
            line.remove_suffix(1);
        }
        if (!line.empty()) {
            const std::size_t start = FieldStart(line);
            out.append(line.substr(0, start));
            AppendIsolated(out, line.substr(start));
        }
        if (carriageReturn) {
            out += '\r';
        }
        if (end == std::string_view::npos) {
            return out;
        }
        out += '\n';
        utf8.remove_prefix(end + 1);
    }
}

}  // namespace app
