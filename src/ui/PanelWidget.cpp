// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/PanelWidget.h"

#include <QCloseEvent>
#include <QShowEvent>

namespace zelk {

PanelWidget::PanelWidget(PanelEnv& env, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), env_(env) {}

void PanelWidget::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window open; any hiding is left to the switch's handler.
    event->ignore();
    if (!env_.uncheckPanelSwitch) return;
    env_.uncheckPanelSwitch(panelIndex());
    // Stored after the switch is off, so the record ends marked closed.
    storeWindowState();
}

void PanelWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    setToolStripVisible(env_.options.showToolbars());
}

}  // namespace zelk
