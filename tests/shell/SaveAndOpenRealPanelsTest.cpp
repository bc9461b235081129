// SPDX-License-Identifier: GPL-3.0-or-later
// Save Setup and Open Setup with the nine real panels: every slider, pad, box and keyboard
// event is given a value of its own through the panels' controls, the setup is saved through
// the File menu, and a second main window (a fresh program state) opens the file. The record
// it reads must hold exactly what the user set, field by field, and "Send Current CCs" must
// send the same controllers and values from both windows.
//
// The values the test sets come from the small formulas below (the plan), so the record is
// checked against what the user did, not against what the program stored.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "panels/sliders/SliderPanel.h"
#include "panels/xy/XyPad.h"
#include "panels/xy/XyPanel.h"
#include "shell/MidiDeviceDialog.h"
#include "shell/SetupCommands.h"
#include "support/SliderDrive.h"
#include "ui/Twips.h"

using namespace zelk;
using namespace zelk::test;

namespace {

using Msg = std::array<int, 3>;
using Msgs = std::vector<Msg>;

// ---- the plan: what the user sets, panel p, entry i ----

bool is14Bit(int p) { return p >= kFirst14Bit && p < kFirstXY; }
int sliderCount(int p) { return is14Bit(p) ? 32 : 64; }

int channelOf(int p) { return (5 * p + 2) % 16; }  // 0-based; the box shows one more
int offsetOf(int p) { return 2 + p; }

// Slider positions: all different within a panel, none 0 (the position a record starts with).
int sliderPosition(int p, int i) { return is14Bit(p) ? 1 + (4099 * i + 523 * p) % 16383 : 1 + (37 * i + 11 * p) % 127; }
// Controller numbers without the offset; 14-bit entries i + 32 are the lsb controllers.
int sliderController(int p, int i) { return (7 * i + 3 * p) % 121; }

std::string sliderComment(int p, int i) {
    const std::string first = "panel " + std::to_string(p) + " slider " + std::to_string(i);
    return i % 9 == 0 ? first + "\nsecond line" : first;
}
std::string storedComment(const std::string& typed) {
    std::string out;
    for (char c : typed) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

std::string text(const char* format, double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, v);
    return buffer;
}
std::string sliderMinimum(int p, int i) { return text("%.2f", -0.25 * (i + 1) - p); }
std::string sliderMaximum(int p, int i) { return text("%.1f", 100.0 + i + 0.5 * p); }
// Every fourth slider stays linear.
std::string sliderCurve(int p, int i) { return i % 4 == 0 ? "Linear" : text("%.2f", (i + 1 + p) / 100.0); }

// What a box of single-precision numbers keeps of a text: its leading number, no number is 0.
float single(const std::string& typed) { return static_cast<float>(std::strtod(typed.c_str(), nullptr)); }

struct TestNote {
    int channel, number, velocity;
    bool on;
};
TestNote testNoteOf(int p) { return {(3 * p + 1) % 16, 40 + 7 * p, 100 + p, p % 2 == 0}; }

// Window places and sizes in pixels (the outer size is what the record keeps).
QRect windowOf(int p) {
    if (is14Bit(p)) return {40 + 31 * p, 30 + 17 * p, 640 - 9 * p, 300 + 11 * p};
    if (p >= kFirstXY) return {25 + 13 * p, 45 + 19 * p, 600 + 5 * p, 420 + 7 * p};
    return {10 + 37 * p, 20 + 23 * p, 640 - 7 * p, 520 + 9 * p};
}

// XY panels: pad k is pressed at A, dragged over B and let go at C (interior pixels).
struct PadGesture {
    QPoint press, over, release;
};
PadGesture padGestureOf(int p, int k) {
    return {{10 + k, 100 - k}, {20 + 5 * k + p, 30 + 3 * k}, {40 + 9 * k + 3 * p, 120 - 13 * k - 2 * p}};
}
// An interior pixel is 128/127 of a pad unit; the axis value is the nearest whole unit.
int padValue(int pixel) { return std::clamp(static_cast<int>(std::lround(pixel * 128.0 / 127.0)), 0, 127); }
int padController(int p, int axis, int k) { return axis == 0 ? 30 + 9 * k + p : 31 + 9 * k + 2 * p; }
std::string padComment(int p, int axis, int k) {
    const std::string first =
        std::string(axis == 0 ? "X" : "Y") + " of pad " + std::to_string(k) + " on " + std::to_string(p);
    return k % 3 == 1 ? first + "\nmore" : first;
}
std::string padMinimum(int p, int axis, int k) { return text("%.1f", -1.5 * k - p - 10 * axis); }
std::string padMaximum(int p, int axis, int k) { return text("%.2f", 50.25 + k + p + 7 * axis); }
std::string padCurve(int p, int axis, int k) {
    return (k + axis) % 2 == 1 ? "Linear" : text("%.2f", (10 + k + 3 * p + axis) / 100.0);
}

// Keyboard: event k gets a type, a channel and data bytes of its own; slot s gets PC key
// (7 s + 3) mod 256, which leaves key 252 without a slot.
constexpr int kTypes[7] = {128, 144, 160, 176, 192, 208, 224};
KeyboardEvent keyboardEventOf(int k) {
    return {static_cast<std::uint8_t>(kTypes[k % 7]), static_cast<std::uint8_t>(k % 16),
            static_cast<std::uint8_t>(k % 128), static_cast<std::uint8_t>(3 + 7 * (k / 128))};
}
int keyOfSlot(int slot) { return (7 * slot + 3) % 256; }
constexpr int kSetBase = 577;

// ---- driving the windows ----

QWidget* panelWidget(Shell& s, int p) { return s.main->panelWindow(p).widget(); }

void activate(QWidget* w) {
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w)) << w->objectName().toStdString();
}

