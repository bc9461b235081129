// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/sliders/ValueMap.h"

#include <cfloat>
#include <cmath>

#include "midi/MidiPort.h"

namespace zelk {

namespace {
// Round to single precision without ever producing inf or nan.
float toSingle(double x) {
    if (std::isnan(x)) return 0.0f;
    if (x > FLT_MAX) return FLT_MAX;
    if (x < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(x);
}
}  // namespace

ShortMsg controlChange(int chan, int cc, int value) { return {kControlChange + chan, cc, value}; }

double scaleLinear(int v, double fullScale, float min, float max) {
    const double t = static_cast<double>(v) * fullScale;
    return (static_cast<double>(max) - static_cast<double>(min)) * t + static_cast<double>(min);
}

float scaleCurve(int v, double fullScale, float min, float max, double b) {
    const double t = static_cast<double>(v) * fullScale;
    const float bSingle = toSingle(b);
    double y;
    if (!(b > 0.0) || bSingle == 1.0f) {
        y = t;  // the limit of the curve at b = 1: the straight line
    } else if (std::isfinite(1.0f / bSingle) && bSingle > 0.0f) {
        const double bWidened = bSingle;
        const double power = std::pow(1.0 / bWidened, t);
        y = toSingle((power * bWidened - bWidened) / (1.0 - bWidened));
    } else {
        // 1/b overflows single precision; this form needs no reciprocal.
        y = toSingle((std::pow(b, 1.0 - t) - b) / (1.0 - b));
    }
    return toSingle((static_cast<double>(max) - static_cast<double>(min)) * y + static_cast<double>(min));
}

MsbLsb split14(int v) {
    const int msb = static_cast<int>(static_cast<float>(v) / 128.0f);
    return {msb, v & 127};
}

}  // namespace zelk
