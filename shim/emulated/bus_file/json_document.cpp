// SPDX-License-Identifier: GPL-3.0-or-later
#include "shim/emulated/bus_file/json_document.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <vector>

#include "text/fault_quote.h"

namespace shim {
namespace {

using Json = nlohmann::json;

// Far deeper than any bus file needs, and shallow enough that nothing recursive can suffer.
constexpr std::size_t kMaxDepth = 32;

// "line 3, column 7" of the byte at `offset`.
std::string PlaceAt(std::span<const std::uint8_t> text, std::size_t offset) {
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The place of the last character that the parser read before it gave up, `end` being the count
// of characters read; whitespace it read past is not the fault.
std::string PlaceOf(std::span<const std::uint8_t> text, std::size_t end) {
    std::size_t offset = std::min(end, text.size());
    while (offset > 1 && std::isspace(text[offset - 1]) != 0) {
        --offset;
    }
    return PlaceAt(text, offset == 0 ? 0 : offset - 1);
}

// The parser's own explanation without its exception tag ("[json.exception.parse_error.101] ")
// and its own idea of the place ("parse error at line 1, column 5: "), and with the text it
// quotes at the end ("last read: '...'", "number overflow parsing '...'") cut short.
std::string ExplanationOf(std::string what) {
    if (what.starts_with("[json.exception.")) {
        const std::size_t tagEnd = what.find("] ");
        what.erase(0, tagEnd == std::string::npos ? 0 : tagEnd + 2);
    }
    if (what.starts_with("parse error")) {
        const std::size_t place = what.find(": ");
        what.erase(0, place == std::string::npos ? 0 : place + 2);
    }
    const std::size_t open = what.find('\'');
    if (open != std::string::npos && what.size() >= open + 2 && what.back() == '\'') {
        const std::string quoted = what.substr(open + 1, what.size() - open - 2);
        what = what.substr(0, open + 1) + text::Quotable(quoted) + "'";
    }
    return what;
}

// Builds the document while keeping the pointer of the value being read, so that every fault
// can say where it is.
class DocumentBuilder final : public nlohmann::json_sax<Json> {
  public:
    explicit DocumentBuilder(std::span<const std::uint8_t> text) : m_text(text) {}

    bool null() override { return Add(Json(nullptr)); }
    bool boolean(bool value) override { return Add(Json(value)); }
    bool number_integer(number_integer_t value) override { return Add(Json(value)); }
    bool number_unsigned(number_unsigned_t value) override { return Add(Json(value)); }
    bool number_float(number_float_t value, const string_t&) override { return Add(Json(value)); }
    bool string(string_t& value) override { return Add(Json(value)); }
    bool binary(binary_t&) override { return Fail(Pointer(), "binary values are not JSON"); }

    bool start_object(std::size_t) override { return Open(Json::object()); }
    bool key(string_t& key) override {
        Frame& frame = m_frames.back();
        if (!frame.keys.insert(key).second) {
            return Fail(Pointer(), "the key \"" + text::Quotable(key) + "\" is given twice");
        }
        frame.key = key;
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(Json::array()); }
    bool end_array() override { return Close(); }

    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& fault) override {
        if (m_fault.empty()) {
            m_fault = PlaceOf(m_text, position) + ": " + ExplanationOf(fault.what());
        }
        return false;
    }

    [[nodiscard]] const std::string& Fault() const { return m_fault; }
    [[nodiscard]] Json TakeDocument() { return std::move(m_root); }

  private:
    struct Frame {
        Json* value = nullptr;
        std::set<std::string> keys;
        std::string key;
    };

    std::string Pointer() const {
        std::string pointer;
        for (std::size_t i = 0; i < m_frames.size(); ++i) {
            const Frame& frame = m_frames[i];
            if (frame.value->is_array()) {
                // An enclosing array is at its last element; the innermost one at the next.
                const bool innermost = i + 1 == m_frames.size();
                const std::size_t index = frame.value->size() - (innermost ? 0 : 1);
                pointer += '/' + std::to_string(index);
            } else {
                pointer += PointerStep(frame.key);
            }
        }
        return pointer;
    }

    bool Fail(const std::string& pointer, const std::string& what) {
        m_fault = (pointer.empty() ? std::string("the top level") : pointer) + ": " + what;
        return false;
    }

    // Places a finished value where the parser is and gives back where it now lives.
    Json* Place(Json&& value) {
        if (m_frames.empty()) {
            m_root = std::move(value);
            return &m_root;
        }
        Json& parent = *m_frames.back().value;
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        Json& slot = parent[m_frames.back().key];
        slot = std::move(value);
        return &slot;
    }

    bool Add(Json&& value) {
        Place(std::move(value));
        return true;
    }

    bool Open(Json&& container) {
        if (m_frames.size() >= kMaxDepth) {
            return Fail(Pointer(), "nested deeper than " + std::to_string(kMaxDepth) + " levels");
        }
        // Only the innermost open container ever grows, so the addresses of the open ones
        // stay valid until they are closed.
        Json* placed = Place(std::move(container));
        m_frames.push_back(Frame{placed, {}, {}});
        return true;
    }

    bool Close() {
        m_frames.pop_back();
        return true;
    }

    std::span<const std::uint8_t> m_text;
    Json m_root;
    std::vector<Frame> m_frames;
    std::string m_fault;
};

}  // namespace

std::string PointerStep(const std::string& key) {
    std::string step = "/";
    for (const char c : text::Quotable(key)) {
        if (c == '~') {
            step += "~0";
        } else if (c == '/') {
            step += "~1";
        } else {
            step += c;
        }
    }
    return step;
}

std::variant<Json, std::string> ParseJsonDocument(std::span<const std::uint8_t> text) {
    // The parser would call it the end of the input, or a control character in a string.
    if (const auto nul = std::find(text.begin(), text.end(), std::uint8_t{0}); nul != text.end()) {
        return PlaceAt(text, static_cast<std::size_t>(nul - text.begin())) +
               ": a NUL byte, which no bus file holds";
    }
    DocumentBuilder builder(text);
    const bool parsed = Json::sax_parse(text.begin(), text.end(), &builder);
    if (!parsed || !builder.Fault().empty()) {
        return builder.Fault().empty() ? std::string("the text is not JSON") : builder.Fault();
    }
    return builder.TakeDocument();
}

}  // namespace shim
