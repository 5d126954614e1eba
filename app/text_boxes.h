// SPDX-License-Identifier: GPL-3.0-or-later
// The nine text boxes as the read sequence sees them. Texts are UTF-8; a box shows and keeps its
// text only up to the first NUL.
#pragma once

#include <string>
#include <string_view>

namespace app {

enum class Box { Text1 = 1, Text2, Text3, Text4, Text5, Text6, Text7, Text8, Text9 };

inline constexpr int kBoxCount = 9;

class TextBoxes {
  public:
    virtual ~TextBoxes() = default;
    virtual void SetText(Box box, std::string_view utf8) = 0;
    [[nodiscard]] virtual std::string GetText(Box box) const = 0;
};

// What a box keeps of a text: everything before the first NUL.
[[nodiscard]] inline std::string_view UpToFirstNul(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

}  // namespace app
