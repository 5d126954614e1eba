// SPDX-License-Identifier: GPL-3.0-or-later
// A JSON text turned into a document, refusing what a plain parse would let through silently:
// a key given twice in one object (which value would count?) and nesting deep enough to matter.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

namespace shim {

// The document, or where and why it is not one ("line 3, column 7: syntax error ...",
// "/adapters/0: the key \"scsiId\" is given twice").
[[nodiscard]] std::variant<nlohmann::json, std::string> ParseJsonDocument(
    std::span<const std::uint8_t> text);

// `key` as one step of a JSON pointer; a long key is cut as faults quote it.
[[nodiscard]] std::string PointerStep(const std::string& key);

}  // namespace shim
