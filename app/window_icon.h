// SPDX-License-Identifier: GPL-3.0-or-later
// The window's icon: the project's pictures as files of the hicolor icon theme, found from the
// program's own directory. Nothing is read until a size is asked for, and then only the file of
// that size.
#pragma once

#include <QIcon>

namespace app {

[[nodiscard]] QIcon WindowIcon();

}  // namespace app
