// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QIcon>

namespace zelk {
// The program's icon: the installed theme icon, else the same picture painted here.
QIcon appIcon();
}  // namespace zelk
