#pragma once
#include <QIcon>

namespace zelk {
// The program's icon: the installed theme icon, else the same picture painted here.
QIcon appIcon();
}  // namespace zelk
