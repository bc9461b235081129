// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One on-screen key of the keyboard panel: a flat push button in the key's colour that hands
// its mouse press, release and movement, with the key number, to the panel.
#include <QPushButton>

namespace zelk {

class KeyboardPanel;

class KeyButton : public QPushButton {
public:
    KeyButton(int number, bool black, KeyboardPanel& panel, QWidget* parent);
    int number() const { return number_; }  // 0..191
    bool isBlack() const { return black_; }

    // The key's colours, the same in every theme: white or black, a shade greyer while down.
    static QColor faceColor(bool black, bool down);
    QColor face() const;
    // Black or white, whichever reads on the face: the colour a text on the key is drawn in.
    QColor textColor() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int number_;
    bool black_;
    KeyboardPanel& panel_;
};

// Modifier state of a mouse or key event's modifiers: bit 0 Shift, bit 1 Ctrl, bit 2 Alt.
int modifierBits(Qt::KeyboardModifiers mods);

}  // namespace zelk
