// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one interface through which the main window and setup open/save drive every panel
// window (7-bit, 14-bit, XY, keyboard). Concrete panels derive from a QWidget and from this.
class QWidget;

namespace zelk {

class PanelWindow {
public:
    virtual ~PanelWindow() = default;

    virtual int panelIndex() const = 0;
    // Fill the window from its record (runs the controls' own change handling).
    virtual void loadFromRecord() = 0;
    // Copy the window's state into its record; the keyboard has none.
    virtual void storeWindowState() {}
    // The layout step run on resize (slider panels); the others have none.
    virtual void layoutPanel() {}
    // "Show toolbars" changed: slider panels show or hide their tool strip and lay out again.
    virtual void setToolStripVisible(bool /*visible*/) {}
    // The top-level window, for show, hide and captions.
    virtual QWidget* widget() = 0;

    // What arrives at ZELK's input, handed on by the shell on the GUI thread. A Control Change
    // on the panel's channel for one of its controllers moves that control as the user would,
    // but sends nothing.
    virtual void receiveControlChange(int /*channel*/, int /*controller*/, int /*value*/) {}
    // A panel waiting to learn a controller takes the Control Change instead: true when it did
    // (then no panel is moved by it).
    virtual bool learnControlChange(int /*channel*/, int /*controller*/) { return false; }
    // A note began or ended.
    virtual void receiveNote(int /*channel*/, int /*note*/, bool /*on*/) {}
};

}  // namespace zelk
