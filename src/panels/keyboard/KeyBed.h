// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The keyboard panel's 192 on-screen keys, drawn and handled by one widget. Each key behaves
// as the flat push button it looks like: any mouse button presses it and the key pressed gets
// the pointer's moves and the release wherever they happen; the left button holds it down (a
// shade greyer) while the pointer stays on it; the space bar holds the key that has the focus
// down. Every key has a keyboard focus of its own, which Tab, Shift+Tab and the arrow keys move
// through the keys in their order and on to the other controls. Keys later in the order lie on
// top of the earlier ones and take the mouse where they overlap them.
//
// One widget instead of a push button per key keeps the panel quick to build and to show.
// Assistive technology sees each key as a button of its own.
#include <QBasicTimer>
#include <QColor>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QWidget>
#include <array>
#include <bitset>
#include <functional>
#include <vector>

#include "ui/ItemGroup.h"

namespace zelk {

class KeyBed : public QWidget, public ItemGroup {
    Q_OBJECT

public:
    static constexpr int kKeyCount = 192;

    explicit KeyBed(QWidget* parent);

    // Key k's place in the bed's coordinates and its colour. Keys take their place in the order
    // of these calls: it is the order of drawing (the later on top) and of the focus.
    void addKey(int k, const QRect& place, bool black);
    QRect keyRect(int k) const { return key(k).place; }
    bool isBlack(int k) const { return key(k).black; }
    // The key that takes the mouse at a point of the bed (the topmost one there), or -1.
    int keyAt(const QPoint& point) const;
    // The part of key k that no key on top of it covers, in the bed's coordinates.
    QRegion uncoveredPart(int k) const;

    // The keys' colours, the same in every theme: white or black, a shade greyer while down.
    static QColor faceColor(bool black, bool down);
    QColor face(int k) const { return faceColor(isBlack(k), isDown(k)); }
    // Black or white, whichever reads on the face: the colour a text on the key is drawn in.
    QColor textColor(int k) const;
    // A text drawn at the foot of the key; none by default.
    void setKeyText(int k, const QString& text);
    QString keyText(int k) const { return key(k).text; }

    // Held down by the left button or the space bar (or by assistive technology's press).
    bool isDown(int k) const { return down_.test(static_cast<std::size_t>(k)); }

    // The key that has the keyboard focus while the bed has it, and gets it when the bed gets
    // it by a program or the window's activation (Tab gives it to the first key, Shift+Tab to
    // the last, a click to the key clicked).
    int focusKey() const { return focusKey_; }
    bool keyHasFocus(int k) const { return focusKey_ == k && hasFocus(); }
    // Key k becomes the one with the focus, and the bed takes the focus for it.
    void giveFocusTo(int k, Qt::FocusReason reason = Qt::OtherFocusReason);

    // What the panel hears: key k pressed, let go, or the pointer moved on it, with the modifier
    // state (bit 0 Shift, bit 1 Ctrl, bit 2 Alt).
    std::function<void(int, int)> onPressed;
    std::function<void(int, int)> onReleased;
    std::function<void(int, int)> onPointerMoved;
    // Key k's name and description for assistive technology.
    std::function<QString(int)> accessibleName;
    std::function<QString(int)> accessibleDescription;

    // For assistive technology (ItemGroup): the keys are the bed's items, key k its item k.
    int itemAt(const QPoint& point) const override { return keyAt(point); }
    int focusedItem() const override { return hasFocus() ? focusKey_ : -1; }
    // Assistive technology's "press": the key goes down as under a click and comes up a moment
    // later, as a click would let it go.
    void pressAndLetGo(int k);
    static constexpr int kPressActionMs = 100;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    QAccessibleInterface* makeItemInterface(int k) const override;

private:
    struct Key {
        QRect place;
        bool black = false;
        int order = -1;  // place in the drawing and focus order; -1: not added
        QString text;
    };
    const Key& key(int k) const { return keys_[static_cast<std::size_t>(k)]; }
    Key& key(int k) { return keys_[static_cast<std::size_t>(k)]; }

    void setDown(int k, bool down);
    void moveFocusTo(int k);
    void letGoOfActionKey();
    void notifyFocus(int k);
    void paintKey(QPainter& painter, int k);

    std::array<Key, kKeyCount> keys_{};
    std::vector<int> order_;  // the keys in the order they were added
    std::bitset<kKeyCount> down_;
    int focusKey_ = 0;
    int hoverKey_ = -1;

    // The pointer: the key that a press with no other button held found under it gets the
    // moves and releases until every button is up (-1: the press was between the keys).
    bool grabbing_ = false;
    int grabKey_ = -1;
    int leftPressKey_ = -1;  // the key the left button pressed: it follows the pointer on and off it

    QBasicTimer actionTimer_;
    int actionKey_ = -1;  // pressed by assistive technology, let go when the timer runs out
};

}  // namespace zelk
