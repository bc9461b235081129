// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tests drive a slider panel's drawn bank one slider at a time, through the pointer and the
// keys as a user does: a SliderHandle names slider i of a bank and reads its place, value and
// labels; the functions below click, drag and type where that slider is. Points and parts are
// in the slider's own coordinates, as they were for a scroll bar of its own.
#include <QApplication>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <functional>
#include <ostream>

#include "panels/sliders/SliderBank.h"
#include "ui/ThumbStyle.h"

namespace zelk::test {

struct SliderHandle {
    SliderBank* bank = nullptr;
    int i = 0;

    const SliderHandle* operator->() const { return this; }

    int value() const { return bank->value(i); }
    int maximum() const { return bank->maximum(); }
    // The slider's place in the bank, which covers its panel from the top left corner.
    QRect geometry() const { return bank->barGeometry(i); }
    int x() const { return geometry().x(); }
    int y() const { return geometry().y(); }
    int width() const { return geometry().width(); }
    int height() const { return geometry().height(); }
    bool isVisible() const { return bank->isVisible() && bank->isBarVisible(i); }
    bool isThumbDown() const { return bank->isThumbDown(i); }
    // Gives the slider the keyboard focus, as a click or a program does.
    void setFocus(Qt::FocusReason reason = Qt::OtherFocusReason) const {
        bank->setCurrentBar(i);
        bank->setFocus(reason);
    }
    bool hasFocus() const { return bank->barHasFocus(i); }
    // A point of the slider in the bank's coordinates.
    QPoint inBank(const QPoint& local) const { return local + geometry().topLeft(); }
};

// The focus widget is slider s: its bank, with s as its focused slider.
inline bool operator==(const QWidget* widget, const SliderHandle& s) { return widget == s.bank && s.hasFocus(); }
inline void PrintTo(const SliderHandle& s, std::ostream* out) { *out << "slider " << s.i; }

// A part of the slider (arrow, trough, thumb), in its own coordinates.
inline QRect subControl(const SliderHandle& s, QStyle::SubControl part) {
    return s.bank->partRect(s.i, part).translated(-s.geometry().topLeft());
}

inline void mouseClick(const SliderHandle& s, const QPoint& local, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(s.bank, button, {}, s.inBank(local));
}

// Clicks the upper arrow (one step up) or the lower one.
inline void clickArrow(const SliderHandle& s, bool up) {
    mouseClick(s, subControl(s, up ? QStyle::SC_ScrollBarSubLine : QStyle::SC_ScrollBarAddLine).center());
}

// Presses the thumb, moves it by dy pixels in `steps` moves, and calls `during` before the release.
inline void dragThumb(const SliderHandle& s, int dy, int steps, const std::function<void()>& during = {}) {
    const QPoint start = s.inBank(subControl(s, QStyle::SC_ScrollBarSlider).center());
    QTest::mousePress(s.bank, Qt::LeftButton, {}, start);
    for (int k = 1; k <= steps; ++k) QTest::mouseMove(s.bank, start + QPoint(0, dy * k / steps));
    if (during) during();
    QTest::mouseRelease(s.bank, Qt::LeftButton, {}, start + QPoint(0, dy));
}

// A key for slider s. The key goes to the bank, which hands it to its focused slider: s
// becomes that slider, quietly while the bank has no focus (a key sent to a slider that has
// none, as a test can), as a focus change of the slider while it has.
inline void keyClick(const SliderHandle& s, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    s.bank->setCurrentBar(s.i);
    QTest::keyClick(s.bank, key, modifiers);
}

}  // namespace zelk::test
