// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QWidget>

#include "ui/PanelWindow.h"

namespace zelk {

// An empty tool window standing in for a panel kind that is not built yet.
class PlaceholderPanel : public QWidget, public PanelWindow {
public:
    explicit PlaceholderPanel(int panelIndex, QWidget* parent = nullptr);
    int panelIndex() const override { return panelIndex_; }
    void loadFromRecord() override {}
    QWidget* widget() override { return this; }

private:
    int panelIndex_;
};

}  // namespace zelk
