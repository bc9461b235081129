// SPDX-License-Identifier: GPL-3.0-or-later
// The slider panels driven through their real scroll bars, boxes and buttons; the MIDI bytes
// are read from the recording service.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QStyleOptionSlider>
#include <QTest>
#include <array>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

#include "SliderHarness.h"
#include "model/SetupDefaults.h"
#include "panels/sliders/SliderPanel.h"
#include "support/FakeEnv.h"
#include "support/SliderDrive.h"

namespace zelk {
namespace {

using test::clickArrow;
using test::dragThumb;
using test::keyClick;
using test::mouseClick;
using test::subControl;
using Msg = std::array<int, 3>;

// A label above (controller number) or below (position) slider i, drawn by the bank.
struct LabelView {
    const SliderBank* bank;
    int i;
    bool number;
    const LabelView* operator->() const { return this; }
    QRect geometry() const { return number ? bank->numberGeometry(i) : bank->valueGeometry(i); }
    int y() const { return geometry().y(); }
    bool isVisible() const { return bank->isVisible() && bank->isBarVisible(i); }
    QString text() const { return number ? bank->numberText(i) : bank->valueText(i); }
};
using Msgs = std::vector<Msg>;

struct Harness : test::SliderHarness {
    using SliderHarness::SliderHarness;
    // The slider under a point of the panel, or -1: the bank covers the panel under its tool strip.
    int sliderAt(const QPoint& point) {
        return panel->childAt(point) == &panel->bank() ? panel->bank().barAt(point) : -1;
    }
    template <class W>
    W* child(const char* name) {
        W* w = panel->findChild<W*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QLineEdit* box(const char* name) { return child<QLineEdit>(name); }
    LabelView valueLabel(int i) { return {&panel->bank(), i, false}; }
    LabelView numberLabel(int i) { return {&panel->bank(), i, true}; }
    QString valueText(int i) { return valueLabel(i)->text(); }
    QString numberText(int i) { return numberLabel(i)->text(); }
    // Types into a box and leaves it, as a user does.
    void typeAndLeave(const char* name, const QString& text) {
        QLineEdit* b = box(name);
        b->setFocus();
        b->setText(text);
        child<QPushButton>("sendCurrentButton")->setFocus();
        QApplication::processEvents();
    }
    void focusSlider(int i) {
        slider(i)->setFocus();
        QApplication::processEvents();
    }
};

// Whether a box shows its whole text from its first character: the text's width in the box's
// font, with the cursor after it, fits the width the box lays it out in (its contents less
// the frame and the two pixels a line edit keeps free on each side), and the box shows it
// from position 0.
void expectShownWhole(QLineEdit* box, const char* what) {
    QStyleOptionFrame option;
    option.initFrom(box);
    option.rect = box->rect();
    option.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box);
    const QRect contents = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
    EXPECT_LE(box->fontMetrics().horizontalAdvance(box->text()) + 1, contents.width() - 4)
        << what << " " << box->objectName().toStdString() << " '" << box->text().toStdString() << "'";
    EXPECT_EQ(box->cursorPosition(), 0) << what << " " << box->objectName().toStdString();
}

Msg cc(int chan, int ctl, int v) { return {0xB0 + chan, ctl, v}; }

// A value as the Current Value box writes it: seven decimals, trailing zeros dropped, the
// point kept (0.5 -> "0.5", 1 -> "1.").
QString sevenDecimals(double v) {
    QString text = QString::number(v, 'f', 7);
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    return text;
}

// ---- moving a slider ----

struct OptionCase {
    bool update, always;
};

class DragOptions : public ::testing::TestWithParam<OptionCase> {};

TEST_P(DragOptions, MessagesFollowThumbDisplayPerOption) {
    const OptionCase oc = GetParam();
    Harness h(0);
    h.t.options.update = oc.update;
    h.t.options.always = oc.always;
    h.box("currentValueBox")->setText("keep");
    const test::SliderHandle bar = h.slider(5);
    int during = -1;
    QString labelDuring, currentValueDuring;
    dragThumb(bar, -60, 6, [&] {
        during = h.panel->position(5);
        labelDuring = h.valueText(5);
        currentValueDuring = h.box("currentValueBox")->text();
    });
    const int final = h.panel->position(5);
    ASSERT_GT(during, 0);
    ASSERT_EQ(final, during);
    const Msgs m = h.msgs();
    // One message per position the thumb passed, then the final one again from the settled move.
    ASSERT_GE(m.size(), 3u);
    for (std::size_t k = 0; k + 1 < m.size(); ++k) {
        EXPECT_EQ(m[k][0], 0xB0);
        EXPECT_EQ(m[k][1], 5);
        if (k > 0) EXPECT_GT(m[k][2], m[k - 1][2]);
    }
    EXPECT_EQ(m.back(), cc(0, 5, final));
    EXPECT_EQ(m[m.size() - 2], cc(0, 5, final));

    const QString shown = QString::fromStdString(" ") + QString::number(final);
    if (!oc.update) {
        EXPECT_EQ(labelDuring, " 0");
        EXPECT_EQ(h.valueText(5), " 0");
        EXPECT_EQ(h.box("currentValueBox")->text(), "keep");
    } else if (!oc.always) {
        // Pressing the thumb selected the slider at its old position.
        EXPECT_EQ(labelDuring, " 0");
        EXPECT_EQ(currentValueDuring, "0.");
        EXPECT_EQ(h.valueText(5), shown);
        EXPECT_NE(h.box("currentValueBox")->text(), "keep");
    } else {
        EXPECT_EQ(labelDuring, shown);
        EXPECT_EQ(currentValueDuring, sevenDecimals(during / 127.0));
        EXPECT_EQ(h.valueText(5), shown);
    }
}

INSTANTIATE_TEST_SUITE_P(All, DragOptions,
                         ::testing::Values(OptionCase{false, false}, OptionCase{true, false}, OptionCase{true, true}));

TEST(SliderPanel, ArrowClickWithAutoNoteSendsThreeMessages) {
    Harness h(1, [](PanelRecord& r) { r.chan = 4; });
    h.t.options.autoNoteOn = true;
    clickArrow(h.slider(9), true);
    EXPECT_EQ(h.panel->position(9), 1);
    EXPECT_EQ(h.msgs(), (Msgs{{0x94, 60, 64}, cc(4, 9, 1), {0x84, 60, 0}}));
    h.t.midi.clear();
    clickArrow(h.slider(9), false);
    EXPECT_EQ(h.msgs(), (Msgs{{0x94, 60, 64}, cc(4, 9, 0), {0x84, 60, 0}}));
}

TEST(SliderPanel, TrackClickAndKeysAreChanges) {
    Harness h(0);
    h.t.options.autoNoteOn = true;
    const QRect above = subControl(h.slider(2), QStyle::SC_ScrollBarSubPage);
    ASSERT_TRUE(above.isValid());
    mouseClick(h.slider(2), above.center());
    EXPECT_EQ(h.panel->position(2), 16);
    EXPECT_EQ(h.msgs(), (Msgs{{0x90, 60, 64}, cc(0, 2, 16), {0x80, 60, 0}}));
    h.t.midi.clear();
    h.focusSlider(2);
    keyClick(h.slider(2), Qt::Key_Up);
    keyClick(h.slider(2), Qt::Key_PageDown);
    EXPECT_EQ(h.panel->position(2), 1);
    EXPECT_EQ(h.msgs(),
              (Msgs{{0x90, 60, 64}, cc(0, 2, 17), {0x80, 60, 0}, {0x90, 60, 64}, cc(0, 2, 1), {0x80, 60, 0}}));
}

TEST(SliderPanel, ChannelBox3SendsOnChannel3) {
    Harness h(0);
    h.box("channelBox")->setText("3");
    dragThumb(h.slider(5), -2000, 4);
    ASSERT_EQ(h.panel->position(5), 127);
    EXPECT_EQ(h.msgs().back(), (Msg{0xB2, 0x05, 0x7F}));
    for (const Msg& m : h.msgs()) EXPECT_EQ(m[0], 0xB2);
}

TEST(SliderPanel, SelectingShowsLinearValueThenMovingShowsCurve) {
    Harness h(0, [](PanelRecord& r) {
        r.curve[3] = 0.01f;
        r.values[3] = 63;
        r.min_val[3] = 0.123456789f;
        r.comments[3] = "a\r\nb";
    });
    h.focusSlider(3);
    EXPECT_EQ(h.panel->selectedSlider(), 3);
    EXPECT_EQ(h.box("controllerBox")->text(), "3");
    EXPECT_EQ(h.box("curveBox")->text(), "0.01");
    EXPECT_EQ(h.box("minimumBox")->text(), "0.1234568");
    EXPECT_EQ(h.rec().min_val[3], 0.1234568f);  // stored back from the box
    EXPECT_EQ(h.child<QPlainTextEdit>("commentBox")->toPlainText(), "a\nb");
    EXPECT_EQ(h.rec().comments[3], "a\r\nb");
    EXPECT_EQ(h.box("currentValueBox")->text(), "0.5582774");  // linear: 0.1234568 + (1 - 0.1234568) * 63/127
    h.rec().min_val[3] = 0;
    keyClick(h.slider(3), Qt::Key_Up);
    EXPECT_EQ(h.box("currentValueBox")->text(), "0.0927572");
    EXPECT_TRUE(h.msgs().empty() == false);
}

// A panel's first focus is on the window itself: its first keys play the keyboard and move
// no slider, and the tool strip keeps its start texts until a slider is chosen.
TEST(SliderPanel, FirstFocusIsOnTheWindowAndSendsNothing) {
    const struct {
        int panelIndex;
        const char* comment;
    } table[] = {{0, "Text3"}, {4, "text3"}};
    for (const auto& c : table) {
        Harness h(c.panelIndex);
        QWidget* focused = QApplication::focusWidget();
        EXPECT_EQ(focused, h.panel.get()) << c.panelIndex;
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, Qt::Key_Up);
        QTest::keyClick(focused, Qt::Key_Down);
        EXPECT_TRUE(h.msgs().empty()) << c.panelIndex;
        EXPECT_EQ(h.t.keys.downs, (std::vector<std::pair<int, int>>{{0x26, 0}, {0x28, 0}})) << c.panelIndex;
        EXPECT_EQ(h.box("controllerBox")->text(), "11") << c.panelIndex;
        EXPECT_EQ(h.child<QPlainTextEdit>("commentBox")->toPlainText(), c.comment) << c.panelIndex;
        EXPECT_EQ(h.box("minimumBox")->text(), "Text4") << c.panelIndex;
        EXPECT_EQ(h.box("maximumBox")->text(), "Text5") << c.panelIndex;
        EXPECT_EQ(h.box("curveBox")->text(), "Linear") << c.panelIndex;
        // Tab chooses the first slider.
        QTest::keyClick(focused, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), h.slider(0)) << c.panelIndex;
        EXPECT_EQ(h.box("controllerBox")->text(), "0") << c.panelIndex;
        EXPECT_TRUE(h.msgs().empty()) << c.panelIndex;
    }
}

