// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Controller value arithmetic shared by every panel: the Control Change message of a
// controller, the scaled value shown and exported, and the 14-bit split. No state, no I/O.
#include <cstdint>

#include "model/SetupRecord.h"

namespace zelk {

// Full-scale factors: a position is always multiplied by one of them, never divided.
inline constexpr double kInverse127 = 1.0 / 127.0;
inline constexpr double kInverse16383 = 1.0 / 16383.0;

inline constexpr int kAutoNote = 60;          // note of the auto note around a Change
inline constexpr int kAutoNoteVelocity = 64;  // its note-on velocity (the note-off has 0)

// One short message as its three bytes (status first).
struct ShortMsg {
    int status = 0;
    int data1 = 0;
    int data2 = 0;
    bool operator==(const ShortMsg&) const = default;
};

// Controller number of entry i: ctlr(i) + cc_offset. Not wrapped to a byte: a sum above 127
// is shown as it is and dropped by the port when sent.
inline int ccNumber(const PanelRecord& rec, int i) {
    return int(rec.ctlr[static_cast<std::size_t>(i)]) + int(rec.cc_offset);
}

// Control Change on channel `chan` (0..15): (B0 + chan, cc, value).
ShortMsg controlChange(int chan, int cc, int value);

// (max - min) * v * fullScale + min, all in double; min and max are widened exactly.
double scaleLinear(int v, double fullScale, float min, float max);

// The curved value for exponent b (b > 0): y = ((1/b)^t * b - b) / (1 - b), t = v * fullScale, then
// (max - min) * y + min, each rounded to single precision. Never fails and is always finite:
// b = 1 (and b <= 0 or not a number) gives the linear value; a positive b too small for 1/b
// in single precision uses the equivalent form (b^(1-t) - b) / (1 - b) in double.
float scaleCurve(int v, double fullScale, float min, float max, double b);

// 14-bit position 0..16383 split into its most and least significant seven bits.
struct MsbLsb {
    int msb = 0;
    int lsb = 0;
    bool operator==(const MsbLsb&) const = default;
};
MsbLsb split14(int v);

}  // namespace zelk
