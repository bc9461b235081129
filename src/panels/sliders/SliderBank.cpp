// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/sliders/SliderBank.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionSlider>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ui/ItemInterface.h"
#include "ui/ThumbStyle.h"

namespace zelk {

namespace {

constexpr int kRepeatDelay = 500;    // ms before a held arrow or trough starts repeating
constexpr int kRepeatInterval = 50;  // ms between repeats
constexpr int kWheelNotch = 120;     // one notch of a wheel, in eighths of a degree

// Maps the part of a bar that a press hit to the action it repeats. In a vertical bar the add
// parts lie below the thumb and raise the value, so the thumb goes down. The thumb, the groove and
// any other part give None, and startRepeat then starts no timer.
SliderBank::Action actionOf(QStyle::SubControl part) {
    switch (part) {
        case QStyle::SC_ScrollBarAddPage:
            return SliderBank::Action::PageDown;
        case QStyle::SC_ScrollBarSubPage:
            return SliderBank::Action::PageUp;
        case QStyle::SC_ScrollBarAddLine:
            return SliderBank::Action::StepDown;
        case QStyle::SC_ScrollBarSubLine:
            return SliderBank::Action::StepUp;
        case QStyle::SC_ScrollBarFirst:
            return SliderBank::Action::ToTop;
        case QStyle::SC_ScrollBarLast:
            return SliderBank::Action::ToBottom;
        default:
            return SliderBank::Action::None;
    }
}

// ---- accessibility: the bank is a group of scroll bars, each with a name and a value ----

class BarAccessible : public ItemInterface, public QAccessibleValueInterface {
public:
    // The assistive-technology view of one bar of the bank; index is the bar's place in bars_.
    BarAccessible(SliderBank* bank, int index) : ItemInterface(bank, index) {}

    // An index past the bank's bars counts as invalid, so that text and value calls never read
    // outside bars_.
    bool isValid() const override { return ItemInterface::isValid() && index() < bank()->count(); }
    QString text(QAccessible::Text kind) const override {
        if (!isValid()) return {};
        // Without an accessibleName callback, a bar is named by its 1-based number, so bar 0 is
        // "1".
        if (kind == QAccessible::Name)
            return bank()->accessibleName ? bank()->accessibleName(index()) : QString::number(index() + 1);
        // The spoken value is the position, with the top end at the maximum, not the raw downward
        // value.
        if (kind == QAccessible::Value) return QString::number(position());
        return {};
    }
    QAccessible::Role role() const override { return QAccessible::ScrollBar; }
    // Only the value interface is offered; every other type gives nullptr.
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ValueInterface ? static_cast<QAccessibleValueInterface*>(this) : nullptr;
    }

    // The value is the slider's position: the bottom end 0, the top end the maximum.
    QVariant currentValue() const override { return isValid() ? position() : 0; }
    // Turns a position back into a raw value. With maximum 127, position 100 sets value 27, which
    // setValue clamps and reports as a Change.
    void setCurrentValue(const QVariant& value) override {
        if (isValid()) bank()->setValue(index(), bank()->maximum() - value.toInt());
    }
    QVariant maximumValue() const override { return bank() ? bank()->maximum() : 0; }
    QVariant minimumValue() const override { return 0; }
    // Assistive technology moves a bar by one step at a time.
    QVariant minimumStepSize() const override { return SliderBank::kSingleStep; }

private:
    SliderBank* bank() const { return static_cast<SliderBank*>(widget()); }
    // Flips the downward value. With maximum 127, value 0 (thumb at the top) is position 127.
    int position() const { return bank()->maximum() - bank()->value(index()); }
    // The geometry, focus and visibility hooks that ItemInterface asks each bar for.
    QRect placeInWidget() const override { return bank()->barGeometry(index()); }
    bool itemHasFocus() const override { return bank()->barHasFocus(index()); }
    bool itemShown() const override { return bank()->isBarVisible(index()); }
};

}  // namespace

// bars_ starts with one default Bar per slider: visible, value 0, and empty places until the panel
// sets them.
SliderBank::SliderBank(int count, int maximum, QWidget* parent)
    : QWidget(parent), ItemGroup(count), bars_(static_cast<std::size_t>(count)), maximum_(maximum) {
    // The bank takes the focus itself on a click on a bar (not between the bars) and by Tab.
    setFocusPolicy(Qt::TabFocus);
    // Makes Qt send the hover events that event() passes to updateHover, so the part under the
    // pointer is drawn highlighted.
    setAttribute(Qt::WA_Hover);
    // A copy taken now; later palette changes do not reach it until setNumberColor is called.
    numberColor_ = palette().color(QPalette::WindowText);
}