TEST(SliderPanel, UpdateOptionOffDoesNotSelect) {
    Harness h(0);
    h.focusSlider(4);
    h.t.options.update = false;
    h.focusSlider(7);
    EXPECT_EQ(h.panel->selectedSlider(), 4);
    EXPECT_EQ(h.box("controllerBox")->text(), "4");
}

TEST(SliderPanel, ExponentTwoIsUsedAsTypedButStoredAs099) {
    Harness h(0);
    h.focusSlider(0);
    h.box("curveBox")->setText("2");
    EXPECT_EQ(h.rec().curve[0], 0.99f);
    EXPECT_EQ(h.box("curveBox")->text(), "2");
    keyClick(h.slider(0), Qt::Key_PageUp);  // 16: b = 2 bends upwards
    const double shown = h.box("currentValueBox")->text().toDouble();
    EXPECT_GT(shown, 16.0 / 127.0);
    h.focusSlider(1);
    h.focusSlider(0);
    EXPECT_EQ(h.box("curveBox")->text(), "0.99");
}

// ---- 14-bit pairs ----

TEST(SliderPanel14, PairSendsMsbOnlyWhenItChanges) {
    Harness h(4, [](PanelRecord& r) {
        r.values[0] = 8191;
        r.values[3] = 8192;
    });
    clickArrow(h.slider(0), true);
    EXPECT_EQ(h.panel->position(0), 8192);
    EXPECT_EQ(h.msgs(), (Msgs{{0xB0, 0x00, 0x40}, {0xB0, 0x20, 0x00}}));

    // The first movement after loading sends the msb; later ones keep quiet while it stays.
    h.t.midi.clear();
    h.focusSlider(3);
    keyClick(h.slider(3), Qt::Key_Up);
    EXPECT_EQ(h.msgs(), (Msgs{cc(0, 3, 64), cc(0, 35, 1)}));
    h.t.midi.clear();
    for (int k = 0; k < 7; ++k) keyClick(h.slider(3), Qt::Key_Up);
    keyClick(h.slider(3), Qt::Key_Down);
    keyClick(h.slider(3), Qt::Key_Up);
    Msgs want;
    for (int v = 2; v <= 8; ++v) want.push_back(cc(0, 35, v));
    want.push_back(cc(0, 35, 7));
    want.push_back(cc(0, 35, 8));
    EXPECT_EQ(h.msgs(), want);
    h.t.midi.clear();
    for (int k = 0; k < 9; ++k) keyClick(h.slider(3), Qt::Key_Down);
    EXPECT_EQ(h.panel->position(3), 8191);
    EXPECT_EQ(h.msgs().at(h.msgs().size() - 2), cc(0, 3, 63));
    EXPECT_EQ(h.msgs().back(), cc(0, 35, 127));
    EXPECT_EQ(h.valueText(3), " 8191");
}

