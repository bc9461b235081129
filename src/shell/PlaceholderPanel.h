#pragma once
#include <QWidget>

#include "shell/PanelWindow.h"

namespace zelk {

// An empty tool window standing in for a panel kind that is not built yet.
class PlaceholderPanel : public QWidget, public PanelWindow {
public:
    explicit PlaceholderPanel(int ndx, QWidget* parent = nullptr);
    int ndx() const override { return ndx_; }
    void update() override {}
    QWidget* widget() override { return this; }

private:
    int ndx_;
};

}  // namespace zelk
