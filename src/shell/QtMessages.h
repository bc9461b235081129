// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What of Qt's messages reaches the terminal. In normal use only its critical and fatal
// messages do: notes and warnings (a missing runtime folder, a platform plugin's limits) are
// dropped unless ZELK_DEBUG is set. While the display is being opened, Qt's fatal message
// ("no Qt platform plugin could be initialized ... Reinstalling the application may fix this
// problem") is replaced by one line that says which display could not be opened and why, and
// the program ends with status 1.
#include <string>
#include <vector>

namespace zelk {

// `showAll`: every message passes, as without the handler.
void installQtMessageHandler(bool showAll);
// Around the making of the QApplication, which opens the display.
void beginOpeningDisplay();
void endOpeningDisplay();

// A message of a Qt platform plugin, noted while the display was being opened.
struct PlatformNote {
    std::string category;  // "qt.qpa.xcb", "qt.qpa.plugin", ...
    std::string text;
};

// The line said when no display could be opened, from the notes and the display variables.
std::string displayFailureLine(const std::vector<PlatformNote>& notes, const std::string& display,
                               const std::string& waylandDisplay);

}  // namespace zelk
