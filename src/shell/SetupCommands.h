// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Open Setup and Save Setup, and the routines that move the setup record into and out of
// the windows. A load that fails leaves the record, the windows and the captions as they
// were; a save that fails leaves the old file as it was. Both say why in a message.
#include <string>

namespace zelk {

class MainWindow;

// The two commands of the File menu and the load/save buttons. Save writes the names of the
// chosen devices after the record when there are any.
void openSetup(MainWindow& main);
void saveSetup(MainWindow& main);

// What Open Setup does with the file its dialog chose: loads it, or says why it could not and
// leaves the current setup as it is. True when it was loaded.
bool openSetupFile(MainWindow& main, const std::string& path);
// An entry of File > Recent Setups: opened as Open Setup opens a file; an entry that cannot
// be loaded is taken off the list.
void openRecentSetup(MainWindow& main, const std::string& path);

// Reads `path` (and the device names after the record) and, if it holds a whole setup, applies it, makes it the current
// file and puts it at the top of the recent setups. Otherwise returns false with the reason in `error`, and nothing has
// changed.
// With DeviceOpening::WhenMidiReady, a MIDI system still starting does not hold the windows
// up: the devices open once it is ready, or before the port is first used (start-up).
enum class DeviceOpening { Now, WhenMidiReady };
bool loadSetupFile(MainWindow& main, const std::string& path, std::string& error,
                   DeviceOpening opening = DeviceOpening::Now);

// Copies the open slider and pad panels and three options into the record.
void storeWindowsInSetup(MainWindow& main);
// Pushes the record into the MIDI dialog (which reads the current device lists and finds the
// stored devices by name first), the MIDI output and input, the options and the panels, then
// names the file in the captions. A stored device that is missing, whose place another one took, is
// opened with a word to the user.
void applySetup(MainWindow& main, DeviceOpening opening = DeviceOpening::Now);
// The MIDI part of applySetup: the stored devices found in the lists and opened.
void openSetupDevices(MainWindow& main);
// Captions of the main window and the nine panels, each after `prefix`.
void setTitles(MainWindow& main, const std::string& prefix);

// "live.stp" gives "live - ": the title without its last four characters (whole when it is
// shorter than that), then " - ".
std::string titlePrefix(const std::string& fileTitle);
// Splits a full path into its last component and its folder (ending with the separator).
void splitFileName(const std::string& fileName, std::string& fileTitle, std::string& fileDir);

}  // namespace zelk