// Types into a box and leaves it for `next`, as a user does with the Tab key or a click.
void typeAndLeave(QLineEdit* box, const std::string& typed, QWidget* next) {
    box->setFocus(Qt::TabFocusReason);
    box->setText(QString::fromStdString(typed));
    next->setFocus(Qt::TabFocusReason);
}
void typeAndLeave(QPlainTextEdit* box, const std::string& typed, QWidget* next) {
    box->setFocus(Qt::TabFocusReason);
    box->setPlainText(QString::fromStdString(typed));
    next->setFocus(Qt::TabFocusReason);
}

void fillSliderPanel(Shell& s, int p) {
    QWidget* w = panelWidget(s, p);
    auto* panel = dynamic_cast<SliderPanel*>(w);
    ASSERT_NE(panel, nullptr);
    ASSERT_NO_FATAL_FAILURE(activate(w));
    QPushButton* send = control<QPushButton>(*w, "sendCurrentButton");
    typeAndLeave(control<QLineEdit>(*w, "channelBox"), std::to_string(channelOf(p) + 1), send);
    typeAndLeave(control<QLineEdit>(*w, "ccOffsetBox"), std::to_string(offsetOf(p)), send);
    QLineEdit* controller = control<QLineEdit>(*w, "controllerBox");
    QLineEdit* lsbController = is14Bit(p) ? control<QLineEdit>(*w, "lsbControllerBox") : nullptr;
    auto* comment = control<QPlainTextEdit>(*w, "commentBox");
    QLineEdit* minimum = control<QLineEdit>(*w, "minimumBox");
    QLineEdit* maximum = control<QLineEdit>(*w, "maximumBox");
    QLineEdit* curve = control<QLineEdit>(*w, "curveBox");
    for (int i = 0; i < sliderCount(p); ++i) {
        const test::SliderHandle bar{control<SliderBank>(*w, QStringLiteral("sliderBank")), i};
        // The bar's own value runs downwards: its top end is the highest position.
        bar.bank->setValue(i, bar->maximum() - sliderPosition(p, i));
        bar.setFocus(Qt::MouseFocusReason);  // the tool strip now edits slider i
        typeAndLeave(controller, std::to_string(sliderController(p, i) + offsetOf(p)), comment);
        if (lsbController)
            typeAndLeave(lsbController, std::to_string(sliderController(p, i + 32) + offsetOf(p)), comment);
        comment->setPlainText(QString::fromStdString(sliderComment(p, i)));
        minimum->setText(QString::fromStdString(sliderMinimum(p, i)));
        maximum->setText(QString::fromStdString(sliderMaximum(p, i)));
        curve->setText(QString::fromStdString(sliderCurve(p, i)));
    }
    send->setFocus(Qt::TabFocusReason);

    const TestNote note = testNoteOf(p);
    typeAndLeave(control<QLineEdit>(*w, "noteChannelBox"), std::to_string(note.channel + 1), send);
    typeAndLeave(control<QLineEdit>(*w, "noteNumberBox"), std::to_string(note.number), send);
    typeAndLeave(control<QLineEdit>(*w, "noteVelocityBox"), std::to_string(note.velocity), send);
    auto* activateNote = control<QCheckBox>(*w, "activateNoteBox");
    activateNote->click();  // the note's boxes are stored when the note is sent
    if (!note.on) activateNote->click();
    // The 32 view hides the lower row, so it is chosen once every slider has been edited.
    if (!is14Bit(p) && p % 2 == 1) control<QRadioButton>(*w, "view32Button")->click();
    QApplication::processEvents();
}

