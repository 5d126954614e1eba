// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <string>

#include "app/text_boxes.h"

namespace testing_support {

// Nine boxes that start with their own names, and a log of every write.
class FakeBoxes final : public app::TextBoxes {
  public:
    FakeBoxes() {
        for (int i = 0; i < app::kBoxCount; ++i) {
            texts[static_cast<std::size_t>(i)] = "Text" + std::to_string(i + 1);
        }
    }
    void SetText(app::Box box, std::string_view utf8) override {
        Text(box) = std::string(app::UpToFirstNul(utf8));
        writes.push_back(static_cast<int>(box));
    }
    [[nodiscard]] std::string GetText(app::Box box) const override {
        return texts[static_cast<std::size_t>(box) - 1];
    }
    std::string& Text(app::Box box) { return texts[static_cast<std::size_t>(box) - 1]; }

    std::array<std::string, app::kBoxCount> texts;
    std::vector<int> writes;
};

}  // namespace testing_support