TEST(SliderPanel14, LsbControllerBoxReroutesTheLsb) {
    Harness h(4);
    h.focusSlider(2);
    EXPECT_EQ(h.box("lsbControllerBox")->text(), "34");
    h.typeAndLeave("lsbControllerBox", "300");
    EXPECT_EQ(h.rec().ctlr[34], 127);
    EXPECT_EQ(h.box("lsbControllerBox")->text(), "127") << "held to 127, the box shows what is sent";
    h.typeAndLeave("lsbControllerBox", "40");
    EXPECT_EQ(h.rec().ctlr[34], 40);
    EXPECT_EQ(h.box("lsbControllerBox")->text(), "40");
    h.t.midi.clear();
    h.slider(2)->setFocus();
    keyClick(h.slider(2), Qt::Key_Up);
    EXPECT_EQ(h.msgs(), (Msgs{cc(0, 2, 0), cc(0, 40, 1)}));
}

TEST(SliderPanel14, TopPositionLabel) {
    Harness h(5);
    dragThumb(h.slider(0), -3000, 3);
    EXPECT_EQ(h.panel->position(0), 16383);
    EXPECT_EQ(h.valueText(0), " 16383");
    EXPECT_EQ(h.msgs().back(), cc(0, 32, 127));
}

// ---- Send Current CCs ----

TEST(SliderPanel, SendCurrentWithAutoNoteFramesAll64) {
    Harness h(0, [](PanelRecord& r) {
        r.values[63] = 99;
        r.view64 = kFalse;
    });
    h.t.options.autoNoteOn = true;
    EXPECT_FALSE(h.slider(40)->isVisible());
    QTest::mouseClick(h.child<QPushButton>("sendCurrentButton"), Qt::LeftButton);
    const Msgs m = h.msgs();
    ASSERT_EQ(m.size(), 66u);
    EXPECT_EQ(m.front(), (Msg{0x90, 60, 64}));
    for (int i = 0; i < 64; ++i) EXPECT_EQ(m[1 + i], cc(0, i, i == 63 ? 99 : 0));
    EXPECT_EQ(m.back(), (Msg{0x80, 60, 0}));
}

