// SPDX-License-Identifier: GPL-3.0-or-later
// A JSON document written straight into one string, laid out as two-space indented JSON with
// one member or element a line. The caller writes a well-formed sequence (a key before each
// member's value, every container closed); the writer only places commas and line breaks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace report {

class JsonText {
  public:
    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    void Key(std::string_view name);
    void String(std::string_view value);
    void Integer(std::int64_t value);
    void Boolean(bool value);
    void Null();

    // The document, ending in a newline.
    [[nodiscard]] std::string Finish();

  private:
    void StartValue();
    void Open(char bracket);
    void Close(char bracket);
    void NewLine();

    std::string m_text;
    std::vector<bool> m_containerHasItems;  // one per open container, innermost last
    bool m_afterKey = false;
};

// `value` as a JSON string with its quotes. Bytes that are not UTF-8 become U+FFFD, one for
// each longest start of a character that no continuation can complete. The characters the text
// form escapes (controls, DEL, C1, the bidirectional controls, U+2028 and U+2029) are written
// as "\u" escapes, which a parser turns back into the same characters.
void AppendJsonString(std::string& out, std::string_view value);

}  // namespace report
