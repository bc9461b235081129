// SPDX-License-Identifier: GPL-3.0-or-later
// The drawn slider bank of a real slider panel, driven as a user drives it: Tab and Shift+Tab
// through the sliders and on, the wheel, the keys, a held arrow, the focus frame, and what
// assistive technology reads and sets. The MIDI bytes come from the recording service.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QWheelEvent>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "SliderHarness.h"
#include "model/SetupDefaults.h"
#include "panels/sliders/SliderBank.h"
#include "panels/sliders/SliderPanel.h"
#include "support/FakeEnv.h"
#include "support/SliderDrive.h"

namespace zelk {
namespace {

using Msg = std::array<int, 3>;
using Msgs = std::vector<Msg>;
Msg cc(int chan, int ctl, int v) { return {0xB0 + chan, ctl, v}; }

struct Harness : test::SliderHarness {
    using SliderHarness::SliderHarness;
    QString controllerBox() { return panel->findChild<QLineEdit*>(QStringLiteral("controllerBox"))->text(); }
    void wheel(int i, int angle, Qt::KeyboardModifiers modifiers = {}) {
        const QPoint at = slider(i).inBank(test::subControl(slider(i), QStyle::SC_ScrollBarGroove).center());
        QWheelEvent event(at, bank().mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&bank(), &event);
    }
};

// Tab goes from the window through every visible slider, each selected as it takes the focus,
// and on to the tool strip; Shift+Tab comes back from there to the last visible slider.
TEST(SliderBank, TabAndShiftTabGoThroughTheVisibleSlidersAndOn) {
    const struct {
        int panelIndex;
        bool view64;
        int last;
    } table[] = {{0, true, 63}, {0, false, 31}, {4, true, 31}};
    for (const auto& c : table) {
        Harness h(c.panelIndex, [&](PanelRecord& r) { r.view64 = c.view64 ? kTrue : kFalse; });
        QTest::keyClick(h.panel.get(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), h.slider(0)) << c.panelIndex;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), h.slider(1)) << c.panelIndex;
        EXPECT_EQ(h.panel->selectedSlider(), 1);
        EXPECT_EQ(h.controllerBox(), "1");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), h.slider(0)) << c.panelIndex;
        EXPECT_EQ(h.controllerBox(), "0");
        for (int i = 1; i <= c.last; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), h.slider(c.last)) << c.panelIndex << " " << c.view64;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* after = QApplication::focusWidget();
        ASSERT_NE(after, nullptr);
        EXPECT_NE(after, &h.bank()) << c.panelIndex << " " << c.view64 << ": the focus went on to the tool strip";
        EXPECT_TRUE(h.panel->isAncestorOf(after));
        QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), h.slider(c.last)) << c.panelIndex << " " << c.view64;
        EXPECT_TRUE(h.msgs().empty()) << "moving the focus sends nothing";
    }
}

// A bar that goes out of sight takes the focus along to what comes next.
TEST(SliderBank, TheFocusLeavesASliderThatTheViewHides) {
    Harness h(0);
    h.slider(40).setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), h.slider(40));
    QTest::mouseClick(h.panel->findChild<QRadioButton*>(QStringLiteral("view32Button")), Qt::LeftButton);
    EXPECT_FALSE(h.slider(40)->isVisible());
    EXPECT_NE(QApplication::focusWidget(), &h.bank());
}

// A click on a slider gives it the focus and selects it; a click between the sliders does not.
TEST(SliderBank, AClickSelectsTheSliderUnderThePointerOnly) {
    Harness h(0);
    test::mouseClick(h.slider(7), test::subControl(h.slider(7), QStyle::SC_ScrollBarGroove).center(), Qt::RightButton);
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    EXPECT_EQ(QApplication::focusWidget(), h.slider(7));
    EXPECT_EQ(h.controllerBox(), "7");
    const QRect seven = h.slider(7)->geometry(), eight = h.slider(8)->geometry();
    ASSERT_LT(seven.right() + 1, eight.left()) << "a gap between the sliders";
    QTest::mouseClick(&h.bank(), Qt::LeftButton, {}, QPoint(seven.right() + 1, seven.center().y()));
    EXPECT_EQ(QApplication::focusWidget(), h.slider(7));
    EXPECT_TRUE(h.msgs().empty());
}

// Keys on the focused slider: the arrows step (Left and Up upwards), the page keys jump 16,
// Home and End go to the ends. Each is one Change with its message.
TEST(SliderBank, KeysMoveTheFocusedSlider) {
    Harness h(0, [](PanelRecord& r) { r.values[2] = 64; });
    h.slider(2).setFocus(Qt::MouseFocusReason);
    const struct {
        Qt::Key key;
        int position;
    } table[] = {{Qt::Key_Up, 65},     {Qt::Key_Left, 66},     {Qt::Key_Down, 65},  {Qt::Key_Right, 64},
                 {Qt::Key_PageUp, 80}, {Qt::Key_PageDown, 64}, {Qt::Key_Home, 127}, {Qt::Key_End, 0}};
    for (const auto& c : table) {
        h.t.midi.clear();
        QTest::keyClick(&h.bank(), c.key);
        EXPECT_EQ(h.panel->position(2), c.position) << c.key;
        EXPECT_EQ(h.msgs(), (Msgs{cc(0, 2, c.position)})) << c.key;
    }
    h.t.midi.clear();
    QTest::keyClick(&h.bank(), Qt::Key_End);  // at the end already: nothing moves, nothing is sent
    EXPECT_TRUE(h.msgs().empty());
}