QAccessibleInterface* SliderBank::makeItemInterface(int i) const {
    // The interface calls setValue on the bank, so it needs a non-const pointer.
    return new BarAccessible(const_cast<SliderBank*>(this), i);
}

void SliderBank::notifyAccessibleValue(int i) {
    // No event is built while no assistive technology listens.
    if (!QAccessible::isActive()) return;
    // Reports the position (maximum_ - value), the same number that currentValue gives.
    QAccessibleValueChangeEvent event(itemInterface(i), maximum_ - value(i));
    QAccessible::updateAccessibility(&event);
}

// ---- values ----

void SliderBank::setValue(int i, int value) {
    // Reports only when storeValue actually changed the value. While this bar's thumb is held, the
    // report is a Scroll.
    if (storeValue(i, value) && onMoved) onMoved(i, thumbDown_ == i ? Movement::Scroll : Movement::Change);
}

// Still repaints and tells assistive technology, but never calls onMoved.
void SliderBank::setValueQuietly(int i, int value) { storeValue(i, value); }

bool SliderBank::storeValue(int i, int value) {
    // Held to [0, maximum_]. With maximum 127, -5 becomes 0 and 300 becomes 127.
    value = std::clamp(value, 0, maximum_);
    // An unchanged value causes no repaint, no accessibility event and no report.
    if (bar(i).value == value) return false;
    bar(i).value = value;
    // Only the bar is repainted; the panel sets the value text under it separately through
    // setValueText.
    update(bar(i).place);
    notifyAccessibleValue(i);
    return true;
}

void SliderBank::triggerAction(int i, Action action) {
    // Up actions lower the value because values run downwards. A result out of range is clamped,
    // so StepUp at 0 reports nothing.
    const int now = value(i);
    switch (action) {
        case Action::StepUp:
            setValue(i, now - kSingleStep);
            break;
        case Action::StepDown:
            setValue(i, now + kSingleStep);
            break;
        case Action::PageUp:
            setValue(i, now - kPageStep);
            break;
        case Action::PageDown:
            setValue(i, now + kPageStep);
            break;
        case Action::ToTop:
            setValue(i, 0);
            break;
        case Action::ToBottom:
            setValue(i, maximum_);
            break;
        case Action::None:
            break;
    }
}

// At most one thumb is held. Holding another bar's thumb first lets the old one go, which may send
// its final Change.
void SliderBank::setThumbDown(int i, bool down) {
    if (down) {
        if (thumbDown_ == i) return;
        if (thumbDown_ >= 0) setThumbDown(thumbDown_, false);
        thumbDown_ = i;
        // Kept so that letting go can tell whether the drag ended at another value.
        valueAtThumbDown_ = value(i);
        return;
    }
    // Letting go of a thumb that is not held does nothing.
    if (thumbDown_ != i) return;
    thumbDown_ = -1;
    // The drag's last value once more, as a Change.
    if (value(i) != valueAtThumbDown_ && onMoved) onMoved(i, Movement::Change);
}

// ---- places and texts ----

void SliderBank::setBarGeometry(int i, const QRect& place) {
    // Repaints both the old and the new place, so nothing stays drawn where the bar used to be. An
    // equal place is a no-op.
    if (bar(i).place == place) return;
    update(bar(i).place);
    bar(i).place = place;
    update(place);
}

// Same pattern as setBarGeometry, for the number label above the bar.
void SliderBank::setNumberGeometry(int i, const QRect& place) {
    if (bar(i).numberPlace == place) return;
    update(bar(i).numberPlace);
    bar(i).numberPlace = place;
    update(place);
}

// Same pattern again, for the position label below the bar.
void SliderBank::setValueGeometry(int i, const QRect& place) {
    if (bar(i).valuePlace == place) return;
    update(bar(i).valuePlace);
    bar(i).valuePlace = place;
    update(place);
}

