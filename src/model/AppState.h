#pragma once
// Program-wide state: the setup record and the runtime values that several windows share.
// One instance lives for the whole run; it is handed to whoever needs it (no global).
#include <string>

#include "model/SetupRec.h"

namespace zelk {

inline constexpr const char* kMainCaption = "ZELK";
inline constexpr const char* CRLF = "\r\n";
inline constexpr const char* TABCHAR = "\t";

struct AppState {
    SetupRec setup;
    std::string FileName;   // full path of the current setup file
    std::string FileTitle;  // its last component
    std::string FileDir;    // its folder, ending with the separator
    std::string MainCaption = kMainCaption;
    // True while a panel is filled from its record; slider panels skip their layout on resize then.
    bool Updating = false;

    PanelRec& panel(int ndx) { return setup.Panels.at(static_cast<std::size_t>(ndx)); }
};

}  // namespace zelk
