// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Colour arithmetic for text and marks that must read in a light and in a dark theme: the
// relative luminance and contrast ratio of WCAG 2, and colours moved just far enough towards
// white or black to reach a wanted contrast. No widgets; alpha is ignored throughout.
#include <QColor>

namespace zelk {

// Text needs 4.5:1 against what it is drawn on; a mark that is no text (a cross-hair, a
// slider thumb against its trough) needs 3:1.
inline constexpr double kTextContrast = 4.5;
inline constexpr double kMarkContrast = 3.0;

// 0 for black .. 1 for white, from the sRGB channels.
double relativeLuminance(const QColor& color);
// (lighter + 0.05) / (darker + 0.05): 1 for equal luminance .. 21 for black on white.
double contrastRatio(const QColor& a, const QColor& b);

// `a` with `amount` (0..1) of `b` mixed in, channel by channel, rounded.
QColor mixed(const QColor& a, const QColor& b, double amount);

// True when white contrasts more with `background` than black does.
bool isDark(const QColor& background);

// `wanted` when it contrasts at least `minimum` with `background`; otherwise `wanted` mixed
// with white (on a dark background) or black (on a light one), just as much as it takes. A
// contrast out of reach gives white or black.
QColor readableOn(const QColor& wanted, const QColor& background, double minimum = kTextContrast);

// Black or white, whichever contrasts more with `background`.
QColor plainTextOn(const QColor& background);

// A raised part (a slider thumb) and the ground it moves on (the trough), at least `minimum`
// apart: the part is lifted towards white first, and where white is not enough the ground is
// deepened towards black.
struct PartOnGround {
    QColor part;
    QColor ground;
};
PartOnGround partOnGround(const QColor& part, const QColor& ground, double minimum = kMarkContrast);

}  // namespace zelk
