// SPDX-License-Identifier: GPL-3.0-or-later
// Pad arithmetic: pixels to units, units to axis values, and the pad's own texts.
#include <gtest/gtest.h>

#include <string>

#include "panels/xy/PadMath.h"

namespace zelk {
namespace {

// One pixel of the pad interior, with what a press and a move report for it.
struct PixelCase {
    int pixel;
    int press;  // rounded, not clamped
    int move;   // rounded and clamped
};

class PadPixel : public ::testing::TestWithParam<PixelCase> {};

// padCoordinate turns the pixel into pad units, and the rows fit pixel·128/127. Pixel 127 gives
// 128, which a press keeps and a move holds to 127. Pixel −1 gives about −1.008, which a press
// rounds to −1 and a move holds to 0.
TEST_P(PadPixel, GivesPressAndMoveValues) {
    const PixelCase c = GetParam();
    const float u = padCoordinate(c.pixel);
    EXPECT_EQ(padPressValue(u), c.press) << "pixel " << c.pixel;
    EXPECT_EQ(padMoveValue(u), c.move) << "pixel " << c.pixel;
}

INSTANTIATE_TEST_SUITE_P(Edges, PadPixel,
                         ::testing::Values(PixelCase{0, 0, 0}, PixelCase{1, 1, 1}, PixelCase{63, 63, 63},
                                           PixelCase{64, 65, 65},  // 64.504: value 64 is never reached
                                           PixelCase{100, 101, 101}, PixelCase{126, 127, 127}, PixelCase{127, 128, 127},
                                           PixelCase{128, 129, 127}, PixelCase{-1, -1, 0}, PixelCase{-2, -2, 0},
                                           PixelCase{5000, 5039, 127}, PixelCase{-5000, -5039, 0}));

// A press is clamped only to the 16-bit signed range, so a pointer far off the pad still yields a
// bounded integer, while a move stays within 0..127.
TEST(PadMath, FarPointerHeldToSixteenBits) {
    EXPECT_EQ(padPressValue(1e9f), 32767);
    EXPECT_EQ(padPressValue(-1e9f), -32768);
    EXPECT_EQ(padMoveValue(1e9f), 127);
}

// A non-negative value gets a leading space, and −0 also shows as " 0". A fraction keeps seven
// significant digits, as in " 63.49606" from pixel 63.
TEST(PadMath, SignedDecimalText) {
    const struct {
        float v;
        const char* text;
    } cases[] = {
        {padCoordinate(63), " 63.49606"},
        {padCoordinate(64), " 64.50394"},
        {padCoordinate(100), " 100.7874"},
        {padCoordinate(-2), "-2.015748"},
        {0.0f, " 0"},
        {-0.0f, " 0"},
        {65.0f, " 65"},
        {0.5f, " 0.5"},
        {127.0f, " 127"},
    };
    for (const auto& c : cases) EXPECT_EQ(signedDecimalText(c.v), c.text) << c.v;
}

// The box text picks the curve. "Linear", empty, 0, negatives and 1 all leave 65 linear at 65/127
// = 0.511811, while "0.5" bends it to 0.4258389. A minimum above the maximum makes the scale run
// downward.
TEST(PadMath, ShownScaledValueFollowsItsExponentBox) {
    const struct {
        int v;
        float min, max;
        const char* box;
        const char* text;
    } cases[] = {
        {65, 0, 1, "Linear", "0.511811"}, {101, 0, 1, "Linear", "0.7952756"}, {65, 0, 1, "0.5", "0.4258389"},
        {65, 0, 1, "", "0.511811"},       {65, 0, 1, "0", "0.511811"},        {65, 0, 1, "-3", "0.511811"},
        {0, 2, -2, "Linear", "2."},       {127, 2, -2, "Linear", "-2."},      {0, 0, 1, "0.5", "0."},
        {127, 0, 1, "0.5", "1."},         {65, 0, 1, "1", "0.511811"},  // b = 1: no curve, linear
    };
    for (const auto& c : cases) EXPECT_EQ(shownScaledText(c.v, c.min, c.max, c.box), c.text) << c.v << " box " << c.box;
    EXPECT_EQ(linearScaledText(65, 0, 1), "0.511811");
}

// Boxes at or above 1 store 0.99, and negatives or non-numbers store 0, so the stored exponent
// stays in 0..0.99.
TEST(PadMath, StoredExponentStaysWithinZeroTo099) {
    const struct {
        const char* box;
        float stored;
    } cases[] = {{"1.5", 0.99f}, {"1", 0.99f},  {"-3", 0.0f},   {"Linear", 0.0f},
                 {"", 0.0f},     {"0.5", 0.5f}, {"0.99", 0.99f}};
    for (const auto& c : cases) EXPECT_EQ(storedExponent(c.box), c.stored) << c.box;
}

}  // namespace
}  // namespace zelk
