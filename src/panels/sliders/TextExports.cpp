// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/sliders/TextExports.h"

#include "model/AppState.h"
#include "panels/sliders/NumberText.h"
#include "panels/sliders/ValueMap.h"

namespace zelk {

namespace {
// Maps the item's position onto its min..max range, e.g. position 127 at kInverse127 with min 0
// and max 10 gives 10.0.
double scaled(const ExportItem& it, const ExportStyle& style) {
    return scaleLinear(it.position, style.fullScale, it.minVal, it.maxVal);
}
std::string valueText(const ExportItem& it, const ExportStyle& style) {
    return style.valueTrailingSpace ? fmtValueSp(scaled(it, style)) : fmtValue(scaled(it, style));
}
}  // namespace

// The loop stops at the shorter of positions and comments; min_val and max_val are read at the
// same index, so they need at least that many entries.
std::vector<ExportItem> sliderExportItems(const PanelRecord& rec, std::span<const int> positions) {
    std::vector<ExportItem> items;
    items.reserve(positions.size());
    for (std::size_t i = 0; i < positions.size() && i < rec.comments.size(); ++i)
        items.push_back({ccNumber(rec, int(i)), rec.min_val[i], rec.max_val[i], positions[i], rec.comments[i]});
    return items;
}

std::vector<ExportItem> padExportItems(const PanelRecord& rec) {
    std::vector<ExportItem> items;
    items.reserve(16);
    // Reads indices 0 to 15, so the record needs at least sixteen entries in each array it reads.
    for (std::size_t k = 0; k < 8; ++k)
        for (std::size_t i : {k, k + 8})
            items.push_back({ccNumber(rec, int(i)), rec.min_val[i], rec.max_val[i], rec.values[i], rec.comments[i]});
    return items;
}

ExportStyle padExportStyle() { return {kInverse127, true}; }

std::string ccCallBlock(int chan, std::span<const ExportItem> items, const ExportStyle& style) {
    const std::string separator = std::string(",") + kTab;
    std::string out;
    out.reserve(64 + items.size() * 48);
    out += ";------ CCs call for channel" + signedText(chan) + " -----------" + kCrLf;
    out += signedText(chan) + " \\" + kCrLf;
    // Each item line holds five fields, each followed by comma and tab (the last one too), then
    // "\; " and the comment. Min and max go through cut7 and fmtValue whatever the style; only the
    // scaled value follows it.
    for (const ExportItem& it : items) {
        for (const std::string& field : {fmtWhole(it.cc), fmtValue(cut7(it.minVal)), fmtValue(cut7(it.maxVal)),
                                         valueText(it, style), std::string("0")}) {
            out += field;
            out += separator;
        }
        out += "\\; ";
        out += it.comment;
        out += kCrLf;
    }
    out += kCrLf;
    out += kCrLf;
    return out;
}

std::string pFieldsBlock(std::span<const ExportItem> items, const ExportStyle& style) {
    std::string out;
    out.reserve(64 + items.size() * 12);
    out += std::string(";------ P Fields -----------") + kCrLf;
    out += "i. + .";
    for (std::size_t i = 0; i < items.size(); ++i) {
        out += kTab + valueText(items[i], style);
        // A tab and line break follow every fourth value. With six items the line breaks after the
        // fourth, and the last two stay on a second line that the closing CR LF ends.
        if ((i + 1) % 4 == 0) out += std::string(kTab) + kCrLf;
    }
    out += kCrLf;
    out += kCrLf;
    return out;
}

std::string valuesListBlock(int chan, std::span<const ExportItem> items, const ExportStyle& style) {
    std::string out;
    out.reserve(64 + items.size() * 40);
    out += ";------ Current values list for channel" + signedText(chan) + " -----------" + kCrLf;
    for (const ExportItem& it : items)
        out += ";CC:" + fmtWholeSp(it.cc) + " val: " + fmtValueSp(scaled(it, style)) + "~ " + it.comment + kCrLf;
    out += kCrLf;
    out += kCrLf;
    return out;
}

}  // namespace zelk
