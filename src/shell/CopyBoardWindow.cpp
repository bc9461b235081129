#include "shell/CopyBoardWindow.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "ui/Twips.h"

namespace zelk {

CopyBoardWindow::CopyBoardWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("copyBoardWindow"));
    setWindowTitle(QStringLiteral("Slider Copy Board"));
    setAttribute(Qt::WA_DeleteOnClose);
    setGeometry(twipRect(1515, 5025, 10440, 6660));
    setMinimumSize(twipsToPx(1800), twipsToPx(1800));

    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(9.75);
    Text1->setFont(mono);
    QPalette pal = Text1->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::Button));
    Text1->setPalette(pal);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Text1);
}

void CopyBoardWindow::setText(const std::string& text) {
    QString shown = QString::fromStdString(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Text1->setPlainText(shown);
}

void CopyBoardWindow::caretToEnd() { Text1->moveCursor(QTextCursor::End); }

}  // namespace zelk
