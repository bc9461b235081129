// SPDX-License-Identifier: GPL-3.0-or-later
// Contrast arithmetic: WCAG 2 relative luminance and contrast ratio, and colours moved just far
// enough to read on their background.
#include "ui/Contrast.h"

#include <gtest/gtest.h>

namespace zelk {
namespace {

TEST(Contrast, RelativeLuminanceOfThePrimariesAndGreys) {
    EXPECT_DOUBLE_EQ(relativeLuminance(Qt::black), 0.0);
    EXPECT_DOUBLE_EQ(relativeLuminance(Qt::white), 1.0);
    // The luminance weights of full red, green and blue are 0.2126, 0.7152 and 0.0722, and they
    // add up to white's 1.
    EXPECT_NEAR(relativeLuminance(QColor(255, 0, 0)), 0.2126, 1e-9);
    EXPECT_NEAR(relativeLuminance(QColor(0, 255, 0)), 0.7152, 1e-9);
    EXPECT_NEAR(relativeLuminance(QColor(0, 0, 255)), 0.0722, 1e-9);
    // 0x80 is 128/255, which the gamma curve ((c + 0.055) / 1.055)^2.4 turns into about 0.2159; a
    // grey has that as its luminance.
    EXPECT_NEAR(relativeLuminance(QColor(0x80, 0x80, 0x80)), 0.2158605, 1e-6);
    // The low end of the curve is linear.
    EXPECT_NEAR(relativeLuminance(QColor(10, 10, 10)), 10 / 255.0 / 12.92, 1e-12);
}

TEST(Contrast, RatioRunsFromOneToTwentyOneEitherWayRound) {
    // The ratio is (lighter + 0.05) / (darker + 0.05), so black and white give 1.05 / 0.05 = 21 in
    // either order.
    EXPECT_DOUBLE_EQ(contrastRatio(Qt::black, Qt::white), 21.0);
    EXPECT_DOUBLE_EQ(contrastRatio(Qt::white, Qt::black), 21.0);
    EXPECT_DOUBLE_EQ(contrastRatio(QColor(0x33, 0x66, 0x99), QColor(0x33, 0x66, 0x99)), 1.0);
    // #767676 is the lightest grey that reads on white at 4.5:1; #777777 is just short of it.
    EXPECT_GE(contrastRatio(QColor(0x76, 0x76, 0x76), Qt::white), kTextContrast);
    EXPECT_LT(contrastRatio(QColor(0x77, 0x77, 0x77), Qt::white), kTextContrast);
    // Pure blue: 1.05 / (0.0722 + 0.05) is about 8.59.
    EXPECT_NEAR(contrastRatio(QColor(0, 0, 255), Qt::white), 8.59, 0.01);
}

TEST(Contrast, AlphaIsIgnored) {
    // A nearly transparent black counts as plain black, and readableOn hands back an opaque
    // colour.
    EXPECT_DOUBLE_EQ(contrastRatio(QColor(0, 0, 0, 10), Qt::white), 21.0);
    EXPECT_EQ(readableOn(QColor(0, 0, 0, 10), Qt::white).alpha(), 255);
}

TEST(Contrast, MixedGoesFromTheFirstColourToTheSecond) {
    EXPECT_EQ(mixed(QColor(0x80, 0, 0), Qt::white, 0.0), QColor(0x80, 0, 0));
    EXPECT_EQ(mixed(QColor(0x80, 0, 0), Qt::white, 1.0), QColor(Qt::white));
    // Each channel moves halfway: (0 + 100) / 2 = 50, (100 + 0) / 2 = 50, (200 + 0) / 2 = 100.
    EXPECT_EQ(mixed(QColor(0, 100, 200), QColor(100, 0, 0), 0.5), QColor(50, 50, 100));
    EXPECT_EQ(mixed(Qt::black, Qt::white, 2.0), QColor(Qt::white)) << "amounts beyond 1 stop at the second colour";
}

TEST(Contrast, DarkBackgroundsAreThoseWhiteReadsBetterOn) {
    EXPECT_TRUE(isDark(QColor(0x2b, 0x2b, 0x2b)));
    EXPECT_TRUE(isDark(QColor(0, 0, 0x80)));
    EXPECT_FALSE(isDark(QColor(0xef, 0xef, 0xef)));
    // Yellow is bright enough that black reads better on it, although it is a full colour.
    EXPECT_FALSE(isDark(QColor(0xff, 0xff, 0)));
    EXPECT_EQ(plainTextOn(QColor(0x35, 0x35, 0x35)), QColor(Qt::white));
    EXPECT_EQ(plainTextOn(QColor(0xef, 0xef, 0xef)), QColor(Qt::black));
}

TEST(Contrast, AColourThatReadsAlreadyStaysAsItIs) {
    // Dark red on light grey already reaches the text contrast, so it comes back unchanged.
    EXPECT_EQ(readableOn(QColor(0x80, 0, 0), QColor(0xef, 0xef, 0xef)), QColor(0x80, 0, 0));
    EXPECT_EQ(readableOn(QColor(0, 0, 255), QColor(0xef, 0xef, 0xef)), QColor(0, 0, 255));
    EXPECT_EQ(readableOn(Qt::white, QColor(0x1e, 0x1e, 0x1e)), QColor(Qt::white));
}

// On a dark background a dark colour is mixed with white: the hue stays, and one step less
// would not read.
TEST(Contrast, OnADarkBackgroundADarkColourIsLightenedJustEnough) {
    const QColor ground(0x2b, 0x2b, 0x2b);
    for (const QColor wanted : {QColor(0x80, 0, 0), QColor(0xc0, 0, 0), QColor(0, 0, 255), QColor(0, 0, 0x80)}) {
        const QColor got = readableOn(wanted, ground);
        EXPECT_GE(contrastRatio(got, ground), kTextContrast) << got.name().toStdString();
        // Mixed with white: the channels that were 0 rose together and stay alike.
        const int step = wanted.red() == 0 ? got.red() : got.green();
        EXPECT_GT(step, 0);
        EXPECT_EQ(got, mixed(wanted, Qt::white, step / 255.0)) << got.name().toStdString();
        // One step less falls short, so readableOn stops at the smallest mix that reads.
        EXPECT_LT(contrastRatio(mixed(wanted, Qt::white, (step - 1) / 255.0), ground), kTextContrast);
    }
}

TEST(Contrast, OnALightBackgroundALightColourIsDarkenedJustEnough) {
    const QColor ground(Qt::white);
    const QColor wanted(0xff, 0xc0, 0x40);
    const QColor got = readableOn(wanted, ground);
    EXPECT_GE(contrastRatio(got, ground), kTextContrast);
    // The orange keeps its channel order after darkening, so its hue survives.
    EXPECT_GT(got.red(), got.green());
    EXPECT_GT(got.green(), got.blue());
    bool stepFound = false;
    // Scans mixes towards black in steps of 1/255 for the one that gives `got`; the step before it
    // must fall short.
    for (int step = 1; step <= 255 && !stepFound; ++step) {
        if (mixed(wanted, Qt::black, step / 255.0) != got) continue;
        stepFound = true;
        EXPECT_LT(contrastRatio(mixed(wanted, Qt::black, (step - 1) / 255.0), ground), kTextContrast);
    }
    EXPECT_TRUE(stepFound) << got.name().toStdString();
}

TEST(Contrast, AContrastOutOfReachGivesWhiteOrBlack) {
    // Only black on white reaches 21:1, so when no mix gets there the plain colour that reads
    // better comes back: white on the dark grey, black on the light one.
    EXPECT_EQ(readableOn(QColor(0x80, 0, 0), QColor(0x40, 0x40, 0x40), 21.0), QColor(Qt::white));
    EXPECT_EQ(readableOn(QColor(0xff, 0xc0, 0xc0), QColor(0xc0, 0xc0, 0xc0), 21.0), QColor(Qt::black));
}

TEST(Contrast, MarksNeedLessThanText) {
    const QColor ground(0x2b, 0x2b, 0x2b);
    // Navy on dark grey is lifted only to the lower mark contrast, so it stays below the text
    // contrast.
    const QColor mark = readableOn(QColor(0, 0, 0x80), ground, kMarkContrast);
    EXPECT_GE(contrastRatio(mark, ground), kMarkContrast);
    EXPECT_LT(contrastRatio(mark, ground), kTextContrast);
}

TEST(Contrast, APartAlreadyApartFromItsGroundStays) {
    // Grey 0x60 on 0x10 is already apart enough, so both colours come back unchanged.
    const PartOnGround pair = partOnGround(QColor(0x60, 0x60, 0x60), QColor(0x10, 0x10, 0x10));
    EXPECT_EQ(pair.part, QColor(0x60, 0x60, 0x60));
    EXPECT_EQ(pair.ground, QColor(0x10, 0x10, 0x10));
}

// A dark button face over a darker trough: the thumb is lifted, the trough stays.
TEST(Contrast, ADarkPartIsLiftedAboveItsGround) {
    const QColor face(0x35, 0x35, 0x35), trough(0x1a, 0x1a, 0x1a);
    const PartOnGround pair = partOnGround(face, trough);
    EXPECT_EQ(pair.ground, trough);
    EXPECT_GE(contrastRatio(pair.part, pair.ground), kMarkContrast);
    EXPECT_GT(relativeLuminance(pair.part), relativeLuminance(face));
    EXPECT_LT(pair.part.red(), 0xff) << "lifted only as far as needed";
}

// A light button face over a mid-grey trough: white is not enough, so the trough deepens.
TEST(Contrast, WhereWhiteIsNotEnoughTheGroundIsDeepened) {
    const QColor face(0xef, 0xef, 0xef), trough(0x9f, 0x9f, 0x9f);
    // A precondition: white on this trough falls short, so only deepening the trough can reach the
    // contrast.
    ASSERT_LT(contrastRatio(Qt::white, trough), kMarkContrast);
    const PartOnGround pair = partOnGround(face, trough);
    EXPECT_EQ(pair.part, QColor(Qt::white));
    EXPECT_GE(contrastRatio(pair.part, pair.ground), kMarkContrast);
    EXPECT_LT(relativeLuminance(pair.ground), relativeLuminance(trough));
    // The trough is darkened only part of the way, not all the way to black.
    EXPECT_GT(pair.ground.red(), 0) << "deepened only as far as needed";
}

}  // namespace
}  // namespace zelk
