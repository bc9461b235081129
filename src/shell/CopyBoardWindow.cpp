// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/CopyBoardWindow.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "ui/Twips.h"

namespace zelk {

// A tool window whose frame offers only a title and a close button.
CopyBoardWindow::CopyBoardWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("copyBoardWindow"));
    setWindowTitle(tr("Slider Copy Board"));
    // Closing deletes the window, so CopyBoard keeps it through a QPointer and makes a new one at
    // the next open.
    setAttribute(Qt::WA_DeleteOnClose);
    // Place and minimum size are given in twips and turned into pixels.
    setGeometry(twipRect(1515, 5025, 10440, 6660));
    setMinimumSize(twipsToPx(1800), twipsToPx(1800));

    textBox_ = new QPlainTextEdit(this);
    textBox_->setObjectName(QStringLiteral("textBox"));
    textBox_->setToolTip(
        tr("The texts the panels exported: select and copy them from here. Typing here does not "
           "change the text the setup saves."));
    // Long exported lines stay whole on one line and are reached with the scroll bars, which
    // always show.
    textBox_->setLineWrapMode(QPlainTextEdit::NoWrap);
    textBox_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    textBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(9.75);
    textBox_->setFont(mono);
    QPalette pal = textBox_->palette();
    // The box's background takes the palette's button colour instead of the usual text field
    // colour.
    pal.setColor(QPalette::Base, pal.color(QPalette::Button));
    textBox_->setPalette(pal);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(textBox_);
}

void CopyBoardWindow::setText(const std::string& text) {
    QString shown = QString::fromStdString(text);
    // BoardText ends its lines with CR LF; each pair becomes one LF, so every line end is a single
    // break in the box.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    textBox_->setPlainText(shown);
}

// Moving the cursor to the end also scrolls the box so that the newest export is in view.
void CopyBoardWindow::caretToEnd() { textBox_->moveCursor(QTextCursor::End); }

}  // namespace zelk
