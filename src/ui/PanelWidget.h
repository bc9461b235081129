// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window every panel is: a tool window with a title bar, handed the panel environment.
// The window system's close is handled here once for all nine panels: it turns the main
// window's switch off, as the user's click on it would, and the window object lives on.
// Each showing takes the main window's "Show toolbars" state, which may have changed while
// the window was hidden.
#include <QWidget>

#include "ui/PanelEnv.h"
#include "ui/PanelWindow.h"

class QCloseEvent;
class QShowEvent;

namespace zelk {

class PanelWidget : public QWidget, public PanelWindow {
    Q_OBJECT
public:
    QWidget* widget() override { return this; }

protected:
    explicit PanelWidget(PanelEnv& env, QWidget* parent = nullptr);

    // Refused, then the switch of this panel goes off (its handler hides the window and marks
    // the record closed) and the window's state is copied into the record. Without a switch
    // the close stays refused, so the switch never gets out of step.
    void closeEvent(QCloseEvent* event) override;
    // Shows or hides the tool strip as "Show toolbars" is now (the main window sets it on the
    // open panels only).
    void showEvent(QShowEvent* event) override;

    PanelEnv& env_;
};

}  // namespace zelk
