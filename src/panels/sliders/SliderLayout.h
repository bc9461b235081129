// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Vertical placement of a slider panel's sliders and labels, in twips, for a client height
// and the room kept for the tool strip. Horizontal places never change.
#include <vector>

namespace zelk {

inline constexpr int kToolStripRoom = 1230;  // height kept free above the sliders when the strip shows
inline constexpr int kSliderWidth = 255;

struct SliderPlace {
    bool moveLabel = false;   // number label moved to labelY
    bool moveSlider = false;  // slider and value label moved (and shown or hidden)
    bool visible = true;
    int labelY = 0;
    int sliderY = 0;
    int sliderHeight = 0;
    int valueY = 0;
};

struct SliderLayout {
    // The vertical line between the left and right halves of the sliders.
    int centreDividerTop = 0, centreDividerBottom = 0;
    int rowDividerY = -1;  // 7-bit panel only: the line between the two rows
    // Places in the order they are applied. A height that would be negative stops the
    // layout there: that slider's label is placed, nothing after it.
    std::vector<SliderPlace> places;
    bool stopped = false;
};

// 64 sliders in two rows (view64) or the first 32 in one row, below stripRoom twips kept for
// the tool strip.
SliderLayout layout7(int clientHeight, int stripRoom, bool view64);
// 32 sliders in one row, value labels on two alternating rows.
SliderLayout layout14(int clientHeight, int stripRoom);

// Left edges of slider k in its row (k = 0..31).
constexpr int sliderLeft7(int k) { return 30 + 300 * k + 120 * (k / 8); }
constexpr int sliderLeft14(int k) { return 60 + 300 * k + 120 * (k / 8); }

}  // namespace zelk
