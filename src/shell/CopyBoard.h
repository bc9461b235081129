// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Copy Board: BoardText is the master copy; the Board window is made when it is opened
// and discarded when the user closes it.
#include <QPointer>
#include <string>

#include "shell/CopyBoardWindow.h"
#include "ui/PanelEnv.h"

namespace zelk {

struct AppState;

class CopyBoard : public CopyBoardSink {
public:
    explicit CopyBoard(AppState& state) : state_(state) {}
    ~CopyBoard() override;

    // "Open CopyBoard": show the board with the whole of BoardText.
    void open();
    // "Clear CopyBoard": empty BoardText and the box, without showing the board.
    void clear();
    // The panels' exports: append, show the board, caret at the end.
    void appendText(const std::string& text) override;

    // The window while it exists (null when never opened or closed).
    CopyBoardWindow* window() const { return window_.data(); }

private:
    CopyBoardWindow& show();
    AppState& state_;
    QPointer<CopyBoardWindow> window_;
};

}  // namespace zelk