void fillXyPanel(Shell& s, int p) {
    QWidget* w = panelWidget(s, p);
    auto* panel = dynamic_cast<XyPanel*>(w);
    ASSERT_NE(panel, nullptr);
    ASSERT_NO_FATAL_FAILURE(activate(w));
    QPushButton* send = control<QPushButton>(*w, "sendCurrentButton");
    typeAndLeave(control<QLineEdit>(*w, "channelBox"), std::to_string(channelOf(p) + 1), send);
    typeAndLeave(control<QLineEdit>(*w, "ccOffsetBox"), std::to_string(offsetOf(p)), send);
    for (int k = 0; k < 8; ++k) {
        XyPad* pad = panel->pad(k);
        const PadGesture g = padGestureOf(p, k);
        const QPoint border(2, 2);  // the pad's sunken frame
        QTest::mousePress(pad, Qt::LeftButton, {}, border + g.press);
        QTest::mouseMove(pad, border + g.over);
        QTest::mouseRelease(pad, Qt::LeftButton, {}, border + g.release);
        // The pad has the focus: the tool strip edits it.
        const char* boxes[2][5] = {{"xControllerBox", "xCommentBox", "xMinimumBox", "xMaximumBox", "xCurveBox"},
                                   {"yControllerBox", "yCommentBox", "yMinimumBox", "yMaximumBox", "yCurveBox"}};
        for (int axis = 0; axis < 2; ++axis) {
            typeAndLeave(control<QPlainTextEdit>(*w, boxes[axis][0]),
                         std::to_string(padController(p, axis, k) + offsetOf(p)), send);
            control<QPlainTextEdit>(*w, boxes[axis][1])->setPlainText(QString::fromStdString(padComment(p, axis, k)));
            control<QLineEdit>(*w, boxes[axis][2])->setText(QString::fromStdString(padMinimum(p, axis, k)));
            control<QLineEdit>(*w, boxes[axis][3])->setText(QString::fromStdString(padMaximum(p, axis, k)));
            control<QLineEdit>(*w, boxes[axis][4])->setText(QString::fromStdString(padCurve(p, axis, k)));
        }
        send->setFocus(Qt::TabFocusReason);
    }
    const TestNote note = testNoteOf(p);
    typeAndLeave(control<QLineEdit>(*w, "testChannelBox"), std::to_string(note.channel + 1), send);
    typeAndLeave(control<QLineEdit>(*w, "testNoteBox"), std::to_string(note.number), send);
    typeAndLeave(control<QLineEdit>(*w, "testVelocityBox"), std::to_string(note.velocity), send);
    auto* activateNote = control<QCheckBox>(*w, "activateNoteBox");
    activateNote->click();
    if (!note.on) activateNote->click();
    QApplication::processEvents();
}

