// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The setup record's start-up state and its defaults.
#include "model/SetupRecord.h"

namespace zelk {

// The state both start paths begin from: keyboard table and key map at their defaults,
// KbdSetBase 0, all nine panel records zero/empty/false, devices 0, no Copy Board text.
void initStartupSetup(SetupRecord& rec);
SetupRecord startupSetup();

// Defaults of a start without a setup file: panels 0..7 get their ranges, controller numbers,
// note and window place; panel 8, the keyboard table and the options are left alone, except
// ShowPanels = 1. UpdateOpt and ScrollAlways stay as they are (they are save-time snapshots).
void fillDefaultSetup(SetupRecord& rec);

// startupSetup() followed by fillDefaultSetup().
SetupRecord defaultSetup();

// The record Save Setup writes right after a start without a setup file with nothing touched:
// defaultSetup() plus the snapshots of the main window's start options ("Update option"
// checked, so UpdateOpt 1; update display "Only when mouse button is releasing", so
// ScrollAlways 0; "Show toolbars" on, so ShowPanels 1).
SetupRecord defaultSavedSetup();

}  // namespace zelk