TEST(SliderPanel14, SendCurrentWithAutoNoteSends32Pairs) {
    Harness h(4, [](PanelRecord& r) { r.values[1] = 8200; });
    h.t.options.autoNoteOn = true;
    QTest::mouseClick(h.child<QPushButton>("sendCurrentButton"), Qt::LeftButton);
    const Msgs m = h.msgs();
    ASSERT_EQ(m.size(), 66u);
    EXPECT_EQ(m.front(), (Msg{0x90, 60, 64}));
    EXPECT_EQ(m[3], cc(0, 1, 64));
    EXPECT_EQ(m[4], cc(0, 33, 8));
    EXPECT_EQ(m[63], cc(0, 31, 0));
    EXPECT_EQ(m[64], cc(0, 63, 0));
    EXPECT_EQ(m.back(), (Msg{0x80, 60, 0}));
    // The msb last sent by a movement is untouched: the next step of slider 1 still sends its msb first.
    h.t.midi.clear();
    h.t.options.autoNoteOn = false;
    h.focusSlider(1);
    keyClick(h.slider(1), Qt::Key_Up);
    EXPECT_EQ(h.msgs(), (Msgs{cc(0, 1, 64), cc(0, 33, 9)}));
}

// Send Current CCs lets pending events run between sliders: a channel typed in one of those
// pauses holds from the next message on, up to and with the auto note's note-off.
TEST(SliderPanel, SendCurrentReadsTheChannelAtEachMessage) {
    for (int panelIndex : {0, 4}) {
        Harness h(panelIndex);
        h.t.options.autoNoteOn = true;
        QLineEdit* channelBox = h.box("channelBox");
        // Types channel 5 at the first pause once ten messages have gone.
        std::function<void()> typeChannel = [&] {
            if (h.t.midi.messages().size() < 10)
                QMetaObject::invokeMethod(h.panel.get(), typeChannel, Qt::QueuedConnection);
            else
                channelBox->setText("5");
        };
        QMetaObject::invokeMethod(h.panel.get(), typeChannel, Qt::QueuedConnection);
        QTest::mouseClick(h.child<QPushButton>("sendCurrentButton"), Qt::LeftButton);
        const Msgs m = h.msgs();
        ASSERT_EQ(m.size(), 66u) << panelIndex;
        EXPECT_EQ(m.front(), (Msg{0x90, 60, 64})) << panelIndex;
        EXPECT_EQ(m.back(), (Msg{0x84, 60, 0})) << panelIndex;
        std::size_t changed = 0;
        while (changed < m.size() && (m[changed][0] & 0x0F) == 0) ++changed;
        EXPECT_GE(changed, 10u) << panelIndex;
        EXPECT_LT(changed, m.size() - 1) << panelIndex << ": some controller goes on the new channel";
        for (std::size_t k = changed; k < m.size(); ++k) EXPECT_EQ(m[k][0] & 0x0F, 4) << panelIndex << " " << k;
    }
}

// ---- filling from the record ----

TEST(SliderPanel, FillingSendsStoredNoteOnAndChangedSliders) {
    test::TestEnv t;
    t.state.setup = defaultSetup();
    PanelRecord& r = t.state.panel(2);
    r.note_on = 1;
    r.note_chan = 2;
    r.note_num = 61;
    r.note_vel = 100;
    r.values[7] = 42;
    r.chan = 1;
    r.cc_offset = 3;
    SliderPanel p(2, t.env);
    p.show();
    EXPECT_EQ(t.midi.messages(), (Msgs{{0x92, 61, 100}, cc(1, 10, 42)}));
    EXPECT_EQ(p.windowTitle(), "7bit Slider  3");
    EXPECT_EQ(p.bank().numberText(7), " 10");
    EXPECT_EQ(p.bank().valueText(7), " 42");
    // Showing again is no new loading.
    t.midi.clear();
    p.hide();
    p.show();
    EXPECT_TRUE(t.midi.messages().empty());
}

TEST(SliderPanel, StoringTheWindowStateCopiesItIntoTheRecord) {
    Harness h(4);
    clickArrow(h.slider(6), true);
    QTest::mouseClick(h.child<QCheckBox>("activateNoteBox"), Qt::LeftButton);
    h.panel->move(100, 50);
    h.panel->resize(600, 300);
    h.panel->storeWindowState();
    EXPECT_EQ(h.rec().values[6], 1);
    EXPECT_EQ(h.rec().note_on, 1);
    EXPECT_EQ(h.rec().win_state, 0);
    EXPECT_EQ(h.rec().win_width, h.panel->frameGeometry().width() * 15);
    EXPECT_EQ(h.rec().win_height, h.panel->frameGeometry().height() * 15);
    EXPECT_EQ(h.rec().win_left, h.panel->frameGeometry().x() * 15);
    EXPECT_EQ(h.panel->windowTitle(), "14bit Slider  1");
}

// A close by the window system turns the main window's switch off, then copies the window
// into its record; the window object lives on.
TEST(SliderPanel, WindowSystemCloseTurnsTheSwitchOffAndFillsTheRecord) {
    for (int panelIndex : {1, 5}) {
        Harness h(panelIndex);
        std::vector<int> unchecked;
        h.t.env.uncheckPanelSwitch = [&](int i) {
            unchecked.push_back(i);
            EXPECT_EQ(h.rec().values[2], 0) << "the switch goes off before the record is filled";
            h.panel->hide();
        };
        clickArrow(h.slider(2), true);
        h.panel->close();
        EXPECT_EQ(unchecked, std::vector<int>{panelIndex});
        EXPECT_FALSE(h.panel->isVisible());
        EXPECT_EQ(h.rec().values[2], 1) << panelIndex;
    }
}