void fillKeyboard(Shell& s) {
    QWidget* w = panelWidget(s, kKeyboardPanel);
    ASSERT_NO_FATAL_FAILURE(activate(w));
    QLineEdit* index = control<QLineEdit>(*w, "indexBox");
    QLineEdit* channel = control<QLineEdit>(*w, "channelBox");
    QLineEdit* data1 = control<QLineEdit>(*w, "data1Box");
    QLineEdit* data2 = control<QLineEdit>(*w, "data2Box");
    QLineEdit* shortcut = control<QLineEdit>(*w, "shortcutBox");
    QPushButton* apply = control<QPushButton>(*w, "applyButton");
    for (int k = 0; k < kKeyboardEventCount; ++k) {
        const KeyboardEvent e = keyboardEventOf(k);
        index->setText(QString::number(k));
        control<QRadioButton>(*w, QStringLiteral("typeButton%1").arg(k % 7))->click();
        channel->setText(QString::number(e.chan + 1));
        data1->setText(QString::number(e.data1));
        data2->setText(QString::number(e.data2));
        if (k < 255) shortcut->setText(QString::number(keyOfSlot(k)));
        apply->click();
    }
    control<QLineEdit>(*w, "indexOffsetBox")->setText(QString::number(kSetBase));
}

// Output "Fake Out B" and input "Fake In B", chosen in the MIDI setup dialog.
void chooseDevices(Shell& s) {
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<MidiDeviceDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        control<QComboBox>(*dialog, "outputList")->setCurrentIndex(1);
        control<QComboBox>(*dialog, "inputList")->setCurrentIndex(1);
        control<QPushButton>(*dialog, "okButton")->click();
    });
    button(*s.main, "midiSetupButton")->click();
}

// What "Send Current CCs" of controller panel p sends, from the plan.
Msgs plannedCurrentControllers(int p) {
    const int status = 0xB0 + channelOf(p);
    Msgs m;
    if (p >= kFirstXY) {
        for (int k = 0; k < 8; ++k) {
            const PadGesture g = padGestureOf(p, k);
            m.push_back({status, padController(p, 0, k) + offsetOf(p), padValue(g.release.x())});
            m.push_back({status, padController(p, 1, k) + offsetOf(p), padValue(g.release.y())});
        }
    } else if (is14Bit(p)) {
        for (int i = 0; i < 32; ++i) {
            m.push_back({status, sliderController(p, i) + offsetOf(p), sliderPosition(p, i) >> 7});
            m.push_back({status, sliderController(p, i + 32) + offsetOf(p), sliderPosition(p, i) & 127});
        }
    } else {
        for (int i = 0; i < 64; ++i) m.push_back({status, sliderController(p, i) + offsetOf(p), sliderPosition(p, i)});
    }
    return m;
}

Msgs sendCurrentControllers(Shell& s, int p) {
    s.midi.clear();
    control<QPushButton>(*panelWidget(s, p), "sendCurrentButton")->click();
    return s.midi.messages();
}

// ---- checks ----