void SliderBank::setBarVisible(int i, bool visible) {
    Bar& b = bar(i);
    if (b.visible == visible) return;
    b.visible = visible;
    update(b.place);
    update(b.numberPlace);
    update(b.valuePlace);
    // The rest only matters when the focused bar of a focused bank is hidden.
    if (visible || current_ != i || !hasFocus()) return;
    // A press on the bar being hidden ends now, so no repeat or held thumb outlasts it.
    if (pressedBar_ == i) stopPress();
    // The focus leaves a bar that goes, as it leaves any control that is hidden.
    const int next = nextVisible(i, 1);
    // Only bars after i are tried. With none, the focus leaves the bank for the next widget in the
    // chain.
    if (next >= 0)
        moveFocusTo(next);
    else
        QWidget::focusNextPrevChild(true);
}

void SliderBank::setNumberText(int i, const QString& text) {
    // No repaint and no name event when the text is unchanged.
    if (bar(i).numberText == text) return;
    bar(i).numberText = text;
    update(bar(i).numberPlace);
    // A new number text is announced as a name change of the bar.
    if (QAccessible::isActive()) {
        QAccessibleEvent event(itemInterface(i), QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void SliderBank::setValueText(int i, const QString& text) {
    // Repaints only the label; unlike the number text, no accessibility event follows.
    if (bar(i).valueText == text) return;
    bar(i).valueText = text;
    update(bar(i).valuePlace);
}

void SliderBank::setNumberColor(const QColor& color) {
    numberColor_ = color;
    // The whole bank is repainted, as every number label uses this colour.
    update();
}

// ---- focus ----

int SliderBank::nextVisible(int from, int step) const {
    // Starts one step away from `from`, so `from` itself is never returned. from -1 with step 1
    // finds the first visible bar; from count() with step -1 finds the last. Gives -1 when there
    // is none.
    for (int i = from + step; i >= 0 && i < count(); i += step)
        if (bar(i).visible) return i;
    return -1;
}

void SliderBank::setCurrentBar(int i) {
    // With the focus, this is a real focus move with its reports. Without it, the bar is only
    // remembered for the next focus-in.
    if (hasFocus())
        moveFocusTo(i);
    else
        current_ = i;
}

void SliderBank::moveFocusTo(int i) {
    // Moving to the bar that already has the focus sends no repeated focus reports.
    if (i == current_) return;
    // Repaints the old and the new bar so that the focus frame moves.
    update(bar(current_).place);
    current_ = i;
    update(bar(i).place);
    // Without the focus, only the current bar changes; no onFocused and no accessibility event.
    if (!hasFocus()) return;
    if (onFocused) onFocused(i);
    if (QAccessible::isActive()) {
        QAccessibleEvent event(itemInterface(i), QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
}

void SliderBank::focusInEvent(QFocusEvent* event) {
    // Tab, or a remembered bar that has since been hidden, picks the first visible bar. A hidden
    // bar wins over Backtab here, so Shift+Tab onto it lands on the first bar, not the last. A
    // click or a program keeps current_.
    if (event->reason() == Qt::TabFocusReason || !bar(current_).visible) {
        const int first = nextVisible(-1, 1);
        // With no visible bar at all, current_ stays as it was.
        if (first >= 0) current_ = first;
    } else if (event->reason() == Qt::BacktabFocusReason) {
        const int last = nextVisible(count(), -1);
        if (last >= 0) current_ = last;
    }
    // The focus frame is drawn on this bar, and the panel and assistive technology learn which bar
    // has the focus.
    update(bar(current_).place);
    if (onFocused) onFocused(current_);
    if (QAccessible::isActive()) {
        QAccessibleEvent focus(itemInterface(current_), QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
}

// Repaints only to take the focus frame off the current bar.
void SliderBank::focusOutEvent(QFocusEvent* /*event*/) { update(bar(current_).place); }

bool SliderBank::focusNextPrevChild(bool next) {
    // Tab and Shift+Tab go through the visible bars first; a bank being hidden lets it go.
    if (isVisible() && hasFocus()) {
        // At the last (or first) visible bar this gives -1, and Qt's own focus chain takes over.
        const int to = nextVisible(current_, next ? 1 : -1);
        if (to >= 0) {
            moveFocusTo(to);
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}

// ---- the pointer ----

int SliderBank::barAt(const QPoint& point) const {
    // Bars are tried in index order; a hidden bar never catches the pointer.
    for (int i = 0; i < count(); ++i)
        if (bar(i).visible && bar(i).place.contains(point)) return i;
    return -1;
}

QStyleOptionSlider SliderBank::styleOption(int i) const {
    QStyleOptionSlider option;
    // Takes the palette, direction and enabled state from the whole bank.
    option.initFrom(this);
    option.styleObject = nullptr;  // no style animation keyed on the whole bank
    option.rect = QRect(QPoint(0, 0), bar(i).place.size());
    // The focus and hover states of the whole widget are cleared, then set again for this bar
    // alone.
    option.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
    if (barHasFocus(i)) option.state |= QStyle::State_HasFocus;
    // Hover counts only while the pointer is still inside the widget.
    if (i == hoverBar_ && underMouse()) option.state |= QStyle::State_MouseOver;
    // A style that fades idle scroll bars out still shows these: they are the controls.
    if (thumbStyle()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, nullptr)) option.state |= QStyle::State_On;
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SC_None;
    option.orientation = Qt::Vertical;
    option.minimum = 0;
    option.maximum = maximum_;
    // The raw value is passed unflipped; with upsideDown false, 0 puts the thumb at the top.
    option.sliderPosition = option.sliderValue = bar(i).value;
    option.singleStep = kSingleStep;
    option.pageStep = kPageStep;
    option.upsideDown = false;
    // The pressed part is active, and sunken only while the pointer is over it. Otherwise the
    // hovered part is highlighted.
    if (pressedBar_ == i && pressedPart_ != QStyle::SC_None) {
        option.activeSubControls = pressedPart_;
        if (!pointerOutsidePressedPart_) option.state |= QStyle::State_Sunken;
    } else if (hoverBar_ == i) {
        option.activeSubControls = hoverPart_;
    }
    return option;
}

QRect SliderBank::partRect(int i, QStyle::SubControl part) const {
    const QStyleOptionSlider option = styleOption(i);
    // The style works in the bar's own coordinates, so the result is moved by the bar's top-left
    // corner.
    return thumbStyle()
        ->subControlRect(QStyle::CC_ScrollBar, &option, part, nullptr)
        .translated(bar(i).place.topLeft());
}

int SliderBank::valueAtPixel(int i, int pixel) const {
    const QStyleOptionSlider option = styleOption(i);
    QStyle* style = thumbStyle();
    const QRect groove = style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, nullptr);
    const QRect thumb = style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, nullptr);
    const int top = groove.y();
    // bottom is the lowest pixel the thumb's top edge can reach.
    const int bottom = groove.bottom() - thumb.height() + 1;
    // Maps the thumb-top pixel over its travel to 0..maximum_. With top 16, bottom 176 and maximum
    // 128, pixel 96 gives 64. Pixels above or below the travel give 0 or the maximum.
    return QStyle::sliderValueFromPosition(0, maximum_, pixel - top, bottom - top, false);
}

void SliderBank::startRepeat(QStyle::SubControl part, int delay) {
    // The action is set even when it is None, so a later triggerAction with it does nothing.
    repeatAction_ = actionOf(part);
    if (repeatAction_ == Action::None) return;
    repeatStarted_ = false;
    // The first shot comes after `delay`; timerEvent then switches to the repeat interval.
    repeatTimer_.start(delay, this);
}

void SliderBank::stopPress() {
    // Press state is cleared before the repaint, so the bar is drawn with no pressed part.
    repeatTimer_.stop();
    repeatAction_ = Action::None;
    const int i = pressedBar_;
    const QStyle::SubControl part = pressedPart_;
    pressedBar_ = -1;
    pressedPart_ = QStyle::SC_None;
    if (i < 0) return;
    update(bar(i).place);
    // Ending a thumb press lets the thumb go, which may send the drag's final Change.
    if (part == QStyle::SC_ScrollBarSlider) setThumbDown(i, false);
}

void SliderBank::mousePressEvent(QMouseEvent* event) {
    const int i = barAt(event->position().toPoint());
    if (i < 0) {
        // A press between the bars is passed on to the parent.
        event->ignore();
        return;
    }
    // A press on a bar gives it the focus, with any button, as a click on a control does.
    if (!hasFocus()) {
        // current_ is set before setFocus, so focusInEvent keeps this bar for a mouse focus
        // reason.
        current_ = i;
        setFocus(Qt::MouseFocusReason);
    } else {
        moveFocusTo(i);
    }
    // A new press ends any press still repeating.
    if (repeatTimer_.isActive()) stopPress();

    QStyle* style = thumbStyle();
    const bool middleJumps = style->styleHint(QStyle::SH_ScrollBar_MiddleClickAbsolutePosition, nullptr, nullptr);
    // With maximum 0, another button held, or a button this style does not use, the press only
    // gives the focus.
    if (maximum_ == 0 || (event->buttons() & ~event->button()) ||
        !(event->button() == Qt::LeftButton || (middleJumps && event->button() == Qt::MiddleButton)))
        return;

    const QStyleOptionSlider option = styleOption(i);
    const QPoint local = event->position().toPoint() - bar(i).place.topLeft();
    pressedBar_ = i;
    // The hit part is what this press will act on and repeat.
    pressedPart_ = style->hitTestComplexControl(QStyle::CC_ScrollBar, &option, local, nullptr);
    pointerOutsidePressedPart_ = false;
    const QRect thumb = style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, nullptr);
    // The value before the press, which a drag strayed too far returns to.
    snapBackValue_ = value(i);
    // Keeps the grab point, so a drag does not make the thumb jump under the pointer.
    if (pressedPart_ == QStyle::SC_ScrollBarSlider) clickOffset_ = local.y() - thumb.y();

    const bool pagePart = pressedPart_ == QStyle::SC_ScrollBarAddPage || pressedPart_ == QStyle::SC_ScrollBarSubPage;
    if (pagePart && ((middleJumps && event->button() == Qt::MiddleButton) ||
                     (event->button() == Qt::LeftButton &&
                      style->styleHint(QStyle::SH_ScrollBar_LeftClickAbsolutePosition, &option, nullptr)))) {
        // This style's trough click takes the thumb there, and the drag goes on from it.
        setValue(i, valueAtPixel(i, local.y() - thumb.height() / 2));
        if (pressedBar_ != i) return;  // let go while the change was handled
        pressedPart_ = QStyle::SC_ScrollBarSlider;
        // The drag that follows keeps the pointer at the thumb's middle.
        clickOffset_ = thumb.height() / 2;
    }
    // Starts the repeat and acts once at once; a thumb press has the action None, so it acts on
    // nothing.
    startRepeat(pressedPart_, kRepeatDelay);
    triggerAction(i, repeatAction_);
    // A handler of that action's report may have ended the press, and then nothing more is done.
    if (pressedBar_ != i) return;
    update(bar(i).place);
    // From here on, each drag value is reported as a Scroll.
    if (pressedPart_ == QStyle::SC_ScrollBarSlider) setThumbDown(i, true);
}

void SliderBank::mouseMoveEvent(QMouseEvent* event) {
    const int i = pressedBar_;
    // A move with no press is passed on to the parent.
    if (i < 0 || pressedPart_ == QStyle::SC_None) {
        event->ignore();
        return;
    }
    QStyle* style = thumbStyle();
    const QStyleOptionSlider option = styleOption(i);
    if (!(event->buttons() & Qt::LeftButton ||
          ((event->buttons() & Qt::MiddleButton) &&
           style->styleHint(QStyle::SH_ScrollBar_MiddleClickAbsolutePosition, &option, nullptr))))
        return;
    const QPoint local = event->position().toPoint() - bar(i).place.topLeft();
    if (pressedPart_ == QStyle::SC_ScrollBarSlider) {
        // The new thumb top is the pointer less the grab offset.
        int to = valueAtPixel(i, local.y() - clickOffset_);
        // A negative distance means the style never snaps back. Beyond that many pixels outside
        // the bar, the value goes back to its value at the press; moving back inside resumes the
        // drag.
        const int stray = style->pixelMetric(QStyle::PM_MaximumDragDistance, &option, nullptr);
        if (stray >= 0 &&
            !QRect(QPoint(0, 0), bar(i).place.size()).adjusted(-stray, -stray, stray, stray).contains(local))
            to = snapBackValue_;
        setValue(i, to);
        return;
    }
    // Styles that go on scrolling with the pointer off the part leave the repeat running.
    if (style->styleHint(QStyle::SH_ScrollBar_ScrollWhenPointerLeavesControl, &option, nullptr)) return;
    // Repeating stops while the pointer is off the pressed part and starts again on it.
    const QRect part = style->subControlRect(QStyle::CC_ScrollBar, &option, pressedPart_, nullptr);
    // Goes on only when the pointer has just crossed the part's edge. Inside while marked outside
    // means it came back; outside while marked inside means it left.
    if (part.contains(local) != pointerOutsidePressedPart_) return;
    pointerOutsidePressedPart_ = !pointerOutsidePressedPart_;
    if (pointerOutsidePressedPart_) {
        // Leaving stops the repeat and repaints the part unsunken.
        repeatTimer_.stop();
        repeatAction_ = Action::None;
        update(bar(i).place);
    } else {
        // Coming back restarts with the full delay and acts once at once.
        startRepeat(pressedPart_, kRepeatDelay);
        triggerAction(i, repeatAction_);
    }
}

void SliderBank::mouseReleaseEvent(QMouseEvent* event) {
    // A release with no press is passed on to the parent.
    if (pressedBar_ < 0) {
        event->ignore();
        return;
    }
    if (event->buttons() & ~event->button()) return;  // another button is still down
    stopPress();
}

void SliderBank::timerEvent(QTimerEvent* event) {
    // Other timers go to QWidget.
    if (event->timerId() != repeatTimer_.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    // The first shot, after kRepeatDelay, restarts the same timer at kRepeatInterval. A 700 ms
    // hold acts at 0, 500, 550, 600, 650 and 700 ms.
    if (!repeatStarted_) {
        repeatStarted_ = true;
        repeatTimer_.start(kRepeatInterval, this);
    }
    if (pressedBar_ >= 0) triggerAction(pressedBar_, repeatAction_);
}

void SliderBank::wheelEvent(QWheelEvent* event) {
    // Starts ignored, so a wheel turn that moves nothing reaches the parent.
    event->ignore();
    const int i = barAt(event->position().toPoint());
    if (i < 0) return;
    // A leftover part of a step belongs to one bar only.
    if (i != wheelBar_) wheelRest_ = 0;
    wheelBar_ = i;
    // A vertical wheel turned away from the user moves the thumb up; a sideways one turns
    // the same way as seen on a horizontal bar.
    const QPoint angle = event->angleDelta();
    const bool sideways = std::abs(angle.x()) > std::abs(angle.y());
    // One notch of 120 gives 1; a fine wheel's 60 gives 0.5.
    const double notches = double(sideways ? angle.x() : angle.y()) / kWheelNotch;
    int steps = 0;
    if (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) {
        // Ctrl or Shift moves a page per notch, at most one page per event; int cuts toward zero.
        steps = std::clamp(int(notches * kPageStep), -kPageStep, kPageStep);
        wheelRest_ = 0;
    } else {
        // With 3 wheel scroll lines, one notch is 3 steps.
        const double lines = QApplication::wheelScrollLines() * notches * kSingleStep;
        // Turning the other way drops a rest of the opposite sign.
        if (wheelRest_ != 0 && notches / wheelRest_ < 0) wheelRest_ = 0;
        wheelRest_ += lines;
        // Whole steps move now and the fraction stays. With 3 lines and half a notch: 1.5 gives
        // one step, leaving 0.5. Steps past a page are cut and lost, since the rest drops only the
        // whole part.
        steps = std::clamp(int(wheelRest_), -kPageStep, kPageStep);
        wheelRest_ -= int(wheelRest_);
        if (steps == 0) {
            // Less than a step so far: kept for the next turn, unless the thumb is at that end.
            if ((wheelRest_ > 0 && value(i) > 0) || (wheelRest_ < 0 && value(i) < maximum_))
                event->accept();
            else
                wheelRest_ = 0;
            return;
        }
    }
    const int before = value(i);
    // A positive turn lowers the value, so the thumb goes up.
    setValue(i, before - steps);
    // At an end nothing moved, so the rest is dropped and the event goes on to the parent.
    if (value(i) == before)
        wheelRest_ = 0;
    else
        event->accept();
}

void SliderBank::keyPressEvent(QKeyEvent* event) {
    // Left and Right follow the layout direction: in right-to-left, Left is StepDown.
    const bool rightToLeft = isRightToLeft();
    Action action = Action::None;
    switch (event->key()) {
        case Qt::Key_Left:
            action = rightToLeft ? Action::StepDown : Action::StepUp;
            break;
        case Qt::Key_Right:
            action = rightToLeft ? Action::StepUp : Action::StepDown;
            break;
        case Qt::Key_Up:
            action = Action::StepUp;
            break;
        case Qt::Key_Down:
            action = Action::StepDown;
            break;
        case Qt::Key_PageUp:
            action = Action::PageUp;
            break;
        case Qt::Key_PageDown:
            action = Action::PageDown;
            break;
        case Qt::Key_Home:
            action = Action::ToTop;
            break;
        case Qt::Key_End:
            action = Action::ToBottom;
            break;
        default:
            // Other keys go to the parent.
            event->ignore();
            return;
    }
    // Keys act only on the focused bar, and only while it is shown.
    if (bar(current_).visible) triggerAction(current_, action);
}

void SliderBank::contextMenuEvent(QContextMenuEvent* event) {
    int i = -1;
    QPoint global = event->globalPos();
    // A menu asked for from the keyboard opens at the centre of the focused bar; a mouse one opens
    // on the bar under the pointer.
    if (event->reason() == QContextMenuEvent::Keyboard && bar(current_).visible) {
        i = current_;
        global = mapToGlobal(bar(i).place.center());
    } else {
        i = barAt(event->pos());
    }
    // With no bar or no handler, the parent may show its own menu.
    if (i < 0 || !onContextMenu) {
        event->ignore();
        return;
    }
    onContextMenu(i, global);
}

void SliderBank::hideEvent(QHideEvent* event) {
    // Hiding ends any press, so no repeat timer or held thumb outlasts it.
    if (pressedBar_ >= 0) stopPress();
    QWidget::hideEvent(event);
}

void SliderBank::updateHover(const QPoint& point) {
    const int i = barAt(point);
    QStyle::SubControl part = QStyle::SC_None;
    if (i >= 0) {
        const QStyleOptionSlider option = styleOption(i);
        // The hovered part, found in the bar's own coordinates.
        part =
            thumbStyle()->hitTestComplexControl(QStyle::CC_ScrollBar, &option, point - bar(i).place.topLeft(), nullptr);
    }
    // Repaints only when the hovered bar or part changes, and both the old and the new bar then.
    if (i == hoverBar_ && part == hoverPart_) return;
    if (hoverBar_ >= 0) update(bar(hoverBar_).place);
    hoverBar_ = i;
    hoverPart_ = part;
    if (i >= 0) update(bar(i).place);
}

bool SliderBank::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::HoverEnter:
        case QEvent::HoverMove:
            updateHover(static_cast<QHoverEvent*>(event)->position().toPoint());
            break;
        case QEvent::HoverLeave:
            // A point off the widget, so that no bar stays hovered.
            updateHover(QPoint(-1, -1));
            break;
        default:
            break;
    }
    // Hover events are not consumed; QWidget still handles every event.
    return QWidget::event(event);
}

// ---- drawing ----

void SliderBank::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect dirty = event->rect();
    // Labels use the widget's style, while the bars use thumbStyle().
    QStyle* style = this->style();
    // The labels lie under the bars: where a number stands below a bar of the row above,
    // the bar is drawn over it, as it takes the clicks there.
    QPalette numbers = palette();
    // A copy of the palette in which only the numbers take numberColor_.
    numbers.setColor(QPalette::WindowText, numberColor_);
    constexpr int kLabelAlignment = Qt::AlignHCenter | Qt::AlignTop;
    for (const Bar& b : bars_) {
        if (!b.visible) continue;
        // Only labels that meet the dirty rectangle are drawn.
        if (!b.valueText.isEmpty() && b.valuePlace.intersects(dirty))
            style->drawItemText(&painter, b.valuePlace, kLabelAlignment, palette(), isEnabled(), b.valueText,
                                QPalette::WindowText);
        if (!b.numberText.isEmpty() && b.numberPlace.intersects(dirty))
            style->drawItemText(&painter, b.numberPlace, kLabelAlignment, numbers, isEnabled(), b.numberText,
                                QPalette::WindowText);
    }
    QStyle* bars = thumbStyle();
    for (int i = 0; i < count(); ++i) {
        const Bar& b = bar(i);
        // Bars with an empty place are skipped, as they have nothing to draw.
        if (!b.visible || !b.place.intersects(dirty) || b.place.isEmpty()) continue;
        const QStyleOptionSlider option = styleOption(i);
        painter.save();
        // option.rect starts at the bar's own origin, so the painter is moved there.
        painter.translate(b.place.topLeft());
        bars->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, nullptr);
        if (option.state & QStyle::State_HasFocus) {
            // The bar that keys move is framed in the focus colour.
            painter.setPen(palette().color(QPalette::Highlight));
            painter.setBrush(Qt::NoBrush);
            // Shrunk by one pixel so that the frame lies inside the bar.
            painter.drawRect(option.rect.adjusted(0, 0, -1, -1));
        }
        painter.restore();
    }
}

}  // namespace zelk
