// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/keyboard/KeyButton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

#include "panels/keyboard/KeyboardPanel.h"
#include "ui/Contrast.h"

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

QColor KeyButton::faceColor(bool black, bool down) {
    // Real keys are white and black in every theme; a pressed key goes a shade towards grey.
    if (black) return down ? QColor(0x55, 0x55, 0x55) : QColor(Qt::black);
    return down ? QColor(0xcc, 0xcc, 0xcc) : QColor(Qt::white);
}

QColor KeyButton::face() const { return faceColor(black_, isDown()); }

QColor KeyButton::textColor() const { return plainTextOn(face()); }

void KeyButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor keyFace = face();
    painter.fillRect(rect(), keyFace);
    // A mid grey edge parts neighbouring white keys and frames a black key on a light window.
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (!text().isEmpty()) {
        painter.setPen(textColor());
        painter.drawText(rect().adjusted(1, 1, -1, -1), Qt::AlignHCenter | Qt::AlignBottom, text());
    }
    if (hasFocus()) {
        QStyleOptionFocusRect focusFrame;
        focusFrame.initFrom(this);
        focusFrame.rect = rect().adjusted(2, 2, -2, -2);
        focusFrame.backgroundColor = keyFace;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focusFrame, &painter, this);
    }
}

}  // namespace zelk