// Every field of the record against the plan; `shown` are the windows' outer rectangles in
// pixels at the save.
void expectPlanned(const SetupRecord& r, const std::array<QRect, kPanelCount>& shown) {
    EXPECT_EQ(r.MidiOutDev, 1);
    EXPECT_EQ(r.MidiInDev, 1);
    for (int p = 0; p < kFirstXY; ++p) {
        SCOPED_TRACE("slider panel " + std::to_string(p));
        const PanelRecord& pr = r.Panels[static_cast<std::size_t>(p)];
        for (int i = 0; i < sliderCount(p); ++i) {
            EXPECT_EQ(pr.values[i], sliderPosition(p, i)) << "values " << i;
            EXPECT_EQ(pr.comments[i], storedComment(sliderComment(p, i))) << "comments " << i;
            EXPECT_EQ(pr.min_val[i], single(sliderMinimum(p, i))) << "min_val " << i;
            EXPECT_EQ(pr.max_val[i], single(sliderMaximum(p, i))) << "max_val " << i;
            EXPECT_EQ(pr.curve[i], single(sliderCurve(p, i))) << "curve " << i;
            EXPECT_EQ(pr.ctlr[i], sliderController(p, i)) << "ctlr " << i;
            if (is14Bit(p)) EXPECT_EQ(pr.ctlr[i + 32], sliderController(p, i + 32)) << "ctlr " << i + 32;
        }
        EXPECT_EQ(pr.chan, channelOf(p));
        EXPECT_EQ(pr.cc_offset, offsetOf(p));
        EXPECT_EQ(pr.view64, is14Bit(p) || p % 2 == 0 ? kTrue : kFalse);
    }
    for (int p = kFirstXY; p < kKeyboardPanel; ++p) {
        SCOPED_TRACE("XY panel " + std::to_string(p));
        const PanelRecord& pr = r.Panels[static_cast<std::size_t>(p)];
        for (int k = 0; k < 8; ++k) {
            const PadGesture g = padGestureOf(p, k);
            for (int axis = 0; axis < 2; ++axis) {
                const int i = k + 8 * axis;
                EXPECT_EQ(pr.values[i], padValue(axis == 0 ? g.release.x() : g.release.y())) << "values " << i;
                EXPECT_EQ(pr.comments[i], storedComment(padComment(p, axis, k))) << "comments " << i;
                EXPECT_EQ(pr.min_val[i], single(padMinimum(p, axis, k))) << "min_val " << i;
                EXPECT_EQ(pr.max_val[i], single(padMaximum(p, axis, k))) << "max_val " << i;
                EXPECT_EQ(pr.curve[i], single(padCurve(p, axis, k))) << "curve " << i;
                EXPECT_EQ(pr.ctlr[i], padController(p, axis, k)) << "ctlr " << i;
            }
        }
        EXPECT_EQ(pr.chan, channelOf(p));
        EXPECT_EQ(pr.cc_offset, offsetOf(p));
    }
    for (int p = 0; p < kKeyboardPanel; ++p) {
        SCOPED_TRACE("panel " + std::to_string(p));
        const PanelRecord& pr = r.Panels[static_cast<std::size_t>(p)];
        const TestNote note = testNoteOf(p);
        EXPECT_EQ(pr.note_chan, note.channel);
        EXPECT_EQ(pr.note_num, note.number);
        EXPECT_EQ(pr.note_vel, note.velocity);
        EXPECT_EQ(pr.note_on, note.on ? 1 : 0);
        EXPECT_EQ(pr.is_open, kTrue);
        EXPECT_EQ(pr.win_state, 0);
        const QRect outer = shown[static_cast<std::size_t>(p)];
        EXPECT_EQ(pr.win_left, pxToTwips(outer.x()));
        EXPECT_EQ(pr.win_top, pxToTwips(outer.y()));
        EXPECT_EQ(pr.win_width, pxToTwips(outer.width()));
        EXPECT_EQ(pr.win_height, pxToTwips(outer.height()));
    }
    EXPECT_EQ(r.Panels[kKeyboardPanel].is_open, kTrue);

    std::array<std::uint8_t, kKeyMapSize> keyMap{};
    keyMap.fill(kNoKey);
    for (int slot = 0; slot < 255; ++slot)
        keyMap[static_cast<std::size_t>(keyOfSlot(slot))] = static_cast<std::uint8_t>(slot);
    ASSERT_EQ(keyMap[252], kNoKey);
    for (int code = 0; code < kKeyMapSize; ++code) EXPECT_EQ(r.KeyMap[code], keyMap[code]) << "KeyMap " << code;
    for (int k = 0; k < kKeyboardEventCount; ++k) EXPECT_EQ(r.KbdEvents[k], keyboardEventOf(k)) << "KbdEvents " << k;
    EXPECT_EQ(r.KbdSetBase, kSetBase);
    EXPECT_EQ(r.UpdateOpt, 0);
    EXPECT_EQ(r.ScrollAlways, kTrue);
    EXPECT_EQ(r.ShowPanels, 0);
}

