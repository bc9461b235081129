// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Program-wide state: the setup record and the runtime values that several windows share.
// One instance lives for the whole run; it is handed to whoever needs it (no global).
#include <string>

#include "model/SetupFile.h"
#include "model/SetupRecord.h"

namespace zelk {

inline constexpr const char* kMainCaption = "ZELK";
inline constexpr const char* kCrLf = "\r\n";
inline constexpr const char* kTab = "\t";

struct AppState {
    SetupRecord setup;
    // The names of the chosen MIDI devices, kept beside the record's positions and saved in the
    // setup file's trailer; empty until a device is chosen or a setup names one.
    DeviceNames devices;
    std::string fileName;   // full path of the current setup file
    std::string fileTitle;  // its last component
    std::string fileDir;    // its folder, ending with the separator
    std::string mainCaption = kMainCaption;
    // True while a panel is filled from its record; slider panels skip their layout on resize then.
    bool fillingFromRecord = false;

    PanelRecord& panel(int panelIndex) { return setup.Panels.at(static_cast<std::size_t>(panelIndex)); }
};

}  // namespace zelk
