// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two palettes ZELK's colours are checked in, and a preview aid: ZELK_PALETTE=dark (or
// light) starts the program in that palette whatever the desktop's theme, to see how the
// windows look there and to make the screenshots.
#include <QPalette>

namespace zelk {

// The application style's own palette (light with Qt's default style).
QPalette lightPalette();
// A dark palette: grey windows and buttons, near-black text fields, white text.
QPalette darkPalette();

// Sets the application palette that ZELK_PALETTE names, "dark" or "light"; without it (or
// with any other value) the theme's palette stays. Call once, before any window is made.
void applyPreviewPalette();

}  // namespace zelk