// Two records field by field, so that a difference names its panel, field and entry.
void expectSameRecord(const SetupRecord& got, const SetupRecord& want) {
    EXPECT_EQ(got.MidiInDev, want.MidiInDev);
    EXPECT_EQ(got.MidiOutDev, want.MidiOutDev);
    for (int p = 0; p < kPanelCount; ++p) {
        SCOPED_TRACE("panel " + std::to_string(p));
        const PanelRecord& a = got.Panels[static_cast<std::size_t>(p)];
        const PanelRecord& b = want.Panels[static_cast<std::size_t>(p)];
        for (int i = 0; i < kPanelEntries; ++i) {
            EXPECT_EQ(a.values[i], b.values[i]) << "values " << i;
            EXPECT_EQ(a.comments[i], b.comments[i]) << "comments " << i;
            EXPECT_EQ(a.min_val[i], b.min_val[i]) << "min_val " << i;
            EXPECT_EQ(a.max_val[i], b.max_val[i]) << "max_val " << i;
            EXPECT_EQ(a.curve[i], b.curve[i]) << "curve " << i;
            EXPECT_EQ(a.ctlr[i], b.ctlr[i]) << "ctlr " << i;
        }
        EXPECT_EQ(a.chan, b.chan);
        EXPECT_EQ(a.cc_offset, b.cc_offset);
        EXPECT_EQ(a.is_open, b.is_open);
        EXPECT_EQ(a.note_num, b.note_num);
        EXPECT_EQ(a.note_chan, b.note_chan);
        EXPECT_EQ(a.note_vel, b.note_vel);
        EXPECT_EQ(a.note_on, b.note_on);
        EXPECT_EQ(a.view64, b.view64);
        EXPECT_EQ(a.win_state, b.win_state);
        EXPECT_EQ(a.win_left, b.win_left);
        EXPECT_EQ(a.win_top, b.win_top);
        EXPECT_EQ(a.win_width, b.win_width);
        EXPECT_EQ(a.win_height, b.win_height);
    }
    EXPECT_EQ(got.KbdEvents, want.KbdEvents);
    EXPECT_EQ(got.KeyMap, want.KeyMap);
    EXPECT_EQ(got.KbdSetBase, want.KbdSetBase);
    EXPECT_EQ(got.BoardText, want.BoardText);
    EXPECT_EQ(got.ShowPanels, want.ShowPanels);
    EXPECT_EQ(got.UpdateOpt, want.UpdateOpt);
    EXPECT_EQ(got.ScrollAlways, want.ScrollAlways);
    EXPECT_TRUE(got == want) << "a field the checks above do not name differs";
}

