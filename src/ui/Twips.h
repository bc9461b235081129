// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Places and sizes are kept in twips; 15 twips make one logical pixel.
#include <QRect>
#include <QSize>

namespace zelk {
inline constexpr int kTwipsPerPixel = 15;
constexpr int twipsToPx(int twips) { return twips / kTwipsPerPixel; }
constexpr int pxToTwips(int px) { return px * kTwipsPerPixel; }
inline QRect twipRect(int left, int top, int width, int height) {
    return QRect(twipsToPx(left), twipsToPx(top), twipsToPx(width), twipsToPx(height));
}
}  // namespace zelk
