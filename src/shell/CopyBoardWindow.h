// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Copy Board window: a view of BoardText that the user selects and copies from.
// Typing in it changes only the view; the next open, clear or append shows BoardText again.
#include <QWidget>

class QPlainTextEdit;

namespace zelk {

class CopyBoardWindow : public QWidget {
    Q_OBJECT
public:
    explicit CopyBoardWindow(QWidget* parent = nullptr);

    // Shows `text` (CR LF line ends) as the box's whole content.
    void setText(const std::string& text);
    // The caret goes to the end of the text.
    void caretToEnd();

private:
    QPlainTextEdit* textBox_ = nullptr;  // objectName "textBox"
};

}  // namespace zelk
