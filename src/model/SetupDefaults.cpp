// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/SetupDefaults.h"

#include "model/KeyboardDefaults.h"

namespace zelk {

namespace {

// Carries one panel kind's window width and height into setCommonPanelFields.
struct WindowSize {
    std::int16_t width, height;
};

// Window sizes for the 7-bit, 14-bit and XY panels, in that order; only fillDefaultSetup uses
// them.
constexpr WindowSize k7BitSize{10200, 8220};
constexpr WindowSize k14BitSize{10290, 8025};
constexpr WindowSize kXYSize{10185, 7050};

// Sets what all three panel kinds share: closed, placed at 20/20 with the given size, offset,
// channels and the note. Each caller loop then sets the per-entry ranges and controller numbers
// for its kind.
void setCommonPanelFields(PanelRecord& p, WindowSize size) {
    p.is_open = kFalse;
    p.view64 = kTrue;  // every kind, though only the 7-bit panels read it
    p.win_state = 0;
    p.win_left = 20;
    p.win_top = 20;
    p.win_width = size.width;
    p.win_height = size.height;
    p.cc_offset = 0;
    p.chan = 0;
    p.note_chan = 0;
    p.note_num = 60;
    p.note_vel = 96;
}

}  // namespace

void initStartupSetup(SetupRecord& rec) {
    // Starting from a value-initialized record clears everything a reused record held (panels,
    // texts, devices) before the keyboard defaults go in.
    rec = SetupRecord{};
    initKeyboardDefaults(rec);
    // Assigned after initKeyboardDefaults, so 0 holds whatever that call leaves in KbdSetBase.
    rec.KbdSetBase = 0;
}

SetupRecord startupSetup() {
    SetupRecord rec;
    initStartupSetup(rec);
    return rec;
}

void fillDefaultSetup(SetupRecord& rec) {
    // The three loops cover the half-open ranges kFirst7Bit..kFirst14Bit, kFirst14Bit..kFirstXY
    // and kFirstXY..kKeyboardPanel, so the keyboard panel keeps its start-up state.
    for (int panelIndex = kFirst7Bit; panelIndex < kFirst14Bit; ++panelIndex) {
        PanelRecord& p = rec.Panels[panelIndex];
        setCommonPanelFields(p, k7BitSize);
        for (int k = 0; k < 64; ++k) {
            p.min_val[k] = 0;
            p.max_val[k] = 1;
            p.ctlr[k] = static_cast<std::uint8_t>(k);
        }
    }
    for (int panelIndex = kFirst14Bit; panelIndex < kFirstXY; ++panelIndex) {
        PanelRecord& p = rec.Panels[panelIndex];
        setCommonPanelFields(p, k14BitSize);
        // Entry k and entry k + 32 form one pair: for k = 5, entries 5 and 37 get controllers 5
        // and 37.
        for (int k = 0; k < 32; ++k) {
            p.min_val[k] = 0;
            p.max_val[k] = 1;
            p.ctlr[k] = static_cast<std::uint8_t>(k);            // most significant halves
            p.ctlr[k + 32] = static_cast<std::uint8_t>(k + 32);  // least significant halves
        }
    }
    for (int panelIndex = kFirstXY; panelIndex < kKeyboardPanel; ++panelIndex) {
        PanelRecord& p = rec.Panels[panelIndex];
        setCommonPanelFields(p, kXYSize);
        // Only the first 16 entries get a 0..1 range; the rest keep their start-up values.
        for (int k = 0; k < 16; ++k) {
            p.min_val[k] = 0;
            p.max_val[k] = 1;
        }
        // Pad k drives entries k and k + 8: controllers 2k and 2k + 1.
        for (int k = 0; k < 8; ++k) {
            // For pad 3: entries 3 and 11 get controllers 6 and 7.
            p.ctlr[k] = static_cast<std::uint8_t>(2 * k);
            p.ctlr[k + 8] = static_cast<std::uint8_t>(2 * k + 1);
        }
    }
    rec.MidiOutDev = 0;
    rec.MidiInDev = 0;
    rec.BoardText.clear();
    rec.ShowPanels = 1;
}

SetupRecord defaultSetup() {
    // fillDefaultSetup writes over the start-up state and relies on it for what it leaves alone
    // (keyboard table, panel 8, options).
    SetupRecord rec = startupSetup();
    fillDefaultSetup(rec);
    return rec;
}

SetupRecord defaultSavedSetup() {
    SetupRecord rec = defaultSetup();
    rec.UpdateOpt = 1;
    rec.ScrollAlways = kFalse;
    rec.ShowPanels = 1;
    return rec;
}

}  // namespace zelk
