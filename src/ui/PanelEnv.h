// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a panel window is handed when it is made: the program-wide state, the MIDI port,
// the main window's options (read at the moment of each event), the Copy Board and the
// keyboard's PC-key handling. Nothing reaches for a global from inside a widget.
#include <functional>
#include <string>

class QKeyEvent;

namespace zelk {

struct AppState;
class MidiPort;

// The main window's options, read live from its controls.
class MainOptions {
public:
    virtual ~MainOptions() = default;
    virtual bool updateOption() const = 0;  // "Update option" checked
    virtual bool updateAlways() const = 0;  // "Always" chosen (the menu mark)
    virtual bool showToolbars() const = 0;  // "Show toolbars" checked
    virtual bool autoNote() const = 0;      // "Auto Note on/off" checked
};

// The Copy Board: panels append their export blocks; the board shows the whole text.
class CopyBoardSink {
public:
    virtual ~CopyBoardSink() = default;
    // Appends to BoardText, shows the board with the whole text, caret at the end.
    virtual void appendText(const std::string& text) = 0;
};

// The keyboard panel's PC-key handling, which the other panels pass their keys to.
class PcKeySink {
public:
    virtual ~PcKeySink() = default;
    // Windows virtual-key code and modifier state (bit 0 Shift, bit 1 Ctrl, bit 2 Alt).
    virtual void pcKeyDown(int keyCode, int shift) = 0;
    virtual void pcKeyUp(int keyCode, int shift) = 0;
    // Lets go of everything the PC keys hold (notes, the Ctrl-played key, the Alt sustain).
    virtual void releasePcKeys() {}
};

struct PanelEnv {
    AppState& state;
    MidiPort& port;
    const MainOptions& options;
    CopyBoardSink& board;
    // Set once the keyboard panel exists; may be null before that.
    PcKeySink* keys = nullptr;
    // Unchecks the main window's switch of panel `panelIndex` (its handler hides the panel and
    // clears is_open). A panel closed by the window system calls it; may be empty.
    std::function<void(int panelIndex)> uncheckPanelSwitch;
    // Shows a message in a plain box (the main window's prompts); may be empty.
    std::function<void(const std::string& text)> showMessage;
};

}  // namespace zelk
