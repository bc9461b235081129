#include "shell/PanelFactory.h"

#include "panels/keyboard/Keyboard.h"
#include "panels/sliders/SliderPanel.h"
#include "panels/xy/XYin7.h"
#include "shell/PlaceholderPanel.h"

namespace zelk {

std::unique_ptr<PanelWindow> makePanel(int ndx, PanelEnv& env) {
    // Panel kinds that have not landed yet get an empty tool window of the right size.
    if (ndx >= kFirst7Bit && ndx < kFirstXY) return std::make_unique<SliderPanel>(ndx, env);
    (void)env;
    if (ndx == kFirstXY || ndx == kFirstXY + 1) return std::make_unique<XYin7>(ndx, env);
    if (ndx == kKeyboardNdx) {
        auto keyboard = std::make_unique<Keyboard>(env);
        env.keys = keyboard.get();  // the other panels pass their keys to it from now on
        return keyboard;
    }
    return std::make_unique<PlaceholderPanel>(ndx);
}

}  // namespace zelk
