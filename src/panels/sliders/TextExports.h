// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The three Copy Board blocks ("CCs Instr Call", "P-fields", "Values List") that slider and
// pad panels append to BoardText. Pure text builders: the panel gathers its controllers in
// export order and appends the result. Every line ends with CR LF; each block ends with two
// empty lines.
#include <span>
#include <string>
#include <vector>

#include "model/SetupRecord.h"

namespace zelk {

// One controller as it is exported.
struct ExportItem {
    int cc = 0;  // controller number as labelled: ctlr + cc_offset
    float minVal = 0.0f;
    float maxVal = 1.0f;
    int position = 0;  // the slider's present position (pads: the stored value)
    std::string comment;
};

// Where the blocks of the two panel families differ.
struct ExportStyle {
    double fullScale = 0.0;           // kInverse127 or kInverse16383
    bool valueTrailingSpace = false;  // pads write "##0.####### " in the CCs call and P-fields
};

// Items i = 0..positions.size()-1 of a slider panel; positions are read from its sliders.
std::vector<ExportItem> sliderExportItems(const PanelRecord& rec, std::span<const int> positions);
// The sixteen controllers of an XY panel in pad order X0, Y0, X1, Y1, ... (indices 0, 8, 1,
// 9, ..., 7, 15), at their stored values.
std::vector<ExportItem> padExportItems(const PanelRecord& rec);

inline ExportStyle sliderExportStyle(double fullScale) { return {fullScale, false}; }
ExportStyle padExportStyle();

// chan is the stored channel 0..15.
std::string ccCallBlock(int chan, std::span<const ExportItem> items, const ExportStyle& style);
std::string pFieldsBlock(std::span<const ExportItem> items, const ExportStyle& style);
std::string valuesListBlock(int chan, std::span<const ExportItem> items, const ExportStyle& style);

}  // namespace zelk
