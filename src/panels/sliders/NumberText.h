// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the panels write numbers and read them from text boxes. The decimal point is always
// "." whatever the locale. No rule ever writes "nan" or "inf": a value that is not a number
// is written as 0 and an infinite one as the largest finite double of its sign.
#include <cstdint>
#include <string>
#include <string_view>

namespace zelk {

// A single-precision value as the 7-significant-digit decimal it stands for
// (1873.2882f -> 1873.288), so that no digits of its binary form show up in the texts.
double cut7(float x);

// "##0.#######": rounded to 7 decimals, at least one integer digit, the point always,
// trailing zeros dropped (0 -> "0.", 0.5 -> "0.5", -2.25 -> "-2.25").
std::string fmtValue(double v);
// "##0.####### ": the same followed by one space.
std::string fmtValueSp(double v);
// "##0": rounded to a whole number (halves away from zero).
std::string fmtWhole(double v);
// "##0  ": the same followed by two spaces.
std::string fmtWholeSp(double v);
// Signed-number text: a space before values of 0 and above, "-" before negative ones.
std::string signedText(long long v);
// Plain number text: just the digits (and "-").
std::string plainText(long long v);

// The leading number of a box's text: blanks, tabs and line feeds are skipped anywhere
// before the number ends ("1 2" -> 12); sign, "." and an exponent allowed; the first other
// character ends it; no number gives 0. Always finite (overflow gives +-DBL_MAX).
double readNumber(std::string_view text);

// Nearest integer, halves to the even neighbour (64.5 -> 64, 65.5 -> 66); not a number
// gives 0, and the result is held within +-2^53.
long long roundHalfEven(double x);

// readNumber then single precision, as a box that stores a single does; within +-FLT_MAX.
float readSingle(std::string_view text);

}  // namespace zelk