// ---- tool strip boxes and bad input ----

TEST(SliderPanel, CcBoxesWithOffset) {
    Harness h(0);
    h.typeAndLeave("ccOffsetBox", "10");
    EXPECT_EQ(h.rec().cc_offset, 10);
    EXPECT_EQ(h.numberText(63), " 73");
    h.focusSlider(6);
    // A number held within the range shows in the box as it is stored and sent; one within
    // it keeps what was typed.
    struct {
        const char* typed;
        int stored;
        const char* label;
        const char* shown;
    } table[] = {
        {"25", 15, " 25", "25"}, {"4", 0, " 10", "10"}, {"300", 117, " 127", "127"}, {"20.5", 10, " 20", "20.5"}};
    for (const auto& c : table) {
        h.typeAndLeave("controllerBox", c.typed);
        EXPECT_EQ(h.rec().ctlr[6], c.stored) << c.typed;
        EXPECT_EQ(h.numberText(6), c.label) << c.typed;
        EXPECT_EQ(h.box("controllerBox")->text(), c.shown) << c.typed;
    }
    const struct {
        const char* typed;
        int stored;
        const char* shown;
    } offsets[] = {{"200", 127, "127"}, {"-5", 0, "0"}, {"12.5", 12, "12.5"}};
    for (const auto& c : offsets) {
        h.typeAndLeave("ccOffsetBox", c.typed);
        EXPECT_EQ(h.rec().cc_offset, c.stored) << c.typed;
        EXPECT_EQ(h.box("ccOffsetBox")->text(), c.shown) << c.typed;
    }
}

TEST(SliderPanel, ChannelBoxLimits) {
    Harness h(0);
    const std::pair<const char*, int> table[] = {{"20", 15}, {"", 0}, {"0", 0}, {"16", 15}, {"2.5", 2}, {"3.5", 2}};
    for (auto [typed, chan] : table) {
        h.box("channelBox")->setText(typed);
        EXPECT_EQ(h.rec().chan, chan) << typed;
        EXPECT_EQ(h.box("channelBox")->text(), typed);
    }
    h.box("channelBox")->setText("20");
    keyClick(h.slider(0), Qt::Key_Up);
    EXPECT_EQ(h.msgs().back()[0], 0xBF);
}

TEST(SliderPanel, RangeAndExponentBoxes) {
    Harness h(0);
    h.focusSlider(2);
    const std::pair<const char*, float> curves[] = {{"1.5", 0.99f}, {"-3", 0.0f}, {"Linear", 0.0f}, {"0.25", 0.25f}};
    for (auto [typed, stored] : curves) {
        h.box("curveBox")->setText(typed);
        EXPECT_EQ(h.rec().curve[2], stored) << typed;
    }
    h.box("minimumBox")->setText("20");
    h.box("maximumBox")->setText("1e300");
    EXPECT_EQ(h.rec().min_val[2], 20.0f);
    EXPECT_EQ(h.rec().max_val[2], 3.40282347e38f);
    h.child<QPlainTextEdit>("commentBox")->setPlainText("x\ny");
    EXPECT_EQ(h.rec().comments[2], "x\r\ny");
}

// Tab in the comment box moves on to the next field; no tab goes into the comment (and so
// into every export).
TEST(SliderPanel, TabLeavesTheCommentBox) {
    for (int panelIndex : {0, 4}) {
        Harness h(panelIndex);
        h.focusSlider(2);
        auto* comment = h.child<QPlainTextEdit>("commentBox");
        comment->setFocus();
        QTest::keyClicks(comment, "ab");
        QTest::keyClick(comment, Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), comment) << panelIndex;
        EXPECT_EQ(comment->toPlainText(), "ab") << panelIndex;
        EXPECT_EQ(h.rec().comments[2], "ab") << panelIndex;
    }
}

TEST(SliderPanel, TestNoteClampsAndStores) {
    Harness h(0);
    // A number held within the range shows in its box as it is sent.
    struct {
        const char *chan, *note, *vel;
        const char *chanAfter, *noteAfter, *velAfter;
        Msg on;
    } table[] = {{"0", "60", "96", "1", "60", "96", {0x90, 60, 96}},
                 {"abc", "61", "97", "1", "61", "97", {0x90, 61, 97}},
                 {"17", "200", "-4", "16", "127", "0", {0x9F, 127, 0}},
                 {"1", "60", "300", "1", "60", "127", {0x90, 60, 127}},
                 {"3", "64.5", "65.5", "3", "64.5", "65.5", {0x92, 64, 66}}};
    auto* check = h.child<QCheckBox>("activateNoteBox");
    for (const auto& c : table) {
        h.box("noteChannelBox")->setText(c.chan);
        h.box("noteNumberBox")->setText(c.note);
        h.box("noteVelocityBox")->setText(c.vel);
        h.t.midi.clear();
        QTest::mouseClick(check, Qt::LeftButton);
        QTest::mouseClick(check, Qt::LeftButton);
        EXPECT_EQ(h.box("noteChannelBox")->text(), c.chanAfter);
        EXPECT_EQ(h.box("noteNumberBox")->text(), c.noteAfter) << c.note;
        EXPECT_EQ(h.box("noteVelocityBox")->text(), c.velAfter) << c.vel;
        Msg off = c.on;
        off[0] -= 0x10;  // the note-off keeps the velocity
        EXPECT_EQ(h.msgs(), (Msgs{c.on, off})) << c.chan;
        EXPECT_EQ(h.rec().note_chan, c.on[0] - 0x90);
        EXPECT_EQ(h.rec().note_num, c.on[1]);
        EXPECT_EQ(h.rec().note_vel, c.on[2]);
    }
}

