// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/keyboard/KeyButton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

#include "panels/keyboard/KeyboardPanel.h"

namespace zelk {

int modifierBits(Qt::KeyboardModifiers mods) {
    int bits = 0;
    if (mods & Qt::ShiftModifier) bits |= 1;
    if (mods & Qt::ControlModifier) bits |= 2;
    if (mods & Qt::AltModifier) bits |= 4;
    return bits;
}

KeyButton::KeyButton(int number, bool black, KeyboardPanel& panel, QWidget* parent)
    : QPushButton(parent), number_(number), black_(black), panel_(panel) {
    // Moves without a button pressed matter too: Ctrl glides over the keys.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

void KeyButton::mousePressEvent(QMouseEvent* event) {
    panel_.keyPressed(number_, modifierBits(event->modifiers()));
    QPushButton::mousePressEvent(event);
    event->accept();  // any button presses the key, so no press leaks to the window below
}

void KeyButton::mouseReleaseEvent(QMouseEvent* event) {
    panel_.keyReleased(number_, modifierBits(event->modifiers()));
    QPushButton::mouseReleaseEvent(event);
    event->accept();
}

void KeyButton::mouseMoveEvent(QMouseEvent* event) {
    panel_.pointerMovedOnKey(number_, modifierBits(event->modifiers()));
    QPushButton::mouseMoveEvent(event);
}

void KeyButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& colors = palette();
    QColor face = black_ ? colors.color(QPalette::ButtonText) : colors.color(QPalette::Base);
    if (isDown()) face = black_ ? face.lighter(250) : face.darker(125);
    painter.fillRect(rect(), face);
    painter.setPen(colors.color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (hasFocus()) {
        QStyleOptionFocusRect focusFrame;
        focusFrame.initFrom(this);
        focusFrame.rect = rect().adjusted(2, 2, -2, -2);
        focusFrame.backgroundColor = face;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focusFrame, &painter, this);
    }
}

}  // namespace zelk
