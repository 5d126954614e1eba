// SPDX-License-Identifier: GPL-3.0-or-later
#include "shim/emulated/media/cd_text_sheet.h"

namespace shim {

// Fills and queries the text lists of each kind: Set sizes a list from trackCount, and HasText
// ignores the blank strings this leaves.
bool CdTextSheet::HasText() const {
    for (const auto& [kind, strings] : texts) {
        for (const std::string& text : strings) {
            if (!text.empty()) {
                return true;
            }
        }
    }
    return false;
}

void CdTextSheet::Set(CdTextKind kind, std::size_t index, std::string text) {
    std::vector<std::string>& strings = texts[kind];
    if (strings.size() < std::size_t{trackCount} + 1) {
        strings.resize(std::size_t{trackCount} + 1);
    }
    // An index past the list is dropped silently, so trackCount must be set first.
    if (index < strings.size()) {
        strings[index] = std::move(text);
    }
}

}  // namespace shim
