#include "panels/sliders/SliderLayout.h"

#include <cmath>

namespace zelk {

namespace {
// Places one slider; false when its height is negative (the layout stops there).
bool place(SliderLayout& out, int labelY, int sliderY, int sliderH, int valueY, bool visible = true) {
    SliderPlace p;
    p.moveLabel = true;
    p.labelY = labelY;
    if (sliderH < 0) {
        out.places.push_back(p);
        out.stopped = true;
        return false;
    }
    p.moveSlider = true;
    p.sliderY = sliderY;
    p.sliderH = sliderH;
    p.valueY = valueY;
    p.visible = visible;
    out.places.push_back(p);
    return true;
}
}  // namespace

SliderLayout layout7(int a, int d, bool view64) {
    SliderLayout out;
    out.line1Top = d;
    out.line1Bottom = a;
    if (view64) {
        // The middle between the tool strip and the bottom edge, in single precision.
        const float mid = static_cast<float>(a - d - 180) / 2.0f + static_cast<float>(d) + 90.0f;
        const int f = static_cast<int>(std::nearbyint(mid));
        out.line2Y = f;
        for (int i = 0; i < 32; ++i)
            if (!place(out, d, d + 180, f - d - 420, f - 240)) return out;
        for (int i = 32; i < 64; ++i)
            if (!place(out, f, f + 180, a - f - 420, a - 240)) return out;
    } else {
        out.line2Y = a;
        for (int i = 0; i < 32; ++i)
            if (!place(out, d, d + 180, a - d - 420, a - 240)) return out;
        for (int i = 32; i < 64; ++i) {
            SliderPlace p;  // number labels stay where they are, under the top row's sliders
            p.moveSlider = true;
            p.visible = false;
            out.places.push_back(p);
        }
    }
    return out;
}

SliderLayout layout14(int a, int d) {
    SliderLayout out;
    out.line1Top = d;
    out.line1Bottom = a;
    for (int i = 0; i < 32; ++i)
        if (!place(out, d, d + 180, a - d - 660, i % 2 == 0 ? a - 480 : a - 240)) return out;
    return out;
}

}  // namespace zelk
