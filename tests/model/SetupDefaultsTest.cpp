// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/SetupDefaults.h"

#include <gtest/gtest.h>

#include "DesignedKeyboard.h"

namespace zelk {
namespace {

// Builds the expected ctlr array for each panel kind. Below kFirst14Bit it is 0..63 with 64 ranged
// entries. Up to kFirstXY it is 0..63 with only the first 32 ranged. After that come XY pairs,
// where entry k takes 2k and entry k+8 takes 2k+1 (entry 3 gets 6, entry 11 gets 7), with 16
// ranged. All remaining ctlr entries stay 0.
TEST(SetupDefaults, ControllerNumbersAndRangesByKind) {
    const SetupRecord rec = defaultSetup();
    for (int panelIndex = 0; panelIndex < 8; ++panelIndex) {
        SCOPED_TRACE(panelIndex);
        const PanelRecord& p = rec.Panels[panelIndex];
        std::array<std::uint8_t, kPanelEntries> ctlr{};
        int ranged = 0;
        if (panelIndex < kFirst14Bit) {
            for (int k = 0; k < 64; ++k) ctlr[k] = static_cast<std::uint8_t>(k);
            ranged = 64;
        } else if (panelIndex < kFirstXY) {
            for (int k = 0; k < 64; ++k) ctlr[k] = static_cast<std::uint8_t>(k);
            ranged = 32;
        } else {
            for (int k = 0; k < 8; ++k) {
                ctlr[k] = static_cast<std::uint8_t>(2 * k);
                ctlr[k + 8] = static_cast<std::uint8_t>(2 * k + 1);
            }
            ranged = 16;
        }
        EXPECT_EQ(p.ctlr, ctlr);
        for (int k = 0; k < kPanelEntries; ++k) {
            EXPECT_EQ(p.min_val[k], 0.0f) << k;
            // Only ranged entries get a max of 1.0. Min, curve, values and comments are zero or
            // empty for every entry.
            EXPECT_EQ(p.max_val[k], k < ranged ? 1.0f : 0.0f) << k;
            EXPECT_EQ(p.curve[k], 0.0f) << k;
            EXPECT_EQ(p.values[k], 0) << k;
            EXPECT_TRUE(p.comments[k].empty()) << k;
        }
    }
}

TEST(SetupDefaults, PanelFieldsByKind) {
    struct Row {
        int panelIndex;
        std::int16_t width, height;
    };
    // The window size differs by panel pair. Position, state and note settings are the same on
    // every listed panel.
    const Row rows[] = {{0, 10200, 8220}, {3, 10200, 8220}, {4, 10290, 8025},
                        {5, 10290, 8025}, {6, 10185, 7050}, {7, 10185, 7050}};
    const SetupRecord rec = defaultSetup();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.panelIndex);
        const PanelRecord& p = rec.Panels[r.panelIndex];
        EXPECT_EQ(p.win_width, r.width);
        EXPECT_EQ(p.win_height, r.height);
        EXPECT_EQ(p.win_left, 20);
        EXPECT_EQ(p.win_top, 20);
        EXPECT_EQ(p.win_state, 0);
        EXPECT_EQ(p.is_open, kFalse);
        EXPECT_EQ(p.view64, kTrue);
        EXPECT_EQ(p.chan, 0);
        EXPECT_EQ(p.cc_offset, 0);
        EXPECT_EQ(p.note_num, 60);
        EXPECT_EQ(p.note_chan, 0);
        EXPECT_EQ(p.note_vel, 96);
        EXPECT_EQ(p.note_on, 0);
    }
}

TEST(SetupDefaults, KeyboardPanelAndOptions) {
    const SetupRecord rec = defaultSetup();
    // The keyboard panel stays fully value-initialised, unlike the eight panels checked above.
    EXPECT_EQ(rec.Panels[kKeyboardPanel], PanelRecord{});
    EXPECT_EQ(rec.MidiInDev, 0);
    EXPECT_EQ(rec.MidiOutDev, 0);
    EXPECT_EQ(rec.KbdSetBase, 0);
    EXPECT_EQ(rec.BoardText, "");
    EXPECT_EQ(rec.ShowPanels, 1);
    EXPECT_EQ(rec.UpdateOpt, 0);  // snapshots, taken only by Save
    EXPECT_EQ(rec.ScrollAlways, kFalse);

    // defaultSavedSetup differs from defaultSetup in UpdateOpt, which is 1. ScrollAlways and
    // ShowPanels match.
    const SetupRecord saved = defaultSavedSetup();
    EXPECT_EQ(saved.UpdateOpt, 1);
    EXPECT_EQ(saved.ScrollAlways, kFalse);
    EXPECT_EQ(saved.ShowPanels, 1);
}

// Starts from startupSetup and gives each keyboard field, option and keyboard-panel field a value
// its default lacks, so a reset of any of them by fillDefaultSetup would show.
TEST(SetupDefaults, FillLeavesKeyboardTableAndSnapshotsAlone) {
    SetupRecord rec = startupSetup();
    rec.KbdEvents[7] = {176, 2, 3, 4};
    rec.KeyMap[90] = 42;
    rec.KbdSetBase = 192;
    rec.UpdateOpt = 1;
    rec.ScrollAlways = kTrue;
    rec.Panels[kKeyboardPanel].is_open = kTrue;
    fillDefaultSetup(rec);
    EXPECT_EQ(rec.KbdEvents[7], (KeyboardEvent{176, 2, 3, 4}));
    EXPECT_EQ(rec.KeyMap[90], 42);
    EXPECT_EQ(rec.KbdSetBase, 192);
    EXPECT_EQ(rec.UpdateOpt, 1);
    EXPECT_EQ(rec.ScrollAlways, kTrue);
    EXPECT_EQ(rec.Panels[kKeyboardPanel].is_open, kTrue);
}

// startupSetup already holds the keyboard defaults: Z on slot 1, code 32 unbound, and entry 1001
// as channel 9, note 89.
TEST(SetupDefaults, StartupHasTheKeyboardDefaults) {
    const SetupRecord rec = startupSetup();
    EXPECT_EQ(rec.KeyMap[90], 1);  // Z
    EXPECT_EQ(rec.KeyMap[32], kNoKey);
    EXPECT_EQ(rec.KbdEvents[1], (KeyboardEvent{144, 0, 25, 64}));
    EXPECT_EQ(rec.KbdEvents[1001], (KeyboardEvent{144, 9, 89, 64}));
    EXPECT_EQ(rec.KbdSetBase, 0);
}

// Starts from the saved defaults plus some text. initStartupSetup must clear the panels and
// BoardText and set ShowPanels to 0, while its map and events must equal the tables written out
// separately in DesignedKeyboard.h.
TEST(SetupDefaults, StartupStateIsEmptyApartFromTheKeyboard) {
    SetupRecord rec = defaultSavedSetup();
    rec.BoardText = "old";
    initStartupSetup(rec);
    for (const PanelRecord& p : rec.Panels) EXPECT_EQ(p, PanelRecord{});
    EXPECT_EQ(rec.BoardText, "");
    EXPECT_EQ(rec.KbdSetBase, 0);
    EXPECT_EQ(rec.ShowPanels, 0);
    EXPECT_EQ(rec.KeyMap, test::designedKeyMap());
    EXPECT_EQ(rec.KbdEvents, test::designedKeyboardEvents());
}

}  // namespace
}  // namespace zelk
