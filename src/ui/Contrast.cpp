// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Contrast.h"

#include <algorithm>
#include <cmath>

namespace zelk {

namespace {

double linearChannel(int value) {
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

QColor opaque(const QColor& color) {
    const QColor rgb = color.toRgb();
    return QColor(rgb.red(), rgb.green(), rgb.blue());
}

// The least amount of `towards` mixed into `from` (in 1/255 steps) for which `good` holds;
// `good` must hold for every larger amount once it holds for one. Returns `towards` when no
// amount is enough.
template <class Good>
QColor leastMixFor(const QColor& from, const QColor& towards, Good good) {
    int lo = 0, hi = 255;
    if (!good(mixed(from, towards, 1.0))) return towards;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (good(mixed(from, towards, mid / 255.0)))
            hi = mid;
        else
            lo = mid + 1;
    }
    return mixed(from, towards, lo / 255.0);
}

}  // namespace

double relativeLuminance(const QColor& color) {
    const QColor rgb = color.toRgb();
    return 0.2126 * linearChannel(rgb.red()) + 0.7152 * linearChannel(rgb.green()) + 0.0722 * linearChannel(rgb.blue());
}

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor mixed(const QColor& a, const QColor& b, double amount) {
    const QColor from = a.toRgb(), to = b.toRgb();
    const double t = std::clamp(amount, 0.0, 1.0);
    auto channel = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()), channel(from.blue(), to.blue()));
}

bool isDark(const QColor& background) {
    return contrastRatio(background, Qt::white) > contrastRatio(background, Qt::black);
}

QColor readableOn(const QColor& wanted, const QColor& background, double minimum) {
    const QColor start = opaque(wanted);
    if (contrastRatio(start, background) >= minimum) return start;
    const double groundLuminance = relativeLuminance(background);
    // Luminance grows with every step towards white and falls with every step towards
    // black, so the first step that is light (dark) enough is the one wanted.
    if (isDark(background)) {
        const double least = minimum * (groundLuminance + 0.05) - 0.05;
        return leastMixFor(start, Qt::white, [least](const QColor& c) { return relativeLuminance(c) >= least; });
    }
    const double most = (groundLuminance + 0.05) / minimum - 0.05;
    return leastMixFor(start, Qt::black, [most](const QColor& c) { return relativeLuminance(c) <= most; });
}

QColor plainTextOn(const QColor& background) { return isDark(background) ? QColor(Qt::white) : QColor(Qt::black); }

PartOnGround partOnGround(const QColor& part, const QColor& ground, double minimum) {
    const QColor start = opaque(part), floor = opaque(ground);
    if (contrastRatio(start, floor) >= minimum) return {start, floor};
    const double least = minimum * (relativeLuminance(floor) + 0.05) - 0.05;
    const QColor lifted =
        leastMixFor(start, Qt::white, [least](const QColor& c) { return relativeLuminance(c) >= least; });
    if (relativeLuminance(lifted) >= least) return {lifted, floor};
    const double most = (relativeLuminance(lifted) + 0.05) / minimum - 0.05;
    return {lifted, leastMixFor(floor, Qt::black, [most](const QColor& c) { return relativeLuminance(c) <= most; })};
}

}  // namespace zelk
