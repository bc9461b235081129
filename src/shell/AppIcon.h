// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's pictures come from its own resources (src/shell/icons/zelk.qrc), drawn from
// their SVG sources: no icon theme is looked up, so nothing is searched for at start.
#include <QIcon>

namespace zelk {

// The program's icon, the same picture the desktop is given (data/io.github.zelk.ZELK.svg).
QIcon appIcon();
// One of the button icons, ":/icons/<name>.svg": "document-open", "document-save", "midi-setup".
QIcon resourceIcon(const char* name);

}  // namespace zelk
