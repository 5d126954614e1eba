// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/json_text.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "text/escape.h"
#include "text/utf8.h"

namespace report {
namespace {

constexpr std::string_view kReplacement = "\xef\xbf\xbd";  // U+FFFD

// How many bytes at the start of `text`, which starts no valid character, one U+FFFD stands for:
// the longest start that continuation bytes could still make a character (up to where the
// decoder finds the sequence going wrong, or the text ends), else the one byte. From two bytes
// on, whether a start can be completed no longer depends on the bytes after it: trying the
// smallest continuation byte tries them all.
std::size_t InvalidLength(std::string_view text) {
    const std::size_t faultAt = text::DecodeUtf8(text).faultAt;
    std::size_t length = faultAt > 0 ? faultAt : std::min<std::size_t>(text.size(), 3);
    for (; length > 1; --length) {
        std::array<char, 4> completed = {'\x80', '\x80', '\x80', '\x80'};
        std::copy_n(text.begin(), length, completed.begin());
        if (text::DecodeUtf8({completed.data(), completed.size()}).length > length) {
            break;
        }
    }
    return length;
}

// The short forms JSON has, else "\u" and four lower-case hex digits.
void AppendEscaped(std::string& out, std::uint32_t code) {
    switch (code) {
        case '\b':
            out += "\\b";
            return;
        case '\f':
            out += "\\f";
            return;
        case '\n':
            out += "\\n";
            return;
        case '\r':
            out += "\\r";
            return;
        case '\t':
            out += "\\t";
            return;
        default:
            break;
    }
    constexpr std::string_view kHex = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) {
        out += kHex[(code >> shift) & 0xF];
    }
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view value) {
    out += '"';
    while (!value.empty()) {
        const char first = value.front();
        if (first == '"' || first == '\\') {
            out += '\\';
            out += first;
            value.remove_prefix(1);
            continue;
        }
        const text::Utf8Character character = text::DecodeUtf8(value);
        if (character.length == 0) {
            out += kReplacement;
            value.remove_prefix(InvalidLength(value));
            continue;
        }
        const std::size_t length = character.length;
        // What the text form escapes, lest a title act as a control on a terminal or in a log.
        if (text::IsUnsafeOnOutput(character.code)) {
            AppendEscaped(out, character.code);
            value.remove_prefix(length);
            continue;
        }
        out += value.substr(0, length);
        value.remove_prefix(length);
    }
    out += '"';
}

void JsonText::BeginObject() {
    Open('{');
}

void JsonText::EndObject() {
    Close('}');
}

void JsonText::BeginArray() {
    Open('[');
}

void JsonText::EndArray() {
    Close(']');
}

void JsonText::Key(std::string_view name) {
    StartValue();
    AppendJsonString(m_text, name);
    m_text += ": ";
    m_afterKey = true;
}

void JsonText::String(std::string_view value) {
    StartValue();
    AppendJsonString(m_text, value);
}

void JsonText::Integer(std::int64_t value) {
    StartValue();
    std::array<char, 24> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    m_text.append(digits.data(), end);
}

void JsonText::Boolean(bool value) {
    StartValue();
    m_text += value ? "true" : "false";
}

void JsonText::Null() {
    StartValue();
    m_text += "null";
}

std::string JsonText::Finish() {
    m_text += '\n';
    return std::move(m_text);
}

// A member's value follows its key on the same line; anything else in a container starts a
// line of its own, after a comma unless it is the first.
void JsonText::StartValue() {
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (m_containerHasItems.empty()) {
        return;
    }
    if (m_containerHasItems.back()) {
        m_text += ',';
    }
    m_containerHasItems.back() = true;
    NewLine();
}

void JsonText::Open(char bracket) {
    StartValue();
    m_text += bracket;
    m_containerHasItems.push_back(false);
}

// An empty container closes where it opens: `[]`, `{}`.
void JsonText::Close(char bracket) {
    const bool hadItems = m_containerHasItems.back();
    m_containerHasItems.pop_back();
    if (hadItems) {
        NewLine();
    }
    m_text += bracket;
}

void JsonText::NewLine() {
    m_text += '\n';
    m_text.append(2 * m_containerHasItems.size(), ' ');
}

}  // namespace report
