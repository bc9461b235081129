// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/sliders/NumberText.h"

#include <cfloat>
#include <charconv>
#include <cmath>

namespace zelk {

namespace {

// Converts numbers to and from the text shown in number boxes, keeping that text finite. Every
// formatter goes through fixed(), which maps NaN to 0 and infinities to ±DBL_MAX before
// std::to_chars, so the output is always plain digits. readNumber reads typed text loosely: it
// skips blanks, takes a sign, digits with one point and an optional exponent, and answers 0 for
// text with no digits. Values beyond a double become ±DBL_MAX or 0 rather than failing. cut7 and
// readSingle narrow values to what a float holds.
double finiteOrClamped(double v) {
    if (std::isnan(v)) return 0.0;
    if (v == HUGE_VAL) return DBL_MAX;
    if (v == -HUGE_VAL) return -DBL_MAX;
    return v;
}

std::string fixed(double v, int decimals) {
    v = finiteOrClamped(v);
    char buf[400];
    // The buffer fits the widest case: DBL_MAX printed as fixed has 309 integer digits, plus sign,
    // point and decimals.
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    return std::string(buf, res.ptr);
}

bool isSkipped(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Six decimals in scientific form keep 7 significant digits, so 0.1f (0.100000001490…) comes back
// as the double 0.1.
double cut7(float x) {
    const double d = finiteOrClamped(static_cast<double>(x));
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific, 6);
    double out = 0.0;
    std::from_chars(buf, res.ptr, out);
    return out;
}

std::string fmtValue(double v) {
    // For example, 2.5 becomes "2.5000000", then "2.5", and 3 becomes "3.".
    std::string s = fixed(v, 7);
    while (s.back() == '0') s.pop_back();  // the point itself always stays
    // A tiny negative such as -0.00000001 prints as "-0.0000000" and strips to "-0.", which is
    // shown as "0.".
    if (s == "-0.") s = "0.";
    return s;
}

std::string fmtValueSp(double v) { return fmtValue(v) + ' '; }

std::string fmtWhole(double v) {
    // std::round goes half away from zero, and -0.4 would print "-0".
    std::string s = fixed(std::round(finiteOrClamped(v)), 0);
    if (s == "-0") s = "0";
    return s;
}

std::string fmtWholeSp(double v) { return fmtWhole(v) + "  "; }

// A leading space gives non-negatives the width of a minus sign: 5 gives " 5" and -5 gives "-5".
std::string signedText(long long v) { return (v >= 0 ? " " : "") + std::to_string(v); }

std::string plainText(long long v) { return std::to_string(v); }

double readNumber(std::string_view text) {
    // Gather the number's characters, dropping the blanks it may hold.
    std::string mantissa, exponent;
    std::size_t i = 0;
    // Skips blanks but does not consume the character; each loop advances i only after accepting
    // it.
    auto next = [&]() -> char {
        while (i < text.size() && isSkipped(text[i])) ++i;
        return i < text.size() ? text[i] : '\0';
    };
    char c = next();
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        ++i;
        c = next();
    }
    bool mantissaDigits = false, seenPoint = false;
    for (;; c = next()) {
        if (isDigit(c)) {
            mantissa += c;
            mantissaDigits = true;
        } else if (c == '.' && !seenPoint) {
            mantissa += c;
            seenPoint = true;
        } else {
            break;
        }
        ++i;
    }
    // "", "." and "abc" all read as 0. Characters after the number are ignored, so "12abc" reads
    // 12.
    if (!mantissaDigits) return 0.0;
    if (c == 'e' || c == 'E') {
        // An 'e' with no digits after it is not an exponent: "1.5e" reads 1.5.
        const std::size_t beforeExponent = i;
        ++i;
        c = next();
        std::string exponentText;
        if (c == '+' || c == '-') {
            if (c == '-') exponentText += c;
            ++i;
            c = next();
        }
        bool exponentDigits = false;
        for (; isDigit(c); c = next()) {
            exponentText += c;
            exponentDigits = true;
            ++i;
        }
        if (exponentDigits)
            exponent = exponentText;
        else
            i = beforeExponent;
    }
    double value = 0.0;
    const std::string full = exponent.empty() ? mantissa : mantissa + "e" + exponent;
    auto res = std::from_chars(full.data(), full.data() + full.size(), value);
    if (res.ec == std::errc::result_out_of_range) {
        // Beyond a double: the decimal magnitude tells overflow from underflow.
        const std::size_t dot = mantissa.find('.');
        const std::string integerPart = mantissa.substr(0, dot);
        const std::size_t firstIntegerDigit = integerPart.find_first_not_of('0');
        long long magnitude;
        if (firstIntegerDigit != std::string::npos) {
            magnitude = static_cast<long long>(integerPart.size() - firstIntegerDigit) - 1;
        } else {
            const std::string fraction = dot == std::string::npos ? std::string() : mantissa.substr(dot + 1);
            const std::size_t firstFractionDigit = fraction.find_first_not_of('0');
            if (firstFractionDigit == std::string::npos) return 0.0;
            magnitude = -static_cast<long long>(firstFractionDigit) - 1;
        }
        long long exponentValue = 0;
        // Longer exponents are capped at ±2^50 so the sum with the magnitude cannot overflow.
        if (exponent.size() > 15)
            exponentValue = exponent[0] == '-' ? -(1LL << 50) : (1LL << 50);
        else
            std::from_chars(exponent.data(), exponent.data() + exponent.size(), exponentValue);
        value = magnitude + exponentValue > 0 ? DBL_MAX : 0.0;
    }
    return negative ? -value : value;
}

long long roundHalfEven(double x) {
    if (std::isnan(x)) return 0;
    constexpr double kLargestExact = 9007199254740992.0;  // 2^53
    if (x > kLargestExact) x = kLargestExact;
    if (x < -kLargestExact) x = -kLargestExact;
    // Under the default rounding mode, halves go to even: 2.5 gives 2 and 3.5 gives 4. Clamping to
    // ±2^53 keeps the cast in range.
    return static_cast<long long>(std::nearbyint(x));
}

float readSingle(std::string_view text) {
    const double d = readNumber(text);
    // The clamps stop large doubles from becoming infinity as floats: "1e39" gives FLT_MAX.
    if (d > FLT_MAX) return FLT_MAX;
    if (d < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(d);
}

}  // namespace zelk
