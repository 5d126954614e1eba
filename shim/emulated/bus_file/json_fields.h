// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the objects of a JSON document into plain structs: every value is checked for type
// and range, every key must be one the reader asked for, and the first fault is kept with its
// JSON pointer.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace shim {

// The first fault met while reading a document; what follows it is only a consequence.
class LoadFault {
  public:
    void Set(const std::string& pointer, const std::string& what);
    [[nodiscard]] bool Failed() const { return !m_message.empty(); }
    // "<pointer>: <what>".
    [[nodiscard]] const std::string& Message() const { return m_message; }

  private:
    std::string m_message;
};

class ObjectReader {
  public:
    // A fault unless `value` is an object.
    ObjectReader(const nlohmann::json& value, std::string pointer, LoadFault& fault);

    // The value of `key`, or null when it is not there; either way the key counts as known.
    [[nodiscard]] const nlohmann::json* Take(std::string_view key);
    [[nodiscard]] bool Has(std::string_view key) const;

    [[nodiscard]] bool Bool(std::string_view key, bool fallback);
    // A JSON integer, or a string "0x" followed by hexadecimal digits, within [min, max].
    [[nodiscard]] std::int64_t Integer(std::string_view key, std::int64_t min, std::int64_t max,
                                       std::int64_t fallback);
    // A string as ISO-8859-1 bytes, at most maxLength of them and without NUL characters.
    [[nodiscard]] std::optional<std::string> Text(std::string_view key, std::size_t maxLength);
    // A string as it stands, in UTF-8, at most maxLength characters and without NUL characters:
    // a text whose character code is chosen later.
    [[nodiscard]] std::optional<std::string> Utf8Text(std::string_view key, std::size_t maxLength);
    // A non-empty string taken as it stands (a file name).
    [[nodiscard]] std::optional<std::string> Path(std::string_view key);
    // The value when it is an array, else null (and a fault if it is there but not an array).
    [[nodiscard]] const nlohmann::json* Array(std::string_view key);

    void Fail(std::string_view key, const std::string& what);
    [[nodiscard]] std::string PointerOf(std::string_view key) const;
    [[nodiscard]] const std::string& Pointer() const { return m_pointer; }
    [[nodiscard]] LoadFault& Fault() { return m_fault; }

    // Call after the last Take: any key not asked for is a fault (a typo must not pass as a
    // default).
    void RejectUnknownKeys();

  private:
    // The string of `key`, or nothing (absent, or a fault when it is no string).
    [[nodiscard]] std::optional<std::string> StringOf(std::string_view key);
    // `text` unless it holds a NUL or more than maxLength characters (a fault).
    [[nodiscard]] std::optional<std::string> Bounded(std::string_view key, std::string text,
                                                     std::size_t characters, std::size_t maxLength);

    const nlohmann::json* m_object;
    std::string m_pointer;
    LoadFault& m_fault;
    std::set<std::string, std::less<>> m_known;
};

}  // namespace shim