TEST(SliderPanel, ControllerAbove127FromASetupIsNeverSent) {
    Harness h(0, [](PanelRecord& r) {
        r.ctlr[1] = 200;
        r.chan = 40;  // a channel beyond 15 stays on channel 16
    });
    EXPECT_EQ(h.numberText(1), " 200");
    keyClick(h.slider(1), Qt::Key_Up);
    EXPECT_TRUE(h.msgs().empty());
    keyClick(h.slider(2), Qt::Key_Up);
    EXPECT_EQ(h.msgs(), (Msgs{cc(15, 2, 1)}));
}

// ---- layout ----

int px(int twips) { return twips / 15; }

TEST(SliderPanel, Layout64And32Views) {
    Harness h(0);
    h.panel->resize(h.panel->width(), px(6000));
    QApplication::processEvents();
    EXPECT_EQ(h.slider(0)->y(), px(1410));
    EXPECT_EQ(h.slider(0)->height(), px(1965));
    EXPECT_EQ(h.slider(32)->y(), px(3795));
    EXPECT_EQ(h.slider(32)->height(), px(1965));
    EXPECT_EQ(h.valueLabel(0)->y(), px(3375));
    EXPECT_EQ(h.valueLabel(40)->y(), px(5760));
    EXPECT_EQ(h.child<QFrame>("rowDivider")->y(), px(3615));
    EXPECT_EQ(h.slider(9)->x(), px(30 + 300 * 9 + 120));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    QTest::mouseClick(h.child<QRadioButton>("view32Button"), Qt::LeftButton);
    EXPECT_EQ(h.slider(0)->y(), px(1410));
    EXPECT_EQ(h.slider(0)->height(), px(4350));
    EXPECT_FALSE(h.slider(32)->isVisible());
    EXPECT_FALSE(h.valueLabel(63)->isVisible());
    QTest::mouseClick(h.child<QPushButton>("sendCurrentButton"), Qt::LeftButton);
    EXPECT_EQ(h.msgs().size(), 64u);

    h.t.state.setup.ShowPanels = 0;
    h.panel->setToolStripVisible(false);
    EXPECT_FALSE(h.child<QWidget>("toolStrip")->isVisible());
    EXPECT_EQ(h.numberLabel(0)->y(), 0);
    EXPECT_EQ(h.slider(0)->y(), px(180));
}

// The sliders lie over the labels: a number label never takes a click meant for the
// slider below it, and in the 32 view the hidden row's number labels stay out of sight.
TEST(SliderPanel, SlidersCoverTheNumberLabels) {
    for (bool strip : {true, false}) {
        Harness h(0, [](PanelRecord& r) { r.view64 = kFalse; });
        h.t.state.setup.ShowPanels = strip ? 1 : 0;
        h.panel->setToolStripVisible(strip);
        h.panel->resize(h.panel->width(), px(6000));
        QApplication::processEvents();
        // Started in the 32 view: the lower row's labels were never placed by a layout.
        for (int i = 32; i < 64; ++i) {
            const LabelView number = h.numberLabel(i);
            EXPECT_EQ(h.sliderAt(number->geometry().center()), i - 32) << i << " strip " << strip;
        }
        QTest::mouseClick(h.child<QRadioButton>("view64Button"), Qt::LeftButton);
        for (int i : {0, 17, 32, 63}) {
            const QRect g = h.slider(i)->geometry();
            EXPECT_EQ(h.sliderAt(QPoint(g.center().x(), g.top() + 1)), i) << i << " strip " << strip;
        }
    }
}

// The 32 view hides the lower row's controller numbers with their sliders: a three-digit
// number is wider than a slider and would show between the top row's sliders.
TEST(SliderPanel, The32ViewHidesTheLowerRowsNumbers) {
    Harness h(0, [](PanelRecord& r) {
        r.view64 = kFalse;
        r.cc_offset = 64;  // 96..127 on the lower row
    });
    for (int i = 32; i < 64; ++i) EXPECT_FALSE(h.numberLabel(i)->isVisible()) << "started in the 32 view " << i;
    QTest::mouseClick(h.child<QRadioButton>("view64Button"), Qt::LeftButton);
    for (int i = 32; i < 64; ++i) EXPECT_TRUE(h.numberLabel(i)->isVisible()) << "64 view " << i;
    QTest::mouseClick(h.child<QRadioButton>("view32Button"), Qt::LeftButton);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(h.numberLabel(i)->isVisible(), i < 32) << "32 view " << i;
}

