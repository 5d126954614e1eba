// SPDX-License-Identifier: GPL-3.0-or-later
// How the window shows a box's text: each line is a label the program wrote followed by one
// field from the drive or disc ("Artist name: ", "3) ", or no label at all). The field is put
// in a first-strong isolate (U+2068 ... U+2069), so that the direction controls and the
// right-to-left letters it holds order only the field itself, never the label or another line.
// A field with neither is shown as it is. What the boxes hold for the sequence, and what the
// runner prints, stays as the sequence wrote it.
#pragma once

#include <string>
#include <string_view>

namespace app {

// `utf8` with the field of each line isolated. A pop of an isolate that the field did not
// open would close the window's isolate early, so it is left out.
[[nodiscard]] std::string IsolatedFields(std::string_view utf8);

}  // namespace app
