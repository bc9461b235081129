// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A slider panel's bank of vertical bars drawn by one widget: each bar in the look of the
// platform style's scroll bar (arrows, trough, thumb), its controller number above it and its
// position below it. It behaves as a row of scroll bars does: arrow and trough clicks with
// auto-repeat, thumb drags, the wheel, the arrow, page, Home and End keys, and a keyboard
// focus of its own for each bar that Tab and Shift+Tab move through the visible bars and on to
// the other controls. One widget instead of a scroll bar and two labels per slider keeps the
// panels quick to build and to show.
//
// A bar's own value runs downwards as a scroll bar's does: 0 with the thumb at the top.
#include <QBasicTimer>
#include <QStyle>
#include <QWidget>
#include <functional>
#include <vector>

#include "ui/ItemGroup.h"

class QStyleOptionSlider;

namespace zelk {

class SliderBank : public QWidget, public ItemGroup {
    Q_OBJECT

public:
    // How a bar's value changed: Scroll for each value while its thumb is held, Change for every
    // other change and once more when a held thumb is let go at another value than it was
    // pressed at.
    enum class Movement { Scroll, Change };
    // What a click, a key or the wheel does to a bar, named for the way the thumb goes.
    enum class Action { None, StepUp, StepDown, PageUp, PageDown, ToTop, ToBottom };

    SliderBank(int count, int maximum, QWidget* parent);

    int count() const { return static_cast<int>(bars_.size()); }
    int maximum() const { return maximum_; }
    static constexpr int kSingleStep = 1;
    static constexpr int kPageStep = 16;

    int value(int i) const { return bar(i).value; }
    // A new value, held to the range; a value that differs is reported as a Change (or as a
    // Scroll while the bar's thumb is held).
    void setValue(int i, int value);
    // The same without any report: the value of a bar moved from outside.
    void setValueQuietly(int i, int value);
    void triggerAction(int i, Action action);
    // The thumb held and let go as by the pointer, for drives without one.
    void setThumbDown(int i, bool down);
    bool isThumbDown(int i) const { return thumbDown_ == i; }

    // Places, in the bank's coordinates.
    void setBarGeometry(int i, const QRect& place);
    QRect barGeometry(int i) const { return bar(i).place; }
    void setNumberGeometry(int i, const QRect& place);
    QRect numberGeometry(int i) const { return bar(i).numberPlace; }
    void setValueGeometry(int i, const QRect& place);
    QRect valueGeometry(int i) const { return bar(i).valuePlace; }
    // A hidden bar takes its two labels along.
    void setBarVisible(int i, bool visible);
    bool isBarVisible(int i) const { return bar(i).visible; }

    void setNumberText(int i, const QString& text);
    QString numberText(int i) const { return bar(i).numberText; }
    void setValueText(int i, const QString& text);
    QString valueText(int i) const { return bar(i).valueText; }
    // The colour of the controller numbers; the positions are in the window's text colour.
    void setNumberColor(const QColor& color);
    QColor numberColor() const { return numberColor_; }

    // The bar that has the keyboard focus while the bank has it, and gets it when the bank
    // gets it by a click or a program (Tab gives it to the first visible bar, Shift+Tab to the
    // last). Moving it while the bank has the focus is a focus change of the bar.
    int currentBar() const { return current_; }
    void setCurrentBar(int i);
    bool barHasFocus(int i) const { return current_ == i && hasFocus(); }

    // The visible bar under a point of the bank, or -1.
    int barAt(const QPoint& point) const;
    // A part of bar i (arrow, trough, thumb) in the bank's coordinates.
    QRect partRect(int i, QStyle::SubControl part) const;
    // The bar as the style sees it, in the bar's own coordinates.
    QStyleOptionSlider styleOption(int i) const;

    // What the panel hears.
    std::function<void(int, Movement)> onMoved;
    std::function<void(int)> onFocused;                     // bar i got the keyboard focus
    std::function<void(int, const QPoint&)> onContextMenu;  // bar i, global position
    std::function<QString(int)> accessibleName;             // bar i's name for assistive technology

    // For assistive technology (ItemGroup): the bars are the bank's items.
    int itemAt(const QPoint& point) const override { return barAt(point); }
    int focusedItem() const override { return hasFocus() ? current_ : -1; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    QAccessibleInterface* makeItemInterface(int i) const override;

private:
    struct Bar {
        QRect place, numberPlace, valuePlace;
        bool visible = true;
        int value = 0;
        QString numberText, valueText;
    };
    const Bar& bar(int i) const { return bars_[static_cast<std::size_t>(i)]; }
    Bar& bar(int i) { return bars_[static_cast<std::size_t>(i)]; }

    bool storeValue(int i, int value);  // held to the range; false when it was the value already
    int valueAtPixel(int i, int pixel) const;
    void startRepeat(QStyle::SubControl part, int delay);
    void stopPress();
    void updateHover(const QPoint& point);
    void moveFocusTo(int i);
    int nextVisible(int from, int step) const;
    void notifyAccessibleValue(int i);

    std::vector<Bar> bars_;
    int maximum_;
    QColor numberColor_;
    int current_ = 0;

    // The pointer's state.
    int pressedBar_ = -1;
    QStyle::SubControl pressedPart_ = QStyle::SC_None;
    bool pointerOutsidePressedPart_ = false;
    int clickOffset_ = 0;    // where in the thumb it was taken, in pixels
    int snapBackValue_ = 0;  // value to go back to when the pointer strays too far
    int thumbDown_ = -1;     // bar whose thumb is held
    int valueAtThumbDown_ = 0;
    Action repeatAction_ = Action::None;
    QBasicTimer repeatTimer_;
    bool repeatStarted_ = false;  // the first delay is over
    int hoverBar_ = -1;
    QStyle::SubControl hoverPart_ = QStyle::SC_None;
    double wheelRest_ = 0;  // a part of a step left over from the wheel
    int wheelBar_ = -1;
};

}  // namespace zelk
