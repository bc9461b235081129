#include "shell/CopyBoard.h"

#include "model/AppState.h"

namespace zelk {

CopyBoard::~CopyBoard() { delete board_.data(); }

CopyBoardWindow& CopyBoard::show() {
    if (!board_) board_ = new CopyBoardWindow;
    board_->show();
    board_->raise();
    return *board_;
}

void CopyBoard::open() { show().setText(state_.setup.BoardText); }

void CopyBoard::clear() {
    state_.setup.BoardText.clear();
    if (board_) board_->setText(state_.setup.BoardText);
}

void CopyBoard::appendText(const std::string& text) {
    state_.setup.BoardText += text;
    CopyBoardWindow& b = show();
    b.setText(state_.setup.BoardText);
    b.caretToEnd();
}

}  // namespace zelk
