// SPDX-License-Identifier: GPL-3.0-or-later
#include "shim/emulated/bus_file/json_fields.h"

#include <cctype>
#include <charconv>
#include <utility>

#include "shim/emulated/bus_file/json_document.h"
#include "shim/emulated/media/latin1.h"
#include "text/fault_quote.h"
#include "text/utf8.h"

namespace shim {
namespace {

using Json = nlohmann::json;

// The library calls integers and fractions alike "number", so 2.5 given for an integer is reported
// as "must be an integer, not number".
std::string TypeName(const Json& value) {
    return value.type_name();
}

// The length limits allow one to eight digits after the prefix, so the largest value is
// 0xFFFFFFFF, or 4,294,967,295, and the 64-bit result cannot overflow. "0x1F" gives 31.
std::optional<std::int64_t> HexString(const std::string& text) {
    // from_chars would take a minus sign after the "0x" as well.
    if (text.size() < 3 || text.size() > 10 || text[0] != '0' ||
        (text[1] != 'x' && text[1] != 'X') ||
        std::isxdigit(static_cast<unsigned char>(text[2])) == 0) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    // from_chars does not accept a "0x" prefix in base 16; it would read the 0 and stop at the x.
    const char* first = text.data() + 2;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, value, 16);
    // from_chars succeeds on a valid beginning, so the end has to be compared too: "0x1G" yields 1
    // but stops at the G.
    if (error != std::errc() || end != last) {
        return std::nullopt;
    }
    return value;
}

std::string Range(std::int64_t min, std::int64_t max) {
    return std::to_string(min) + " to " + std::to_string(max);
}

// A fault unless `value` is an integer (or "0x" string) within [min, max].
std::optional<std::int64_t> IntegerValue(const Json& value, std::int64_t min, std::int64_t max,
                                         std::string& fault) {
    std::optional<std::int64_t> number;
    // is_number_integer is also true for unsigned values, so this test must come first. The parser
    // stores non-negative integers as unsigned and negative ones as signed.
    if (value.is_number_unsigned()) {
        const auto unsignedValue = value.get<std::uint64_t>();
        // Compared as unsigned before the cast, since 18446744073709551615 would otherwise turn
        // into -1 and could pass a range that includes it. This relies on `max` not being
        // negative.
        if (unsignedValue <= static_cast<std::uint64_t>(max)) {
            number = static_cast<std::int64_t>(unsignedValue);
        } else {
            fault = std::to_string(unsignedValue) + " is outside " + Range(min, max);
            return std::nullopt;
        }
    } else if (value.is_number_integer()) {
        number = value.get<std::int64_t>();
    } else if (value.is_string()) {
        number = HexString(value.get<std::string>());
        if (!number) {
            fault = '"' + text::Quotable(value.get<std::string>()) +
                    "\" is neither an integer nor 0x and hex digits";
            return std::nullopt;
        }
    } else {
        fault = "must be an integer, not " + TypeName(value);
        return std::nullopt;
    }
    // Checks the lower bound for all three forms, and the upper one for signed numbers and hex
    // strings.
    if (*number < min || *number > max) {
        fault = std::to_string(*number) + " is outside " + Range(min, max);
        return std::nullopt;
    }
    return number;
}

}  // namespace

// Only the first call has an effect. The stored message always contains ": ", so it is never empty
// after a fault, which is what Failed() relies on.
void LoadFault::Set(const std::string& pointer, const std::string& what) {
    if (m_message.empty()) {
        m_message = (pointer.empty() ? std::string("the top level") : pointer) + ": " + what;
    }
}

// Keeps a pointer to `value` and a reference to `fault`, so both must outlive the reader. For a
// value that is no object the pointer becomes null: later reads find every key absent and return
// fallbacks, without adding faults.
ObjectReader::ObjectReader(const Json& value, std::string pointer, LoadFault& fault)
    : m_object(&value), m_pointer(std::move(pointer)), m_fault(fault) {
    if (!value.is_object()) {
        m_fault.Set(m_pointer, "must be an object, not " + TypeName(value));
        m_object = nullptr;
        return;
    }
    // Every object may carry a note for its reader.
    if (const Json* comment = Take("comment"); comment != nullptr && !comment->is_string()) {
        Fail("comment", "must be a string, not " + TypeName(*comment));
    }
}

// A key whose value is JSON null gives a non-null pointer; only a missing key, or a reader without
// an object, gives nullptr.
const Json* ObjectReader::Take(std::string_view key) {
    m_known.emplace(key);
    if (m_object == nullptr) {
        return nullptr;
    }
    const auto found = m_object->find(key);
    return found == m_object->end() ? nullptr : &*found;
}

