// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Application.h"

#include <QApplication>

#include "shell/AppIcon.h"

namespace zelk {

void prepareApplication() {
    QApplication::setApplicationName(QStringLiteral("ZELK"));
    QApplication::setDesktopFileName(QStringLiteral("io.github.zelk.ZELK"));
    QApplication::setWindowIcon(appIcon());
}

}  // namespace zelk
