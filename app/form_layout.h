// SPDX-License-Identifier: GPL-3.0-or-later
// Where every control of the window sits, in twips, and what it shows at first.
#pragma once

#include <array>

namespace app {

enum class ControlKind { Label, LineEdit, MultiLineEdit, PushButton };

struct ControlFont {
    const char* family;  // nullptr: the window's default font
    double pointSize;
    bool bold;
};

struct ControlLayout {
    const char* name;
    ControlKind kind;
    const char* text;
    int left;
    int top;
    int width;
    int height;
    ControlFont font;
    bool centred;
};

inline constexpr int kTwipsPerPixel = 15;  // at 96 dots per inch
inline constexpr int kClientWidthTwips = 9744;
inline constexpr int kClientHeightTwips = 8772;

// The window's default font. Text1's 161-pixel box must show "Host Adapter: 255     Device ID:
// 255" whole, which the toolkit's default family at 8 points cuts after "Device ID"; the
// condensed family at 7 points leaves room and keeps every caption inside its box.
inline constexpr ControlFont kWindowFont{"DejaVu Sans Condensed", 7.0, false};
inline constexpr ControlFont kDefaultFont{nullptr, 0, false};
inline constexpr ControlFont kTitleFont{"MS Sans Serif", 13.2, true};
inline constexpr ControlFont kHeadingFont{"MS Sans Serif", 9.6, false};

// Creation order, which is not the focus order.
inline constexpr std::array<ControlLayout, 20> kControls = {{
    {"Label9", ControlKind::Label, "Orlenby", 120, 120, 9492, 372, kTitleFont, true},
    {"Label10", ControlKind::Label, "System Info", 240, 720, 1212, 252, kHeadingFont, false},
    {"Label2", ControlKind::Label, "Device Inquiry Info", 4680, 720, 1932, 252, kHeadingFont,
     false},
    {"Label1", ControlKind::Label, "Device Location:", 240, 1200, 1428, 228, kDefaultFont, false},
    {"Text1", ControlKind::LineEdit, "Text1", 1680, 1188, 2412, 288, kDefaultFont, false},
    {"Label3", ControlKind::Label, "O/S version:", 240, 1560, 1296, 228, kDefaultFont, false},
    {"Text3", ControlKind::LineEdit, "Text3", 1680, 1560, 2412, 288, kDefaultFont, false},
    {"Label4", ControlKind::Label, "ASPI detected?", 240, 1920, 1308, 228, kDefaultFont, false},
    {"Text4", ControlKind::LineEdit, "Text4", 1680, 1920, 2412, 288, kDefaultFont, false},
    {"Label5", ControlKind::Label, "Vendor Info:", 4680, 1200, 1092, 252, kDefaultFont, false},
    {"Text5", ControlKind::LineEdit, "Text5", 5880, 1188, 3612, 288, kDefaultFont, false},
    {"Label6", ControlKind::Label, "Product Info:", 4680, 1560, 1092, 252, kDefaultFont, false},
    {"Text6", ControlKind::LineEdit, "Text6", 5880, 1560, 3612, 288, kDefaultFont, false},
    {"Label7", ControlKind::Label, "Revision:", 4680, 1920, 1092, 252, kDefaultFont, false},
    {"Text7", ControlKind::LineEdit, "Text7", 5880, 1920, 3612, 288, kDefaultFont, false},
    {"Label8", ControlKind::Label, "Removable?", 4680, 2280, 1092, 252, kDefaultFont, false},
    {"Text8", ControlKind::LineEdit, "Text8", 5880, 2280, 3612, 288, kDefaultFont, false},
    {"Command1", ControlKind::PushButton, "Read TOC and CD-TEXT Information", 240, 2400, 3850, 252,
     kDefaultFont, false},
    {"Text2", ControlKind::MultiLineEdit, "Text2", 240, 2760, 9252, 612, kDefaultFont, false},
    {"Text9", ControlKind::MultiLineEdit, "Text9", 240, 3600, 9252, 4932, kDefaultFont, false},
}};

// What a screen reader calls each text box: its label's text, or for the two boxes without a
// label, what they show.
struct BoxName {
    const char* box;
    const char* label;  // nullptr: the box has none, and `name` stands for it
    const char* name;
};

inline constexpr std::array<BoxName, 9> kBoxNames = {{
    {"Text1", "Label1", nullptr},
    {"Text3", "Label3", nullptr},
    {"Text4", "Label4", nullptr},
    {"Text5", "Label5", nullptr},
    {"Text6", "Label6", nullptr},
    {"Text7", "Label7", nullptr},
    {"Text8", "Label8", nullptr},
    {"Text2", nullptr, "Table of contents"},
    {"Text9", nullptr, "CD-TEXT"},
}};

inline constexpr std::array<const char*, 10> kFocusOrder = {
    "Command1", "Text1", "Text3", "Text4", "Text2", "Text5", "Text6", "Text7", "Text8", "Text9"};

[[nodiscard]] constexpr int TwipsToPixels(int twips) {
    return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel;
}

}  // namespace app
