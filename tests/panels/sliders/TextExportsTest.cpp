// SPDX-License-Identifier: GPL-3.0-or-later
// The Copy Board blocks, byte for byte against stored fixtures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "panels/sliders/TextExports.h"
#include "panels/sliders/ValueMap.h"

namespace zelk {
namespace {

// A fixture by its path under tests/data: the slider panels' under sliders/, the XY panels'
// under xy/.
std::string fixture(const std::string& name) {
    // The ZELK_TEST_DATA environment variable overrides the base directory; without it the
    // relative path tests/data is used, so the tests must then run from the repository root.
    const char* dir = std::getenv("ZELK_TEST_DATA");
    std::ifstream in(std::string(dir ? dir : "tests/data") + "/" + name, std::ios::binary);
    // EXPECT_TRUE rather than ASSERT_TRUE, so a missing file records a failure and still returns
    // an empty string, which then also fails the comparison.
    EXPECT_TRUE(in) << "missing fixture " << name;
    return {std::istreambuf_iterator<char>(in), {}};
}

// A panel with the default controllers of its kind: ctlr i, range 0..1.
PanelRecord defaultPanel(int n) {
    PanelRecord r;
    for (int i = 0; i < n; ++i) {
        // Controller numbers pass through a uint8_t cast, which holds for the sizes used here (at
        // most 64).
        r.ctlr[i] = static_cast<std::uint8_t>(i);
        r.min_val[i] = 0;
        r.max_val[i] = 1;
    }
    return r;
}

struct Blocks {
    std::string ccs, pfields, values;
};

Blocks build(int chan, const std::vector<ExportItem>& items, const ExportStyle& style) {
    // All three blocks come from the same items and style; only the CC call and values list take
    // the channel.
    return {ccCallBlock(chan, items, style), pFieldsBlock(items, style), valuesListBlock(chan, items, style)};
}

void expectFixtures(const Blocks& b, const std::string& prefix) {
    // A prefix such as "sliders/worked7" reads sliders/worked7_ccs_call.txt, and likewise for the
    // other two suffixes.
    EXPECT_EQ(b.ccs, fixture(prefix + "_ccs_call.txt"));
    EXPECT_EQ(b.pfields, fixture(prefix + "_pfields.txt"));
    EXPECT_EQ(b.values, fixture(prefix + "_values_list.txt"));
}

TEST(TextExports, WorkedExampleOf7BitPanel) {
    PanelRecord r = defaultPanel(64);
    r.ctlr[0] = 7;
    r.comments[0] = "volume";
    r.ctlr[1] = 10;
    r.min_val[1] = -1;
    r.comments[1] = "pan";
    r.curve[0] = 0.01f;  // exports ignore the exponent
    // One position per slider, sized to the 64 slider panel.
    std::vector<int> pos(64, 0);
    pos[0] = 64;
    pos[1] = 127;
    r.values[5] = 99;  // positions come from the sliders, not the record
    expectFixtures(build(0, sliderExportItems(r, pos), sliderExportStyle(kInverse127)), "sliders/worked7");
}

TEST(TextExports, FourteenBitPanelOnChannel10) {
    PanelRecord r = defaultPanel(32);
    // Indices 32..63 get their own index as controller, next to the defaults 0..31 from
    // defaultPanel.
    for (int i = 0; i < 32; ++i) r.ctlr[i + 32] = static_cast<std::uint8_t>(i + 32);
    std::vector<int> pos(32, 0);
    pos[0] = 8192;
    expectFixtures(build(9, sliderExportItems(r, pos), sliderExportStyle(kInverse16383)), "sliders/bit14");
}

TEST(TextExports, WorkedExampleOfXYPanel) {
    PanelRecord r;
    for (int k = 0; k < 8; ++k) {
        // Pad k takes controller 2k at index k and 2k+1 at index k+8, e.g. k=3 gives ctlr[3]=6 and
        // ctlr[11]=7.
        r.ctlr[k] = static_cast<std::uint8_t>(2 * k);
        r.ctlr[k + 8] = static_cast<std::uint8_t>(2 * k + 1);
    }
    for (int k = 0; k < 16; ++k) r.max_val[k] = 1;
    r.values[3] = 65;
    r.values[11] = 101;
    r.comments[3] = "cutoff";
    r.comments[11] = "resonance";
    expectFixtures(build(0, padExportItems(r), padExportStyle()), "xy/worked");
}

TEST(TextExports, OffsetCommentsAndWholeValues) {
    PanelRecord r = defaultPanel(4);
    r.cc_offset = 20;
    r.ctlr[0] = 7;
    r.min_val[1] = 20;
    r.max_val[1] = 20000;
    r.max_val[2] = 127;
    r.comments[3] = "two\r\nlines";
    const std::vector<int> pos{0, 0, 127, 0};
    const auto items = sliderExportItems(r, pos);
    const ExportStyle st = sliderExportStyle(kInverse127);
    const std::string ccs = ccCallBlock(0, items, st);
    const std::string vals = valuesListBlock(0, items, st);
    // With cc_offset 20, controller 7 is written as 27, and the minimum 0 is written as "0.".
    EXPECT_NE(ccs.find("\r\n27,\t0.,"), std::string::npos);
    EXPECT_NE(vals.find("\r\n;CC:27   val: 0. ~ \r\n"), std::string::npos);
    // Index 1 (controller 1 plus offset 20 gives 21) at position 0 writes its range 20..20000 and
    // value 20., then an empty comment after "\\; ".
    EXPECT_NE(ccs.find("\r\n21,\t20.,\t20000.,\t20.,\t0,\t\\; \r\n"), std::string::npos);
    // Index 2 at position 127 with maximum 127 writes the value 127.
    EXPECT_NE(ccs.find(",\t127.,\t0,\t"), std::string::npos);
    // A comment's line breaks are written unchanged.
    EXPECT_NE(ccs.find("\\; two\r\nlines\r\n\r\n\r\n"), std::string::npos);
}

}  // namespace
}  // namespace zelk