// The number boxes show the longest texts the program puts into them whole, from their first
// character: a current value of five integer digits and seven decimals, range ends of seven
// significant digits, three-digit numbers, an exponent of seven decimals.
TEST(SliderPanel, NumberBoxesShowTheirLongestTextsWhole) {
    const struct {
        int panelIndex;
        const char *current, *moved;
    } table[] = {{0, "-98424.2125984", "-96849.4251969"}, {4, "-99986.7923457", "-99974.5846914"}};
    for (const auto& c : table) {
        Harness h(c.panelIndex, [](PanelRecord& r) {
            r.cc_offset = 100;
            r.ctlr[1] = 27;
            r.ctlr[33] = 27;
            r.min_val[1] = -0.1234568f;
            r.max_val[1] = -1234567.0f;
            r.curve[1] = 0.1234567f;
            r.min_val[2] = -99999.0f;
            r.max_val[2] = 99999.0f;
            r.values[2] = 1;
            r.chan = 15;
            r.note_chan = 15;
            r.note_num = 127;
            r.note_vel = 127;
        });
        h.focusSlider(1);
        const std::pair<const char*, const char*> shown[] = {
            {"controllerBox", "127"},  {"minimumBox", "-0.1234568"}, {"maximumBox", "-1234567."},
            {"curveBox", "0.1234567"}, {"channelBox", "16"},         {"ccOffsetBox", "100"},
            {"noteNumberBox", "127"},  {"noteVelocityBox", "127"},   {"noteChannelBox", "16"}};
        for (auto [name, text] : shown) {
            EXPECT_EQ(h.box(name)->text(), text) << c.panelIndex;
            expectShownWhole(h.box(name), "selected");
        }
        if (c.panelIndex == 4) {
            EXPECT_EQ(h.box("lsbControllerBox")->text(), "127");
            expectShownWhole(h.box("lsbControllerBox"), "selected");
        }
        h.focusSlider(2);
        EXPECT_EQ(h.box("currentValueBox")->text(), c.current);
        expectShownWhole(h.box("currentValueBox"), "selected");
        keyClick(h.slider(2), Qt::Key_Up);
        EXPECT_EQ(h.box("currentValueBox")->text(), c.moved);
        expectShownWhole(h.box("currentValueBox"), "moved");
    }
}

// Three-digit controller numbers show whole above their sliders, centred on them.
TEST(SliderPanel, NumberLabelsShowThreeDigitsWhole) {
    for (int panelIndex : {0, 4}) {
        Harness h(panelIndex, [](PanelRecord& r) { r.cc_offset = 64; });
        for (int i = 0; i < h.panel->kind().count; ++i) {
            const LabelView number = h.numberLabel(i);
            EXPECT_GE(number->geometry().width(),
                      QFontMetrics(h.panel->bank().font()).horizontalAdvance(number->text()))
                << panelIndex << " " << i;
            if (panelIndex == 0 && !(i >= 16 && i < 32))
                EXPECT_EQ(number->geometry().center().x(), h.slider(i)->geometry().center().x()) << i;
        }
    }
}

// "Show toolbars" changed while a panel was hidden (the main window leaves hidden panels
// alone): showing the panel again takes the current state, and no tool strip covers the
// top row's arrows at the next resize.
TEST(SliderPanel, ShowingTakesTheCurrentToolbarsState) {
    for (int panelIndex : {0, 4}) {
        for (bool toolbars : {false, true}) {
            Harness h(panelIndex);
            h.t.options.toolbars = !toolbars;
            h.t.state.setup.ShowPanels = toolbars ? 0 : 1;
            h.panel->setToolStripVisible(!toolbars);
            h.panel->hide();
            h.t.options.toolbars = toolbars;
            h.t.state.setup.ShowPanels = toolbars ? 1 : 0;
            h.panel->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(h.panel.get()));
            EXPECT_EQ(h.child<QWidget>("toolStrip")->isVisible(), toolbars) << panelIndex << " " << toolbars;
            h.panel->resize(h.panel->width(), h.panel->height() + 30);
            QApplication::processEvents();
            EXPECT_EQ(h.slider(0)->y(), px(toolbars ? 1410 : 180)) << panelIndex << " " << toolbars;
            const QRect arrow =
                subControl(h.slider(0), QStyle::SC_ScrollBarSubLine).translated(h.slider(0)->geometry().topLeft());
            EXPECT_EQ(h.sliderAt(arrow.center()), 0) << panelIndex << " " << toolbars;
        }
    }
}

TEST(SliderPanel, WidthIsCapped) {
    for (int panelIndex : {0, 4}) {
        Harness h(panelIndex);
        h.panel->resize(800, h.panel->height());
        QApplication::processEvents();
        EXPECT_EQ(h.panel->frameGeometry().width(), px(panelIndex == 0 ? 10200 : 10300)) << panelIndex;
    }
}

// A maximized window keeps the screen's width (it has no width of its own to snap back to)
// and its sliders fill it.
TEST(SliderPanel, MaximizedWindowKeepsItsWidthAndIsLaidOut) {
    for (int panelIndex : {0, 4}) {
        Harness h(panelIndex);
        const QRect screen = h.panel->screen()->availableGeometry();
        ASSERT_GT(screen.width(), px(10300));
        h.panel->showMaximized();
        QApplication::processEvents();
        EXPECT_TRUE(h.panel->isMaximized()) << panelIndex;
        EXPECT_GT(h.panel->width(), px(10300)) << panelIndex;
        const int a = h.panel->height() * 15;
        const test::SliderHandle last = h.slider(panelIndex == 0 ? 63 : 31);
        EXPECT_EQ(last->y() + last->height(), px(a - (panelIndex == 0 ? 240 : 480))) << panelIndex;
    }
}

TEST(SliderPanel14, Layout4000) {
    Harness h(4);
    h.panel->resize(h.panel->width(), px(4000));
    QApplication::processEvents();
    EXPECT_EQ(h.slider(0)->y(), px(1410));
    EXPECT_EQ(h.slider(0)->height(), px(2110));
    EXPECT_EQ(h.valueLabel(0)->y(), px(3520));
    EXPECT_EQ(h.valueLabel(1)->y(), px(3760));
}