TEST(RealPanels, SaveAndOpenKeepEverySliderPadBoxAndKeyboardEvent) {
    Shell first(false);
    first.midi.inputNames = {"Fake In A", "Fake In B"};
    first.main->startUp("");
    first.main->show();
    for (int p = 0; p < kPanelCount; ++p) panelSwitchBox(*first.main, p)->click();
    ASSERT_NO_FATAL_FAILURE(chooseDevices(first));
    for (int p = 0; p < kFirstXY; ++p) ASSERT_NO_FATAL_FAILURE(fillSliderPanel(first, p));
    for (int p = kFirstXY; p < kKeyboardPanel; ++p) ASSERT_NO_FATAL_FAILURE(fillXyPanel(first, p));
    ASSERT_NO_FATAL_FAILURE(fillKeyboard(first));
    // Export blocks for the Copy Board text.
    control<QPushButton>(*panelWidget(first, 2), "ccCallButton")->click();
    control<QPushButton>(*panelWidget(first, 7), "valuesListButton")->click();
    ASSERT_FALSE(first.state.setup.BoardText.empty());

    // Each window to a place and size of its own (the user's moves and resizes).
    std::array<QRect, kPanelCount> shown{};
    for (int p = 0; p < kPanelCount; ++p) {
        QWidget* w = panelWidget(first, p);
        if (p < kKeyboardPanel) w->setGeometry(windowOf(p));
        QApplication::processEvents();
        shown[static_cast<std::size_t>(p)] = w->frameGeometry();
    }
    std::array<Msgs, kKeyboardPanel> sentBefore{};
    for (int p = 0; p < kKeyboardPanel; ++p) {
        sentBefore[static_cast<std::size_t>(p)] = sendCurrentControllers(first, p);
        EXPECT_EQ(sentBefore[static_cast<std::size_t>(p)], plannedCurrentControllers(p)) << "panel " << p;
    }

    // The options a save takes as they are at that moment.
    box(*first.main, "updateOptionBox")->click();
    action(*first.main, "updateAlwaysAction")->trigger();
    box(*first.main, "showToolbarsBox")->click();

    const std::string file = first.path("every field.stp");
    first.prompts.fileAnswers.push_back(file);
    action(*first.main, "saveSetupAction")->trigger();
    ASSERT_TRUE(first.prompts.messages.empty()) << first.prompts.messages.front();
    Result<SetupRecord> saved = readSetupFile(file);
    ASSERT_TRUE(saved.ok()) << saved.message();
    {
        SCOPED_TRACE("the saved file");
        expectPlanned(saved.value(), shown);
        expectSameRecord(saved.value(), first.state.setup);
    }

    // A fresh program state opens the file.
    Shell second(false);
    second.midi.inputNames = first.midi.inputNames;
    second.main->startUp(file);
    second.main->show();
    QApplication::processEvents();
    {
        SCOPED_TRACE("the opened setup");
        expectSameRecord(second.state.setup, saved.value());
    }
    EXPECT_FALSE(second.main->updateOption());
    EXPECT_TRUE(second.main->updateAlways());
    EXPECT_FALSE(second.main->showToolbars());
    EXPECT_EQ(second.port.openDevice, 1);
    for (int p = 0; p < kPanelCount; ++p) {
        EXPECT_TRUE(second.main->panelSwitch(p)) << p;
        EXPECT_EQ(panelWidget(second, p)->frameGeometry(), shown[static_cast<std::size_t>(p)]) << "window " << p;
    }
    for (int p = 0; p < kFirstXY; ++p) {
        auto* panel = dynamic_cast<SliderPanel*>(panelWidget(second, p));
        ASSERT_NE(panel, nullptr);
        for (int i = 0; i < sliderCount(p); ++i)
            EXPECT_EQ(panel->position(i), sliderPosition(p, i)) << "panel " << p << " slider " << i;
    }
    // The opened windows send what the first ones sent.
    box(*second.main, "showToolbarsBox")->click();
    for (int p = 0; p < kKeyboardPanel; ++p)
        EXPECT_EQ(sendCurrentControllers(second, p), sentBefore[static_cast<std::size_t>(p)]) << "panel " << p;

    // What the opened windows would save is the file they came from.
    storeWindowsInSetup(*second.main);
    SetupRecord again = second.state.setup;
    again.ShowPanels = 0;  // turned back on above only to reach the buttons
    {
        SCOPED_TRACE("saved again from the opened windows");
        expectSameRecord(again, saved.value());
    }
}

}  // namespace
