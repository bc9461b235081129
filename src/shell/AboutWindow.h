// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The About window: a picture drawn here, the title line with the version and three small
// lines. A click anywhere on it or a key that types a character closes it; there is no button.
#include <QDialog>

class QLabel;

namespace zelk {

class AboutWindow : public QDialog {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool pressed_ = false;
    QLabel* titleLabel_ = nullptr;  // "ZELK ver.<version>"; objectName "titleLabel"
};

// The picture of the About window, painted from code.
class AboutPicture : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override;
};

}  // namespace zelk
