// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/sliders/SliderLayout.h"

#include <cmath>

namespace zelk {

namespace {
// Places one slider; false when its height is negative (the layout stops there).
bool place(SliderLayout& out, int labelY, int sliderY, int sliderHeight, int valueY, bool visible = true) {
    // Every place, including one that stops the layout, moves its number label, so the slider that
    // stops the layout still gets its label placed.
    SliderPlace spot;
    spot.moveLabel = true;
    spot.labelY = labelY;
    // A client too short for the fixed parts gives a negative height. For example, 1500 twips with
    // 1230 kept for the strip leaves 1500 - 1230 - 420 = -150 for one row. The entry then keeps
    // moveSlider false, so nothing after the label is applied.
    if (sliderHeight < 0) {
        out.places.push_back(spot);
        out.stopped = true;
        return false;
    }
    spot.moveSlider = true;
    spot.sliderY = sliderY;
    spot.sliderHeight = sliderHeight;
    spot.valueY = valueY;
    spot.visible = visible;
    out.places.push_back(spot);
    return true;
}
}  // namespace

// At the 7-bit design height of 7680 twips with 1230 kept for the strip, mid = (7680 - 1230 - 180)
// / 2 + 1230 + 90 = 4455. Both rows are then 4455 - 1230 - 420 = 2805 twips high, with value
// labels at 4215 and 7440.
SliderLayout layout7(int clientHeight, int stripRoom, bool view64) {
    SliderLayout out;
    out.centreDividerTop = stripRoom;
    out.centreDividerBottom = clientHeight;
    if (view64) {
        // The middle between the tool strip and the bottom edge, in single precision.
        const float mid =
            static_cast<float>(clientHeight - stripRoom - 180) / 2.0f + static_cast<float>(stripRoom) + 90.0f;
        // In the default rounding mode, nearbyint takes a mid that ends in .5 to the even integer.
        const int rowTop = static_cast<int>(std::nearbyint(mid));
        out.rowDividerY = rowTop;
        // All 32 sliders of a row get the same figures, so a stopped row stops at its first
        // slider.
        for (int i = 0; i < 32; ++i)
            if (!place(out, stripRoom, stripRoom + 180, rowTop - stripRoom - 420, rowTop - 240)) return out;
        for (int i = 32; i < 64; ++i)
            if (!place(out, rowTop, rowTop + 180, clientHeight - rowTop - 420, clientHeight - 240)) return out;
    } else {
        out.rowDividerY = clientHeight;
        for (int i = 0; i < 32; ++i)
            if (!place(out, stripRoom, stripRoom + 180, clientHeight - stripRoom - 420, clientHeight - 240)) return out;
        // These entries leave moveLabel false and have a hidden slider, so the second row's
        // sliders and value labels are hidden.
        for (int i = 32; i < 64; ++i) {
            SliderPlace spot;  // number labels stay where they are, under the top row's sliders
            spot.moveSlider = true;
            spot.visible = false;
            out.places.push_back(spot);
        }
    }
    return out;
}

SliderLayout layout14(int clientHeight, int stripRoom) {
    SliderLayout out;
    out.centreDividerTop = stripRoom;
    out.centreDividerBottom = clientHeight;
    // Even columns put their value label 480 twips above the bottom and odd columns 240 above it.
    // At the design height of 4710 with 1230 kept for the strip, each slider is 4710 - 1230 - 660
    // = 2820 twips high.
    for (int i = 0; i < 32; ++i)
        if (!place(out, stripRoom, stripRoom + 180, clientHeight - stripRoom - 660,
                   i % 2 == 0 ? clientHeight - 480 : clientHeight - 240))
            return out;
    return out;
}

}  // namespace zelk
