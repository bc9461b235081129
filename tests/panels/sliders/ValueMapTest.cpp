// SPDX-License-Identifier: GPL-3.0-or-later
// The worked values of the controller arithmetic and the number texts, as one table.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "panels/sliders/NumberText.h"
#include "panels/sliders/ValueMap.h"

namespace zelk {
namespace {

// Maps step v onto lo..hi with factor F and returns its text. With kInverse127 the rows fit lo +
// v·(hi − lo)/127: for example, 100 on 20..20000 gives 20 + 100·19980/127 = 15752.2834646.
std::string lin(int v, double F, float lo, float hi) { return fmtValue(scaleLinear(v, F, lo, hi)); }
std::string curved(int v, float lo, float hi, double b) {
    return fmtValue(cut7(scaleCurve(v, kInverse127, lo, hi, b)));
}
// Joins the two 7-bit halves as "msb,lsb". The rows fit msb = v / 128 and lsb = v % 128: 8191
// gives 63,127 and 8192 gives 64,0.
std::string split(int v) {
    const auto s = split14(v);
    return std::to_string(s.msb) + "," + std::to_string(s.lsb);
}

// One worked value. got runs only inside the test, so each row builds its own inputs. want is
// compared as exact text, which pins the number format and not just a nearby double.
struct Case {
    const char* what;
    std::function<std::string()> got;
    std::string want;
};

// The rows run through linear 7-bit, 14-bit (8192/16383 = 0.5000305), curved, split14, the number
// texts and the outgoing messages. A reversed range such as 1..0 runs downward. In the texts, a
// whole number ends in a period ("20000."), NaN and −1e-9 both print "0.", and infinity prints as
// digits only.
const Case kCases[] = {
    // Linear, 7-bit.
    {"lin 0..1 @0", [] { return lin(0, kInverse127, 0, 1); }, "0."},
    {"lin 0..1 @1", [] { return lin(1, kInverse127, 0, 1); }, "0.007874"},
    {"lin 0..1 @64", [] { return lin(64, kInverse127, 0, 1); }, "0.503937"},
    {"lin 0..1 @127", [] { return lin(127, kInverse127, 0, 1); }, "1."},
    {"lin 20..20000 @0", [] { return lin(0, kInverse127, 20, 20000); }, "20."},
    {"lin 20..20000 @127", [] { return lin(127, kInverse127, 20, 20000); }, "20000."},
    {"lin 20..20000 @100", [] { return lin(100, kInverse127, 20, 20000); }, "15752.2834646"},
    {"lin reversed @127", [] { return lin(127, kInverse127, 1, 0); }, "0."},
    {"lin reversed @0", [] { return lin(0, kInverse127, 1, 0); }, "1."},
    {"lin -1..1 @127", [] { return lin(127, kInverse127, -1, 1); }, "1."},
    // 14-bit.
    {"lin14 @8192", [] { return lin(8192, kInverse16383, 0, 1); }, "0.5000305"},
    {"lin14 @16383", [] { return lin(16383, kInverse16383, 0, 1); }, "1."},
    // Curved.
    {"b .01 @0", [] { return curved(0, 0, 1, 0.01); }, "0."},
    {"b .01 @1", [] { return curved(1, 0, 1, 0.01); }, "0.000373"},
    {"b .01 @64", [] { return curved(64, 0, 1, 0.01); }, "0.0927572"},
    {"b .01 @100", [] { return curved(100, 0, 1, 0.01); }, "0.3693607"},
    {"b .01 @127", [] { return curved(127, 0, 1, 0.01); }, "1."},
    {"b .5 @64", [] { return curved(64, 0, 1, 0.5); }, "0.4180781"},
    {"b .01 20..20000 @64 cut to 7 digits", [] { return curved(64, 20, 20000, 0.01); }, "1873.288"},
    {"b 1 is linear", [] { return curved(64, 0, 1, 1.0); }, "0.503937"},
    {"b 2 bends the other way", [] { return curved(127, 0, 1, 2.0); }, "1."},
    {"tiny b stays finite @0", [] { return curved(0, 0, 1, 1e-40); }, "0."},
    {"tiny b stays finite @127", [] { return curved(127, 0, 1, 1e-40); }, "1."},
    {"b below single range @127", [] { return curved(127, 0, 1, 1e-60); }, "1."},
    {"b below single range @64", [] { return curved(64, 0, 1, 1e-60); }, "0."},
    {"huge b @127", [] { return curved(127, 0, 1, 1e300); }, "1."},
    // The largest single to 7 digits, 3.402823e38, is written out whole as the double nearest to it.
    {"range beyond single", [] { return curved(127, -FLT_MAX, FLT_MAX, 0.5); },
     "340282299999999994960115009090224128000."},
    // split14.
    {"split 0", [] { return split(0); }, "0,0"},
    {"split 127", [] { return split(127); }, "0,127"},
    {"split 128", [] { return split(128); }, "1,0"},
    {"split 8191", [] { return split(8191); }, "63,127"},
    {"split 8192", [] { return split(8192); }, "64,0"},
    {"split 16383", [] { return split(16383); }, "127,127"},
    // Number texts.
    {"##0.# 0", [] { return fmtValue(0); }, "0."},
    {"##0.# 1", [] { return fmtValue(1); }, "1."},
    {"##0.# 127", [] { return fmtValue(127); }, "127."},
    {"##0.# 0.5", [] { return fmtValue(0.5); }, "0.5"},
    {"##0.# 0.50393700787", [] { return fmtValue(0.50393700787); }, "0.503937"},
    {"##0.# 20000", [] { return fmtValue(20000); }, "20000."},
    {"##0.# -2.25", [] { return fmtValue(-2.25); }, "-2.25"},
    {"##0.# tiny negative", [] { return fmtValue(-1e-9); }, "0."},
    {"##0.# 7 decimals of a single", [] { return fmtValue(cut7(0.123456789f)); }, "0.1234568"},
    {"##0.# nan", [] { return fmtValue(std::numeric_limits<double>::quiet_NaN()); }, "0."},
    {"##0.# inf has no letters",
     [] { return fmtValue(HUGE_VAL).find_first_not_of("0123456789.") == std::string::npos ? "ok" : "bad"; }, "ok"},
    {"##0 7", [] { return fmtWhole(7); }, "7"},
    {"##0 120", [] { return fmtWhole(120); }, "120"},
    {"##0   7", [] { return fmtWholeSp(7); }, "7  "},
    {"##0.# sp 0.5", [] { return fmtValueSp(0.5); }, "0.5 "},
    {"signed 5", [] { return signedText(5); }, " 5"},
    {"signed 0", [] { return signedText(0); }, " 0"},
    {"signed -3", [] { return signedText(-3); }, "-3"},
    {"signed 16383", [] { return signedText(16383); }, " 16383"},
    {"plain 5", [] { return plainText(5); }, "5"},
    // Controller number and message.
    {"cc 7 + offset 10",
     [] {
         // r starts from PanelRecord's own defaults. ccNumber adds cc_offset to the pad's
         // controller, 7 + 10 = 17, and signedText puts a space before a non-negative number.
         PanelRecord r;
         r.ctlr[3] = 7;
         r.cc_offset = 10;
         return signedText(ccNumber(r, 3));
     },
     " 17"},
    {"CC chan 3 cc 5 at top",
     [] {
         // Channel index 2 gives status 0xB0 + 2 = 178; both data bytes pass through unchanged.
         const ShortMsg m = controlChange(2, 5, 127);
         return std::to_string(m.status) + " " + std::to_string(m.data1) + " " + std::to_string(m.data2);
     },
     "178 5 127"},
};

// Every row of kCases becomes its own test instance, and the row's what text is printed when it
// fails.
class ValueMapWorked : public ::testing::TestWithParam<Case> {};

// The comparison is on text, so a change in rounding or in the trailing period fails here even
// when the double is nearly the same.
TEST_P(ValueMapWorked, Matches) {
    const Case& c = GetParam();
    EXPECT_EQ(c.got(), c.want) << c.what;
}

INSTANTIATE_TEST_SUITE_P(All, ValueMapWorked, ::testing::ValuesIn(kCases));

// One input text for readNumber and the double it must give exactly.
struct ReadCase {
    const char* text;
    double value;
};

// readNumber reads the leading number and skips blanks both before and inside it: "1 2" reads 12
// and "2 e 1" reads 20. It stops at a comma and gives 0 when there is no number or the sign is
// doubled. Overflow is held to ±DBL_MAX and underflow becomes 0.
const ReadCase kReads[] = {
    {"", 0},         {"Linear", 0}, {"12abc", 12},      {"1 2", 12},          {" \t\n-3.5", -3.5}, {"0.01", 0.01},
    {"1.5e2x", 150}, {"1e", 1},     {".5", 0.5},        {"-.25", -0.25},      {"+7", 7},           {"1,5", 1},
    {"2 e 1", 20},   {"--1", 0},    {"1e999", DBL_MAX}, {"-1e999", -DBL_MAX}, {"1e-999", 0},       {"0.0000e99999", 0},
};

TEST(ReadNumber, LeadingNumberOrZero) {
    for (const ReadCase& c : kReads) EXPECT_EQ(readNumber(c.text), c.value) << '"' << c.text << '"';
}

// Halves go to the even neighbour: 64.5 gives 64, 65.5 gives 66 and −1.5 gives −2. 1e300 is held
// to 2^53, and NaN gives 0.
TEST(ReadNumber, RoundsHalfToEven) {
    const std::pair<double, long long> table[] = {{64.5, 64}, {65.5, 66},  {-0.5, 0},
                                                  {-1.5, -2}, {2.4999, 2}, {1e300, 9007199254740992LL}};
    for (auto [x, want] : table) EXPECT_EQ(roundHalfEven(x), want) << x;
    EXPECT_EQ(roundHalfEven(std::numeric_limits<double>::quiet_NaN()), 0);
}

// A text past the single range is held to ±FLT_MAX and does not become infinite.
TEST(ReadNumber, SingleStaysFinite) {
    EXPECT_EQ(readSingle("1e300"), FLT_MAX);
    EXPECT_EQ(readSingle("-1e300"), -FLT_MAX);
    EXPECT_EQ(readSingle("0.25"), 0.25f);
}

}  // namespace
}  // namespace zelk
