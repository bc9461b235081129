// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <memory>

#include "ui/PanelEnv.h"
#include "ui/PanelWindow.h"

namespace zelk {
// Makes the window of panel `panelIndex` (0..8), hidden. Each panel kind plugs itself in here.
std::unique_ptr<PanelWindow> makePanel(int panelIndex, PanelEnv& env);
}  // namespace zelk
