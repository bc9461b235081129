// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/PanelFactory.h"

#include "panels/keyboard/KeyboardPanel.h"
#include "panels/sliders/SliderPanel.h"
#include "panels/xy/XyPanel.h"
#include "shell/PlaceholderPanel.h"

namespace zelk {

std::unique_ptr<PanelWindow> makePanel(int panelIndex, PanelEnv& env) {
    // Panel kinds that have not landed yet get an empty tool window of the right size.
    if (panelIndex >= kFirst7Bit && panelIndex < kFirstXY) return std::make_unique<SliderPanel>(panelIndex, env);
    (void)env;
    if (panelIndex == kFirstXY || panelIndex == kFirstXY + 1) return std::make_unique<XyPanel>(panelIndex, env);
    if (panelIndex == kKeyboardPanel) {
        auto keyboard = std::make_unique<KeyboardPanel>(env);
        env.keys = keyboard.get();  // the other panels pass their keys to it from now on
        return keyboard;
    }
    return std::make_unique<PlaceholderPanel>(panelIndex);
}

}  // namespace zelk
