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

KeyButton::KeyButton(int k, bool black, KeyboardPanel& panel, QWidget* parent)
    : QPushButton(parent), k_(k), black_(black), panel_(panel) {
    // Moves without a button pressed matter too: Ctrl glides over the keys.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

void KeyButton::mousePressEvent(QMouseEvent* event) {
    panel_.tastoMouseDown(k_, modifierBits(event->modifiers()));
    QPushButton::mousePressEvent(event);
    event->accept();  // any button presses the key, so no press leaks to the window below
}

void KeyButton::mouseReleaseEvent(QMouseEvent* event) {
    panel_.tastoMouseUp(k_, modifierBits(event->modifiers()));
    QPushButton::mouseReleaseEvent(event);
    event->accept();
}

void KeyButton::mouseMoveEvent(QMouseEvent* event) {
    panel_.tastoMouseMove(k_, modifierBits(event->modifiers()));
    QPushButton::mouseMoveEvent(event);
}

void KeyButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    QColor face = black_ ? pal.color(QPalette::ButtonText) : pal.color(QPalette::Base);
    if (isDown()) face = black_ ? face.lighter(250) : face.darker(125);
    p.fillRect(rect(), face);
    p.setPen(pal.color(QPalette::Mid));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    if (hasFocus()) {
        QStyleOptionFocusRect opt;
        opt.initFrom(this);
        opt.rect = rect().adjusted(2, 2, -2, -2);
        opt.backgroundColor = face;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &opt, &p, this);
    }
}

}  // namespace zelk
