// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/keyboard/KeyBed.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTimerEvent>

#include "ui/Contrast.h"
#include "ui/ItemInterface.h"

namespace zelk {

namespace {

// Modifier state of a mouse event's modifiers: bit 0 Shift, bit 1 Ctrl, bit 2 Alt.
int modifierBits(Qt::KeyboardModifiers mods) {
    int bits = 0;
    if (mods & Qt::ShiftModifier) bits |= 1;
    if (mods & Qt::ControlModifier) bits |= 2;
    if (mods & Qt::AltModifier) bits |= 4;
    return bits;
}

// The keys that hold a focused push button down on this desktop.
bool pressesButton(int qtKey) { return qtKey == Qt::Key_Space || qtKey == Qt::Key_Select; }

// ---- accessibility: the bed is a group of buttons, one for each key ----

class KeyAccessible : public ItemInterface, public QAccessibleActionInterface {
public:
    KeyAccessible(KeyBed* bed, int k) : ItemInterface(bed, k) {}

    QString text(QAccessible::Text kind) const override {
        if (!isValid()) return {};
        if (kind == QAccessible::Name)
            return bed()->accessibleName ? bed()->accessibleName(index()) : QString::number(index());
        if (kind == QAccessible::Description && bed()->accessibleDescription)
            return bed()->accessibleDescription(index());
        return {};
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override {
        QAccessible::State s = ItemInterface::state();
        if (isValid()) s.pressed = bed()->isDown(index());
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override {
        return {QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::setFocusAction()};
    }
    void doAction(const QString& name) override {
        if (!isValid() || !bed()->isEnabled()) return;
        if (name == QAccessibleActionInterface::pressAction()) bed()->pressAndLetGo(index());
        if (name == QAccessibleActionInterface::setFocusAction()) bed()->giveFocusTo(index());
    }
    QStringList keyBindingsForAction(const QString& /*name*/) const override { return {}; }

private:
    KeyBed* bed() const { return static_cast<KeyBed*>(widget()); }
    QRect placeInWidget() const override { return bed()->keyRect(index()); }
    bool itemHasFocus() const override { return bed()->keyHasFocus(index()); }
};

}  // namespace

KeyBed::KeyBed(QWidget* parent) : QWidget(parent), ItemGroup(kKeyCount) {
    // Moves without a button pressed matter too: Ctrl glides over the keys.
    setMouseTracking(true);
    // A click gives the focus to the key clicked, never to the gaps between the keys: the bed
    // takes it itself.
    setFocusPolicy(Qt::TabFocus);
    order_.reserve(kKeyCount);
}

void KeyBed::addKey(int k, const QRect& place, bool black) {
    Key& added = key(k);
    added.place = place;
    added.black = black;
    if (added.order < 0) {
        added.order = static_cast<int>(order_.size());
        order_.push_back(k);
    }
    update(place);
}

int KeyBed::keyAt(const QPoint& point) const {
    // The last key added lies on top.
    for (std::size_t i = order_.size(); i-- > 0;)
        if (key(order_[i]).place.contains(point)) return order_[i];
    return -1;
}

QRegion KeyBed::uncoveredPart(int k) const {
    QRegion part(key(k).place);
    for (std::size_t i = static_cast<std::size_t>(key(k).order) + 1; i < order_.size(); ++i)
        if (key(order_[i]).place.intersects(key(k).place)) part -= key(order_[i]).place;
    return part;
}

QColor KeyBed::faceColor(bool black, bool down) {
    // Real keys are white and black in every theme; a pressed key goes a shade towards grey.
    if (black) return down ? QColor(0x55, 0x55, 0x55) : QColor(Qt::black);
    return down ? QColor(0xcc, 0xcc, 0xcc) : QColor(Qt::white);
}

QColor KeyBed::textColor(int k) const { return plainTextOn(face(k)); }

void KeyBed::setKeyText(int k, const QString& text) {
    if (key(k).text == text) return;
    key(k).text = text;
    update(keyRect(k));
}

QAccessibleInterface* KeyBed::makeItemInterface(int k) const { return new KeyAccessible(const_cast<KeyBed*>(this), k); }

// ---- down and up ----

void KeyBed::setDown(int k, bool down) {
    if (isDown(k) == down) return;
    down_.set(static_cast<std::size_t>(k), down);
    update(keyRect(k));
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        changed.pressed = true;
        QAccessibleStateChangeEvent event(itemInterface(k), changed);
        QAccessible::updateAccessibility(&event);
    }
}

void KeyBed::pressAndLetGo(int k) {
    letGoOfActionKey();
    actionKey_ = k;
    setDown(k, true);
    if (onPressed) onPressed(k, 0);
    actionTimer_.start(kPressActionMs, this);
}

void KeyBed::letGoOfActionKey() {
    actionTimer_.stop();
    const int k = actionKey_;
    if (k < 0) return;
    actionKey_ = -1;
    setDown(k, false);
    if (onReleased) onReleased(k, 0);
}

void KeyBed::timerEvent(QTimerEvent* event) {
    if (event->timerId() != actionTimer_.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    letGoOfActionKey();
}

// ---- focus ----

void KeyBed::giveFocusTo(int k, Qt::FocusReason reason) {
    if (hasFocus()) {
        moveFocusTo(k);
        return;
    }
    focusKey_ = k;
    setFocus(reason);
}

void KeyBed::moveFocusTo(int k) {
    if (k == focusKey_) return;
    // The key that loses the focus comes up, as a push button does.
    setDown(focusKey_, false);
    update(keyRect(focusKey_));
    focusKey_ = k;
    update(keyRect(k));
    if (hasFocus() && QAccessible::isActive()) notifyFocus(k);
}

void KeyBed::notifyFocus(int k) {
    QAccessibleEvent event(itemInterface(k), QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

void KeyBed::focusInEvent(QFocusEvent* event) {
    if (!order_.empty()) {
        if (event->reason() == Qt::TabFocusReason) focusKey_ = order_.front();
        if (event->reason() == Qt::BacktabFocusReason) focusKey_ = order_.back();
    }
    update(keyRect(focusKey_));
    if (QAccessible::isActive()) {
        // After the bed's own focus event, which the focus change sends once this returns.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (hasFocus() && QAccessible::isActive()) notifyFocus(focusKey_);
            },
            Qt::QueuedConnection);
    }
}

void KeyBed::focusOutEvent(QFocusEvent* event) {
    if (event->reason() != Qt::PopupFocusReason) setDown(focusKey_, false);
    update(keyRect(focusKey_));
}

bool KeyBed::focusNextPrevChild(bool next) {
    // Tab and Shift+Tab go through the keys first, then on to the other controls.
    if (hasFocus() && key(focusKey_).order >= 0) {
        const int to = key(focusKey_).order + (next ? 1 : -1);
        if (to >= 0 && to < static_cast<int>(order_.size())) {
            moveFocusTo(order_[static_cast<std::size_t>(to)]);
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}

void KeyBed::keyPressEvent(QKeyEvent* event) {
    const int qtKey = event->key();
    if (pressesButton(qtKey) && !event->isAutoRepeat()) {
        setDown(focusKey_, true);
        return;
    }
    switch (qtKey) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right: {
            // The arrows step through the focus order, Left and Up back, as on push buttons.
            bool next = qtKey == Qt::Key_Down || qtKey == Qt::Key_Right;
            if (isRightToLeft() && (qtKey == Qt::Key_Left || qtKey == Qt::Key_Right)) next = !next;
            focusNextPrevChild(next);
            return;
        }
        default:
            break;
    }
    if (event->matches(QKeySequence::Cancel) && isDown(focusKey_)) {
        setDown(focusKey_, false);
        return;
    }
    event->ignore();
}

void KeyBed::keyReleaseEvent(QKeyEvent* event) {
    if (pressesButton(event->key()) && !event->isAutoRepeat() && isDown(focusKey_)) {
        setDown(focusKey_, false);
        return;
    }
    event->ignore();
}

void KeyBed::changeEvent(QEvent* event) {
    // A disabled key is up.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        for (int k = 0; k < kKeyCount; ++k) setDown(k, false);
    QWidget::changeEvent(event);
}

// ---- the pointer ----

void KeyBed::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // The first button down picks the key under the pointer; further buttons go to that key.
    if (!grabbing_ || event->buttons() == event->button()) {
        grabbing_ = true;
        grabKey_ = keyAt(at);
        leftPressKey_ = -1;
    }
    const int k = grabKey_;
    if (k < 0) {
        event->ignore();  // between the keys: the press is the window's
        return;
    }
    // A click from the window system gives the key the focus, as it would a push button.
    if (event->spontaneous() && keyRect(k).contains(at)) giveFocusTo(k, Qt::MouseFocusReason);
    if (onPressed) onPressed(k, modifierBits(event->modifiers()));
    if (event->button() == Qt::LeftButton && keyRect(k).contains(at)) {
        leftPressKey_ = k;
        setDown(k, true);
    }
    event->accept();  // any button presses the key, so no press leaks to the window below
}

void KeyBed::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    int k = -1;
    if (event->buttons() != Qt::NoButton)
        k = grabbing_ ? grabKey_ : -1;
    else
        k = keyAt(at);
    if (event->buttons() == Qt::NoButton && k != hoverKey_) {
        if (hoverKey_ >= 0) update(keyRect(hoverKey_));
        hoverKey_ = k;
        if (k >= 0) update(keyRect(k));
    }
    if (k < 0) {
        event->ignore();
        return;
    }
    if (onPointerMoved) onPointerMoved(k, modifierBits(event->modifiers()));
    // The key the left button pressed is down while the pointer is on it.
    if ((event->buttons() & Qt::LeftButton) && leftPressKey_ == k) setDown(k, keyRect(k).contains(at));
}

void KeyBed::mouseReleaseEvent(QMouseEvent* event) {
    const int k = grabbing_ ? grabKey_ : keyAt(event->position().toPoint());
    if (event->buttons() == Qt::NoButton) grabbing_ = false;
    if (k < 0) {
        event->ignore();
        return;
    }
    if (onReleased) onReleased(k, modifierBits(event->modifiers()));
    if (event->button() == Qt::LeftButton && leftPressKey_ == k) {
        leftPressKey_ = -1;
        setDown(k, false);
    }
    event->accept();
}

void KeyBed::leaveEvent(QEvent* event) {
    if (hoverKey_ >= 0) update(keyRect(hoverKey_));
    hoverKey_ = -1;
    QWidget::leaveEvent(event);
}

// ---- drawing ----

void KeyBed::paintKey(QPainter& painter, int k) {
    const Key& drawn = key(k);
    const QRect face(QPoint(0, 0), drawn.place.size());
    const QColor keyFace = this->face(k);
    painter.save();
    painter.translate(drawn.place.topLeft());
    painter.setClipRect(face);
    painter.fillRect(face, keyFace);
    // A mid grey edge parts neighbouring white keys and frames a black key on a light window.
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.drawRect(face.adjusted(0, 0, -1, -1));
    if (!drawn.text.isEmpty()) {
        painter.setPen(textColor(k));
        painter.drawText(face.adjusted(1, 1, -1, -1), Qt::AlignHCenter | Qt::AlignBottom, drawn.text);
    }
    if (keyHasFocus(k)) {
        QStyleOptionFocusRect focusFrame;
        focusFrame.initFrom(this);
        focusFrame.styleObject = nullptr;
        focusFrame.state &= ~QStyle::State_MouseOver;
        if (k == hoverKey_ && underMouse()) focusFrame.state |= QStyle::State_MouseOver;
        focusFrame.rect = face.adjusted(2, 2, -2, -2);
        focusFrame.backgroundColor = keyFace;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focusFrame, &painter, this);
    }
    painter.restore();
}

void KeyBed::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect dirty = event->rect();
    for (const int k : order_)
        if (key(k).place.intersects(dirty)) paintKey(painter, k);
}

}  // namespace zelk
