// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Application.h"

#include <QApplication>

#include "shell/AppIcon.h"

namespace zelk {

void prepareApplication() {
    // The application name is also the window class the desktop entry names (StartupWMClass).
    QApplication::setApplicationName(QStringLiteral("ZELK"));
    QApplication::setOrganizationName(QStringLiteral("ZELK"));
    QApplication::setDesktopFileName(QStringLiteral("io.github.zelk.ZELK"));
    QApplication::setWindowIcon(appIcon());
}

std::unique_ptr<QSettings> openSettings() {
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("ZELK"),
                                       QStringLiteral("zelk"));
}

}  // namespace zelk
