// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pad arithmetic of the XY panel: pointer pixels to pad units, pad units to axis values,
// and the texts that the pads show. No widgets.
#include <string>
#include <string_view>

#include "model/SetupRecord.h"

namespace zelk {

inline constexpr int kPadCount = 8;
inline constexpr int kPadAxisMax = 127;
// The pad interior is 127 logical pixels square and spans 128 units each way.
inline constexpr double kPadUnitsPerPixel = 128.0 / 127.0;
inline constexpr double kPadPixelsPerUnit = 127.0 / 128.0;

// Controller index of pad k's X axis and of its Y axis.
constexpr int padX(int k) { return k; }
constexpr int padY(int k) { return k + kPadCount; }

// A pointer `pixels` right of (or below) the interior's top-left pixel, in pad units.
float padCoordinate(double pixels);

// Axis value at a press: nearest integer, halves to even, not clamped (held to int16).
int padPressValue(float coordinate);
// Axis value at a move or a release: as at a press, then held to 0..127.
int padMoveValue(float coordinate);

// Signed decimal text of a raw coordinate: at most 7 significant digits, no trailing
// zeros, a space before 0 and positive values (63.496063 -> " 63.49606").
std::string signedDecimalText(float v);

// Scaled value shown for axis value v during pointer handling: curved when the exponent
// box reads above 0, else linear; "##0.#######".
std::string shownScaledText(int v, float minVal, float maxVal, std::string_view exponentBox);
// Scaled value of a refresh (never curved); "##0.#######".
std::string linearScaledText(int v, float minVal, float maxVal);

// What an exponent box stores: its number as a single, 1 or more as 0.99, below 0 as 0.
float storedExponent(std::string_view exponentBox);

}  // namespace zelk
