#pragma once
#include <memory>

#include "shell/PanelEnv.h"
#include "shell/PanelWindow.h"

namespace zelk {
// Makes panel window `ndx` (0..8), hidden. Each panel kind plugs itself in here.
std::unique_ptr<PanelWindow> makePanel(int ndx, PanelEnv& env);
}  // namespace zelk