// Does not mark the key as known, so one that is only tested here is still refused by
// RejectUnknownKeys.
bool ObjectReader::Has(std::string_view key) const {
    return m_object != nullptr && m_object->contains(key);
}

bool ObjectReader::Bool(std::string_view key, bool fallback) {
    const Json* value = Take(key);
    if (value == nullptr) {
        return fallback;
    }
    if (!value->is_boolean()) {
        Fail(key, "must be true or false, not " + TypeName(*value));
        return fallback;
    }
    return value->get<bool>();
}

// The fallback is returned unchecked, both for an absent key and after a fault. Callers that
// narrow the result, such as a cast to uint8_t, need a fallback that fits as well as a range that
// does.
std::int64_t ObjectReader::Integer(std::string_view key, std::int64_t min, std::int64_t max,
                                   std::int64_t fallback) {
    const Json* value = Take(key);
    if (value == nullptr) {
        return fallback;
    }
    std::string fault;
    const std::optional<std::int64_t> number = IntegerValue(*value, min, max, fault);
    if (!number) {
        Fail(key, fault);
        return fallback;
    }
    return *number;
}

std::optional<std::string> ObjectReader::StringOf(std::string_view key) {
    const Json* value = Take(key);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (!value->is_string()) {
        Fail(key, "must be a string, not " + TypeName(*value));
        return std::nullopt;
    }
    return value->get<std::string>();
}

// The caller counts the characters because the encoding decides: bytes for ISO-8859-1, code points
// for UTF-8. `key` serves only to place the fault.
std::optional<std::string> ObjectReader::Bounded(std::string_view key, std::string text,
                                                 std::size_t characters, std::size_t maxLength) {
    if (text.find('\0') != std::string::npos) {
        Fail(key, "contains a NUL character");
        return std::nullopt;
    }
    if (characters > maxLength) {
        Fail(key, "is longer than " + std::to_string(maxLength) + " characters");
        return std::nullopt;
    }
    return text;
}

std::optional<std::string> ObjectReader::Text(std::string_view key, std::size_t maxLength) {
    const std::optional<std::string> value = StringOf(key);
    if (!value) {
        return std::nullopt;
    }
    Latin1Text text = Utf8ToLatin1(*value);
    if (!text.ok) {
        Fail(key, text.fault);
        return std::nullopt;
    }
    // Taken before the call: arguments are evaluated in no fixed order, so a size read beside the
    // move could be that of an emptied string.
    const std::size_t characters = text.text.size();
    return Bounded(key, std::move(text.text), characters, maxLength);
}

std::optional<std::string> ObjectReader::Utf8Text(std::string_view key, std::size_t maxLength) {
    std::optional<std::string> text = StringOf(key);
    if (!text) {
        return std::nullopt;
    }
    if (!text::IsValidUtf8(*text)) {
        Fail(key, "is not valid UTF-8");
        return std::nullopt;
    }
    const std::size_t characters = Utf8Length(*text);
    return Bounded(key, std::move(*text), characters, maxLength);
}

// Goes to Take directly instead of StringOf, so that a wrong type and an empty string get the same
// message. There is no length limit.
std::optional<std::string> ObjectReader::Path(std::string_view key) {
    const Json* value = Take(key);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (!value->is_string() || value->get<std::string>().empty()) {
        Fail(key, "must be a file name");
        return std::nullopt;
    }
    const std::string path = value->get<std::string>();
    if (path.find('\0') != std::string::npos) {
        Fail(key, "contains a NUL character");
        return std::nullopt;
    }
    return path;
}

// An empty array is returned like any other, so callers must expect no elements.
const Json* ObjectReader::Array(std::string_view key) {
    const Json* value = Take(key);
    if (value == nullptr) {
        return nullptr;
    }
    if (!value->is_array()) {
        Fail(key, "must be an array, not " + TypeName(*value));
        return nullptr;
    }
    return value;
}

void ObjectReader::Fail(std::string_view key, const std::string& what) {
    m_fault.Set(PointerOf(key), what);
}

// PointerStep escapes the key: "a/b" under "/adapters/0" gives "/adapters/0/a~1b", so a slash in a
// key is not taken for a level.
std::string ObjectReader::PointerOf(std::string_view key) const {
    return m_pointer + PointerStep(std::string(key));
}

void ObjectReader::RejectUnknownKeys() {
    // The constructor has already reported that the value is no object.
    if (m_object == nullptr) {
        return;
    }
    for (const auto& [key, value] : m_object->items()) {
        if (!m_known.contains(key)) {
            m_fault.Set(PointerOf(key), "is not a known key");
            // One unknown key is enough, because LoadFault would ignore the next.
            return;
        }
    }
}

}  // namespace shim
