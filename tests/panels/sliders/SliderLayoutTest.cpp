// SPDX-License-Identifier: GPL-3.0-or-later
// Vertical layout figures of the slider panels, in twips.
#include <gtest/gtest.h>

#include "panels/sliders/SliderLayout.h"

namespace zelk {
namespace {

TEST(SliderLayout, SixtyFourViewAt6000) {
    // Top row: the label sits at the strip's bottom (1230), the slider 180 below it (1410), the
    // value label right after its 1965 twips (1410 + 1965 = 3375), and the divider 240 further
    // down (3615).
    const SliderLayout l = layout7(6000, 1230, true);
    EXPECT_EQ(l.rowDividerY, 3615);
    ASSERT_EQ(l.places.size(), 64u);
    EXPECT_FALSE(l.stopped);
    const SliderPlace& top = l.places[0];
    EXPECT_EQ(top.labelY, 1230);
    EXPECT_EQ(top.sliderY, 1410);
    EXPECT_EQ(top.sliderHeight, 1965);
    EXPECT_EQ(top.valueY, 3375);
    // Index 40 is in the lower row: its label starts at the divider, and its value label ends 240
    // above the 6000 bottom (5760).
    const SliderPlace& bottom = l.places[40];
    EXPECT_EQ(bottom.labelY, 3615);
    EXPECT_EQ(bottom.sliderY, 3795);
    EXPECT_EQ(bottom.sliderHeight, 1965);
    EXPECT_EQ(bottom.valueY, 5760);
}

TEST(SliderLayout, MiddleRoundsHalvesToEven) {
    // 5821 / 2 + 90 = 3000.5 and 5823 / 2 + 90 = 3001.5.
    EXPECT_EQ(layout7(6001, 0, true).rowDividerY, 3000);
    EXPECT_EQ(layout7(6003, 0, true).rowDividerY, 3002);
}

TEST(SliderLayout, ThirtyTwoViewAndNoStrip) {
    const SliderLayout l = layout7(6000, 0, false);
    EXPECT_EQ(l.rowDividerY, 6000);
    EXPECT_EQ(l.places[0].sliderY, 180);
    // With no strip and no lower row, one slider spans 6000 less 180 above and 240 below: 5580.
    EXPECT_EQ(l.places[0].sliderHeight, 5580);
    EXPECT_FALSE(l.places[32].visible);
    EXPECT_FALSE(l.places[32].moveLabel);
}

TEST(SliderLayout, FourteenBitAt4000) {
    const SliderLayout l = layout14(4000, 1230);
    ASSERT_EQ(l.places.size(), 32u);
    EXPECT_EQ(l.places[0].sliderY, 1410);
    // 1410 + 2110 = 3520 puts the first value label just below its slider; the next sits 240
    // lower, at 3760.
    EXPECT_EQ(l.places[0].sliderHeight, 2110);
    EXPECT_EQ(l.places[0].valueY, 3520);
    EXPECT_EQ(l.places[1].valueY, 3760);
}

TEST(SliderLayout, TooLowStopsAtFirstNegativeHeight) {
    // 1500 twips under a 1230 strip leave no positive slider height, so the layout stops after the
    // first place, whose label still moves.
    const SliderLayout l = layout7(1500, 1230, true);
    EXPECT_TRUE(l.stopped);
    ASSERT_EQ(l.places.size(), 1u);
    EXPECT_TRUE(l.places[0].moveLabel);
    EXPECT_FALSE(l.places[0].moveSlider);
}

}  // namespace
}  // namespace zelk
