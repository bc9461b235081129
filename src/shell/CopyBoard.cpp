// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/CopyBoard.h"

#include "model/AppState.h"

namespace zelk {

// QPointer reads null once the user has closed the board, which deletes itself on close, so only a
// board still open is deleted here.
CopyBoard::~CopyBoard() { delete window_.data(); }

CopyBoardWindow& CopyBoard::show() {
    // A board closed by the user is gone, so it is made anew here and shows nothing until its
    // caller sets BoardText.
    if (!window_) window_ = new CopyBoardWindow;
    window_->show();
    window_->raise();
    return *window_;
}

void CopyBoard::open() { show().setText(state_.setup.BoardText); }

void CopyBoard::clear() {
    state_.setup.BoardText.clear();
    if (window_) window_->setText(state_.setup.BoardText);
}

void CopyBoard::appendText(const std::string& text) {
    state_.setup.BoardText += text;
    CopyBoardWindow& b = show();
    b.setText(state_.setup.BoardText);
    b.caretToEnd();
}

}  // namespace zelk
