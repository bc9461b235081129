// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the running program says about itself once its QApplication exists: its names for the
// desktop, and its icon, which every window without one of its own shows.
#include <QSettings>
#include <memory>

namespace zelk {

void prepareApplication();
// The program's settings (the recent setups): ~/.config/ZELK/zelk.conf.
std::unique_ptr<QSettings> openSettings();

}  // namespace zelk