// The wheel: a notch away from the user moves the thumb up by the desktop's wheel lines, with
// Ctrl or Shift by a page; at an end nothing is sent.
TEST(SliderBank, TheWheelMovesTheSliderUnderThePointer) {
    Harness h(1);
    const int lines = QApplication::wheelScrollLines();
    ASSERT_GT(lines, 0);
    h.wheel(4, 120);
    EXPECT_EQ(h.panel->position(4), std::min(lines, 16));
    EXPECT_EQ(h.msgs(), (Msgs{cc(0, 4, std::min(lines, 16))}));
    h.t.midi.clear();
    h.wheel(4, 120, Qt::ControlModifier);
    EXPECT_EQ(h.panel->position(4), std::min(lines, 16) + 16);
    h.wheel(4, -120, Qt::ShiftModifier);
    h.wheel(4, -240);
    EXPECT_EQ(h.panel->position(4), std::max(0, std::min(lines, 16) - 2 * lines));
    h.t.midi.clear();
    h.wheel(9, -120);  // at the bottom already
    EXPECT_TRUE(h.msgs().empty());
}

// An arrow held down steps once at the press, then again and again until it is let go.
TEST(SliderBank, AHeldArrowRepeats) {
    Harness h(0);
    const QPoint arrow = h.slider(3).inBank(test::subControl(h.slider(3), QStyle::SC_ScrollBarSubLine).center());
    QTest::mousePress(&h.bank(), Qt::LeftButton, {}, arrow);
    EXPECT_EQ(h.panel->position(3), 1);
    QTest::qWait(900);
    QTest::mouseRelease(&h.bank(), Qt::LeftButton, {}, arrow);
    const int held = h.panel->position(3);
    EXPECT_GE(held, 3) << "repeated while held";
    QTest::qWait(200);
    EXPECT_EQ(h.panel->position(3), held) << "no step after the release";
    ASSERT_EQ(h.msgs().size(), static_cast<std::size_t>(held));
    for (int k = 0; k < held; ++k) EXPECT_EQ(h.msgs()[static_cast<std::size_t>(k)], cc(0, 3, k + 1));
}

// The slider that keys move is framed in the focus colour; no frame without the focus.
TEST(SliderBank, TheFocusedSliderIsFramedInTheFocusColour) {
    Harness h(0);
    const QColor focus = h.bank().palette().color(QPalette::Highlight);
    const auto corner = [&](int i) {
        return h.bank().grab(h.slider(i)->geometry()).toImage().pixelColor(0, h.slider(i)->height() / 2);
    };
    EXPECT_NE(corner(5), focus);
    h.slider(5).setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), h.slider(5));
    EXPECT_EQ(corner(5), focus);
    EXPECT_NE(corner(6), focus);
}

// What assistive technology finds: one scroll bar per slider, named by its controller number
// and comment, with the position as its value; setting the value moves the slider as a user
// does, and the focused slider is the bank's focus child.
TEST(SliderBank, EverySliderIsAnAccessibleScrollBar) {
    Harness h(0, [](PanelRecord& r) {
        r.cc_offset = 10;
        r.comments[5] = "Filter\r\ncutoff";
        r.values[5] = 33;
        r.view64 = kFalse;
    });
    QAccessibleInterface* bank = QAccessible::queryAccessibleInterface(&h.bank());
    ASSERT_NE(bank, nullptr);
    ASSERT_EQ(bank->childCount(), 64);
    QAccessibleInterface* five = bank->child(5);
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(five->role(), QAccessible::ScrollBar);
    EXPECT_EQ(five->text(QAccessible::Name), "CC 15: Filter cutoff");
    EXPECT_EQ(bank->child(6)->text(QAccessible::Name), "CC 16");
    EXPECT_EQ(bank->indexOfChild(five), 5);
    EXPECT_EQ(five->parent(), bank);
    EXPECT_FALSE(five->state().invisible);
    EXPECT_TRUE(bank->child(40)->state().invisible) << "hidden in the 32 view";
    EXPECT_EQ(five->rect(),
              QRect(h.bank().mapToGlobal(h.slider(5)->geometry().topLeft()), h.slider(5)->geometry().size()));
    EXPECT_EQ(bank->childAt(five->rect().center().x(), five->rect().center().y()), five);

    QAccessibleValueInterface* value = five->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->currentValue().toInt(), 33);
    EXPECT_EQ(value->minimumValue().toInt(), 0);
    EXPECT_EQ(value->maximumValue().toInt(), 127);
    value->setCurrentValue(100);
    EXPECT_EQ(h.panel->position(5), 100);
    EXPECT_EQ(h.msgs(), (Msgs{cc(0, 15, 100)}));
    EXPECT_EQ(five->text(QAccessible::Value), "100");

    EXPECT_EQ(bank->focusChild(), nullptr);
    h.slider(5).setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(bank->focusChild(), five);
    EXPECT_TRUE(five->state().focused);
    // A learned or typed controller number renames the slider.
    auto* controllerBox = h.panel->findChild<QLineEdit*>(QStringLiteral("controllerBox"));
    controllerBox->setFocus();
    controllerBox->setText("20");
    h.panel->findChild<QPlainTextEdit*>(QStringLiteral("commentBox"))->setFocus();
    EXPECT_EQ(five->text(QAccessible::Name), "CC 20: Filter cutoff");

    Harness fourteen(4);
    QAccessibleInterface* pairs = QAccessible::queryAccessibleInterface(&fourteen.bank());
    ASSERT_EQ(pairs->childCount(), 32);
    EXPECT_EQ(pairs->child(2)->text(QAccessible::Name), "CC 2 and 34");
    EXPECT_EQ(pairs->child(2)->valueInterface()->maximumValue().toInt(), 16383);
}

}  // namespace
}  // namespace zelk