// A stored width or height that is not positive (also one below a pixel) would leave the
// window nothing to show: that side gets its designed length, and the window state stored
// back holds the size the window has.
TEST(SliderPanel, StoredSizeNotPositiveGivesTheDesignedSize) {
    const struct { int panelIndex, width, height; } table[] = {{0, 0, 0}, {1, -1500, 6000}, {4, 9000, 0}, {5, 7, -7}};
    for (const auto& c : table) {
        Harness h(c.panelIndex, [&](PanelRecord& r) {
            r.win_width = static_cast<std::int16_t>(c.width);
            r.win_height = static_cast<std::int16_t>(c.height);
        });
        const SliderKind& kind = h.panel->kind();
        for (int showing = 0; showing < 2; ++showing) {
            if (px(c.width) > 0)
                EXPECT_EQ(h.panel->frameGeometry().width(), px(c.width)) << c.panelIndex;
            else
                EXPECT_EQ(h.panel->width(), px(kind.designWidth)) << c.panelIndex;
            if (px(c.height) > 0)
                EXPECT_EQ(h.panel->frameGeometry().height(), px(c.height)) << c.panelIndex;
            else
                EXPECT_EQ(h.panel->height(), px(kind.designHeight)) << c.panelIndex;
            h.panel->hide();
            h.panel->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(h.panel.get()));
        }
        h.panel->storeWindowState();
        EXPECT_EQ(h.rec().win_width, h.panel->frameGeometry().width() * 15) << c.panelIndex;
        EXPECT_EQ(h.rec().win_height, h.panel->frameGeometry().height() * 15) << c.panelIndex;
    }
}

// ---- keys ----

TEST(SliderPanel, KeysOnAFocusedSliderReachTheKeyboardAndMoveTheSlider) {
    Harness h(0);
    h.focusSlider(3);
    keyClick(h.slider(3), Qt::Key_A);
    keyClick(h.slider(3), Qt::Key_Up, Qt::ShiftModifier);
    // Shift goes down and up as a key of its own, as on the PC.
    EXPECT_EQ(h.t.keys.downs, (std::vector<std::pair<int, int>>{{0x41, 0}, {0x10, 1}, {0x26, 1}}));
    EXPECT_EQ(h.t.keys.ups, (std::vector<std::pair<int, int>>{{0x41, 0}, {0x26, 1}, {0x10, 0}}));
    EXPECT_EQ(h.panel->position(3), 1);
    // A key typed into a box reaches the keyboard as well.
    h.box("minimumBox")->setFocus();
    QTest::keyClick(h.box("minimumBox"), Qt::Key_Z);
    EXPECT_EQ(h.t.keys.downs.back(), (std::pair<int, int>{0x5A, 0}));
}

TEST(SliderPanel14, KeysPassOnlyWhileNoControlHasFocus) {
    Harness h(4);
    h.focusSlider(3);
    keyClick(h.slider(3), Qt::Key_A);
    EXPECT_TRUE(h.t.keys.downs.empty());
    QApplication::focusWidget()->clearFocus();
    QTest::keyClick(h.panel.get(), Qt::Key_A);
    EXPECT_EQ(h.t.keys.downs, (std::vector<std::pair<int, int>>{{0x41, 0}}));
    EXPECT_EQ(h.t.keys.ups, (std::vector<std::pair<int, int>>{{0x41, 0}}));
}

// ---- exports through the buttons ----

std::string fixture(const std::string& name) {
    const char* dir = std::getenv("ZELK_TEST_DATA");
    std::ifstream in(std::string(dir ? dir : "tests/data") + "/sliders/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(SliderPanel, ExportButtonsAppendTheWorkedExample) {
    Harness h(0, [](PanelRecord& r) {
        r.ctlr[0] = 7;
        r.comments[0] = "volume";
        r.values[0] = 64;
        r.ctlr[1] = 10;
        r.min_val[1] = -1;
        r.comments[1] = "pan";
        r.values[1] = 127;
    });
    h.t.state.setup.BoardText = "before";
    QTest::mouseClick(h.child<QPushButton>("ccCallButton"), Qt::LeftButton);
    QTest::mouseClick(h.child<QPushButton>("pFieldsButton"), Qt::LeftButton);
    QTest::mouseClick(h.child<QPushButton>("valuesListButton"), Qt::LeftButton);
    EXPECT_EQ(h.t.state.setup.BoardText, "before" + fixture("worked7_ccs_call.txt") + fixture("worked7_pfields.txt") +
                                             fixture("worked7_values_list.txt"));
    EXPECT_EQ(h.t.board.shown, 3);
}

TEST(SliderPanel14, ExportButtonsOn32Sliders) {
    Harness h(5, [](PanelRecord& r) {
        r.values[0] = 8192;
        r.chan = 9;
    });
    QTest::mouseClick(h.child<QPushButton>("ccCallButton"), Qt::LeftButton);
    QTest::mouseClick(h.child<QPushButton>("pFieldsButton"), Qt::LeftButton);
    QTest::mouseClick(h.child<QPushButton>("valuesListButton"), Qt::LeftButton);
    EXPECT_EQ(h.t.state.setup.BoardText,
              fixture("bit14_ccs_call.txt") + fixture("bit14_pfields.txt") + fixture("bit14_values_list.txt"));
}

}  // namespace
}  // namespace zelk
