// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/xy/PadMath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "panels/sliders/NumberText.h"
#include "panels/sliders/ValueMap.h"

namespace zelk {

// Scales by 128/127, so pixel 127, the interior's last, maps to 128 units and pixel 63 maps to
// 63.496063.
float padCoordinate(double pixels) { return static_cast<float>(pixels * kPadUnitsPerPixel); }

int padPressValue(float coordinate) {
    // The value is rounded before it is clamped. A press left of the interior, at -5.04 units,
    // stores -5; only values past the int16 range are held.
    const long long v = roundHalfEven(static_cast<double>(coordinate));
    return static_cast<int>(
        std::clamp<long long>(v, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

// A move at 128 units rounds to 128 and is held to 127; one at -5.04 units becomes 0.
int padMoveValue(float coordinate) { return std::clamp(padPressValue(coordinate), 0, kPadAxisMax); }

std::string signedDecimalText(float v) {
    if (!std::isfinite(v)) v = 0.0f;
    // Non-finite input and either signed zero print as " 0", with the leading space that positive
    // values also get.
    if (v == 0.0f) return " 0";
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.7G", static_cast<double>(v));
    std::string s(buf);
    // Drop trailing zeros of the fraction (and a bare point), keeping any exponent part.
    const std::size_t e = s.find('E');
    std::string mant = s.substr(0, e);
    const std::string expo = e == std::string::npos ? std::string() : s.substr(e);
    // Trimming applies only to a mantissa that has a point, so "1.5E+08" keeps its exponent and
    // "120" keeps its zero.
    if (mant.find('.') != std::string::npos) {
        while (mant.back() == '0') mant.pop_back();
        if (mant.back() == '.') mant.pop_back();
    }
    s = mant + expo;
    return v > 0.0f ? " " + s : s;
}

std::string shownScaledText(int v, float minVal, float maxVal, std::string_view exponentBox) {
    const double b = readNumber(exponentBox);
    // A box reading above 0 takes the curved path, cut to seven digits; 0 or below falls back to
    // linear.
    if (b > 0.0) return fmtValue(cut7(scaleCurve(v, kInverse127, minVal, maxVal, b)));
    return fmtValue(scaleLinear(v, kInverse127, minVal, maxVal));
}

std::string linearScaledText(int v, float minVal, float maxVal) {
    return fmtValue(scaleLinear(v, kInverse127, minVal, maxVal));
}

float storedExponent(std::string_view exponentBox) {
    const float b = readSingle(exponentBox);
    if (b >= 1.0f) return 0.99f;
    if (b < 0.0f) return 0.0f;
    return b;
}

}  // namespace zelk
