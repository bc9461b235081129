// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/keyboard/KeyboardPanel.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "model/KeyboardDefaults.h"
#include "model/SetupDefaults.h"
#include "panels/keyboard/IncomingNotes.h"
#include "panels/keyboard/KeyBed.h"
#include "panels/keyboard/KeyRepeat.h"
#include "panels/sliders/SliderBank.h"
#include "panels/sliders/SliderPanel.h"
#include "panels/xy/XyPad.h"
#include "panels/xy/XyPanel.h"
#include "shell/CopyBoardWindow.h"
#include "shell/PanelFactory.h"
#include "support/FakeEnv.h"

using namespace zelk;

namespace {

using Msg = std::array<int, 3>;
using Msgs = std::vector<Msg>;

Msgs operator+(Msgs a, const Msgs& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Msgs sustain(int value) {
    Msgs m;
    for (int ch = 0; ch < 16; ++ch) m.push_back({176 + ch, 64, value});
    return m;
}

class KeyboardPanelTest : public testing::Test {
protected:
    void SetUp() override {
        initKeyboardDefaults(t.state.setup);
        keyboard = std::make_unique<KeyboardPanel>(t.env);
        keyboard->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(keyboard.get()));
        t.midi.clear();
    }

    // A control of the panel, found by its object name.
    template <class Control>
    Control* control(const QString& name) const {
        auto* found = keyboard->findChild<Control*>(name);
        EXPECT_NE(found, nullptr) << "no control " << name.toStdString();
        return found;
    }
    QLineEdit* channelBox() const { return control<QLineEdit>("channelBox"); }
    QLineEdit* data1Box() const { return control<QLineEdit>("data1Box"); }
    QLineEdit* data2Box() const { return control<QLineEdit>("data2Box"); }
    QLineEdit* shortcutBox() const { return control<QLineEdit>("shortcutBox"); }
    QLineEdit* data1OffsetBox() const { return control<QLineEdit>("data1OffsetBox"); }
    QLineEdit* data2OffsetBox() const { return control<QLineEdit>("data2OffsetBox"); }
    QLineEdit* indexBox() const { return control<QLineEdit>("indexBox"); }
    QLineEdit* indexOffsetBox() const { return control<QLineEdit>("indexOffsetBox"); }
    QScrollBar* data1OffsetBar() const { return control<QScrollBar>("data1OffsetBar"); }
    QScrollBar* data2OffsetBar() const { return control<QScrollBar>("data2OffsetBar"); }
    QCheckBox* sustainBox() const { return control<QCheckBox>("sustainBox"); }
    QPushButton* testButton() const { return control<QPushButton>("testButton"); }
    QPushButton* applyButton() const { return control<QPushButton>("applyButton"); }
    QPushButton* previousButton() const { return control<QPushButton>("previousButton"); }
    QPushButton* nextButton() const { return control<QPushButton>("nextButton"); }
    QGroupBox* keyDataFrame() const { return control<QGroupBox>("keyDataFrame"); }
    QRadioButton* typeButton(int type) const { return control<QRadioButton>(QStringLiteral("typeButton%1").arg(type)); }
    QRadioButton* modeButton(int mode) const { return control<QRadioButton>(QStringLiteral("modeButton%1").arg(mode)); }
    QRadioButton* setButton(int set) const { return control<QRadioButton>(QStringLiteral("setButton%1").arg(set)); }
    QLabel* octaveLabel(int i) const { return control<QLabel>(QStringLiteral("octaveLabel%1").arg(i)); }

    // A key-up acts once the events queued behind it are handled: the queued key events first,
    // then the key-up's own turn, queued while they were handled.
    static void settle() {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // Everything sent once pending key-ups have acted.
    Msgs sent() {
        settle();
        Msgs m = t.midi.messages();
        t.midi.clear();
        return m;
    }

    // A key event as the window system delivers it to `target` (the panel when null).
    void key(QEvent::Type type, int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier, bool repeat = false,
             QWidget* target = nullptr) {
        QKeyEvent e(type, qtKey, mods, QString(), repeat);
        QApplication::sendEvent(target ? target : keyboard.get(), &e);
    }
    void press(int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier, QWidget* target = nullptr) {
        key(QEvent::KeyPress, qtKey, mods, false, target);
    }
    void release(int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier, QWidget* target = nullptr) {
        key(QEvent::KeyRelease, qtKey, mods, false, target);
    }

    // A key event with the time stamp the window system gave it (ms), queued for `target` (the
    // panel when null). Everything queued is handled back to back at the next settle, as after
    // a moment in which the program was busy.
    struct Stamped {
        QEvent::Type type;
        int qtKey;
        quint64 time;
        Qt::KeyboardModifiers mods = Qt::NoModifier;
        bool repeat = false;  // Qt marked it as auto-repeat
    };
    void queue(const Stamped& k, QWidget* target = nullptr) {
        const QString text =
            k.qtKey >= Qt::Key_0 && k.qtKey <= Qt::Key_Z ? QString(QChar(k.qtKey)).toLower() : QString();
        auto* e = new QKeyEvent(k.type, k.qtKey, k.mods, text, k.repeat);
        e->setTimestamp(k.time);
        QCoreApplication::postEvent(target ? target : keyboard.get(), e);
    }

    // The on-screen keys: one widget; key k is a place on it.
    KeyBed* keys() const { return keyboard->keyBed(); }
    // The middle of key k in the keys' widget (no other key covers a key's middle).
    QPoint middleOf(int k) const { return keys()->keyRect(k).center(); }
    void mouseDown(int k) { QTest::mousePress(keys(), Qt::LeftButton, {}, middleOf(k)); }
    void mouseUp(int k) { QTest::mouseRelease(keys(), Qt::LeftButton, {}, middleOf(k)); }
    void glide(int k, Qt::KeyboardModifiers mods) {
        const QPointF at(middleOf(k));
        QMouseEvent e(QEvent::MouseMove, at, keys()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, mods);
        QApplication::sendEvent(keys(), &e);
    }
    void setMode(int mode) { modeButton(mode)->click(); }
    void setSet(int set) { setButton(set)->click(); }
    void setType(int type) { typeButton(type)->click(); }
    KeyboardEvent& event(int i) { return t.state.setup.KbdEvents[static_cast<std::size_t>(i)]; }
    std::uint8_t keyMap(int code) { return t.state.setup.KeyMap[static_cast<std::size_t>(code)]; }

    test::TestEnv t;
    std::unique_ptr<KeyboardPanel> keyboard;
};

// ---- window --------------------------------------------------------------------------------

TEST_F(KeyboardPanelTest, KeysSitAtTheirPlacesInFourRows) {
    struct {
        int k;
        QRect px;
    } cases[] = {
        {0, {6, 462, 18, 68}},   {1, {18, 440, 12, 60}},   {4, {46, 462, 18, 68}},    {5, {66, 462, 18, 68}},
        {6, {78, 440, 12, 60}},  {47, {546, 462, 18, 68}}, {48, {6, 354, 18, 68}},    {96, {6, 246, 18, 68}},
        {144, {4, 134, 18, 68}}, {145, {16, 110, 12, 60}}, {191, {544, 134, 18, 68}},
    };
    for (const auto& c : cases) EXPECT_EQ(keyboard->keyRect(c.k), c.px) << "key " << c.k;
    EXPECT_EQ(keyboard->windowTitle(), "Keyboard");
    EXPECT_EQ(keyboard->panelIndex(), 8);
}

TEST_F(KeyboardPanelTest, BlackKeysTakeTheMouseWhereTheyOverlapTheWhiteKeys) {
    // Key 1 (black) spans x 18..29, key 2 (white) x 26..43 in the lowest row.
    const QPoint overlap(27, 470);
    const auto keyAt = [&](QPoint at) { return keys()->keyAt(keys()->mapFrom(keyboard.get(), at)); };
    EXPECT_EQ(keyAt(overlap), 1);
    EXPECT_EQ(keyAt(QPoint(27, 520)), 2);  // below the black key
    QTest::mousePress(keyboard->windowHandle(), Qt::LeftButton, {}, overlap);
    QTest::mouseRelease(keyboard->windowHandle(), Qt::LeftButton, {}, overlap);
    EXPECT_EQ(sent(), (Msgs{{144, 25, 64}, {128, 25, 64}}));
}

TEST_F(KeyboardPanelTest, LoadShowsEventZeroAndTheFirstOctaveNumbers) {
    EXPECT_EQ(indexBox()->text(), "0");
    EXPECT_EQ(channelBox()->text(), "1");
    EXPECT_EQ(data1Box()->text(), "24");
    EXPECT_EQ(data2Box()->text(), "64");
    EXPECT_EQ(shortcutBox()->text(), QString("226 - ") + QChar(0xE2));
    EXPECT_EQ(indexOffsetBox()->text(), " 0");
    EXPECT_EQ(data1OffsetBox()->text(), " 0");
    for (int i = 0; i < 16; ++i) EXPECT_EQ(octaveLabel(i)->text(), QString::number(12 * i));
    EXPECT_EQ(keyboard->mode(), KeyboardPanel::Mode::Play);
    EXPECT_TRUE(typeButton(1)->isChecked());
}

// ---- play mode: PC keys --------------------------------------------------------------------

TEST_F(KeyboardPanelTest, HeldNoteKeyPlaysOnceAndReleasesWithItsVelocity) {
    press(Qt::Key_Z);
    EXPECT_EQ(sent(), (Msgs{{144, 25, 64}}));
    // Auto-repeat, as a bare repeated press and as the release+press pair X11 sends.
    key(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, true);
    key(QEvent::KeyRelease, Qt::Key_Z, Qt::NoModifier, true);
    key(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, true);
    EXPECT_EQ(sent(), Msgs{});
    EXPECT_TRUE(keyboard->isHeld(0, 25));
    release(Qt::Key_Z);
    EXPECT_EQ(sent(), (Msgs{{128, 25, 64}}));
    EXPECT_FALSE(keyboard->isHeld(0, 25));
}

TEST_F(KeyboardPanelTest, SetButtonsMoveThePcKeysToAnotherPartOfTheTable) {
    struct {
        int set;
        Msg on;
    } cases[] = {{1, {145, 113, 64}}, {2, {147, 97, 64}}, {4, {151, 65, 64}}, {0, {144, 25, 64}}};
    for (const auto& c : cases) {
        setSet(c.set);
        press(Qt::Key_Z);
        release(Qt::Key_Z);
        EXPECT_EQ(sent(), (Msgs{c.on, {c.on[0] - 16, c.on[1], c.on[2]}})) << "set " << c.set;
        EXPECT_EQ(t.state.setup.KbdSetBase, 192 * c.set);
        EXPECT_EQ(indexOffsetBox()->text(), QString(" %1").arg(192 * c.set));
        EXPECT_EQ(octaveLabel(2)->text(), QString::number(24 + 192 * c.set));
    }
}

TEST_F(KeyboardPanelTest, OtherMessageTypesRepeatAndSendNothingAtRelease) {
    struct {
        KeyboardEvent e;
        Msg msg;
    } cases[] = {
        {{128, 2, 50, 10}, {130, 50, 10}}, {{160, 0, 60, 70}, {160, 60, 70}}, {{176, 15, 7, 127}, {191, 7, 127}},
        {{192, 3, 5, 0}, {195, 5, 0}},     {{208, 1, 90, 0}, {209, 90, 0}},   {{224, 0, 0, 64}, {224, 0, 64}},
    };
    for (const auto& c : cases) {
        event(1) = c.e;
        press(Qt::Key_Z);
        key(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, true);
        release(Qt::Key_Z);
        EXPECT_EQ(sent(), (Msgs{c.msg, c.msg})) << int(c.e.msg_type);
    }
}

TEST_F(KeyboardPanelTest, TwoKeysOnTheSameNoteShareOneHeldFlag) {
    event(2) = event(1);  // X plays what Z plays
    press(Qt::Key_Z);
    press(Qt::Key_X);
    release(Qt::Key_X);
    settle();
    press(Qt::Key_X);
    EXPECT_EQ(sent(), (Msgs{{144, 25, 64}, {128, 25, 64}, {144, 25, 64}}));
}

TEST_F(KeyboardPanelTest, RepeatSentAsUnmarkedUpAndDownIsStillARepeat) {
    // Some X servers repeat a held key as key-up and key-down pairs that arrive together.
    press(Qt::Key_Alt, Qt::AltModifier);
    press(Qt::Key_Z, Qt::AltModifier);
    EXPECT_EQ(sent(), (sustain(127) + Msgs{{144, 25, 64}}));
    for (int i = 0; i < 3; ++i) {
        release(Qt::Key_Z, Qt::AltModifier);
        press(Qt::Key_Z, Qt::AltModifier);
        release(Qt::Key_Alt, Qt::AltModifier);
        press(Qt::Key_Alt, Qt::AltModifier);
        EXPECT_EQ(sent(), Msgs{});
    }
    release(Qt::Key_Z, Qt::AltModifier);
    EXPECT_EQ(sent(), (Msgs{{128, 25, 64}}));
    release(Qt::Key_Alt);
    EXPECT_EQ(sent(), sustain(0));
}

// X gives both halves of an auto-repeat one time stamp; a key let go and struck again has two.
// That tells them apart also when the program was busy and handles them back to back. Where the
// window system leaves the key-ups out of a held key's repeats (X with detectable auto-repeat),
// every key-up is a release: a key struck again within the millisecond of its release, which
// shares its time stamp and which Qt may mark as a repeat, plays again.
TEST_F(KeyboardPanelTest, TimeStampsTellTheKeyboardsRepeatFromAKeyStruckAgain) {
    constexpr auto down = QEvent::KeyPress, up = QEvent::KeyRelease;
    constexpr auto alt = Qt::AltModifier;
    constexpr bool releasesOnly = true;
    const struct {
        const char* what;
        std::vector<Stamped> keys;
        Msgs want;
        bool keyUpsAreReleases = false;
    } cases[] = {
        {"struck again 25 ms after its release",
         {{down, Qt::Key_Z, 1000}, {up, Qt::Key_Z, 1060}, {down, Qt::Key_Z, 1085}, {up, Qt::Key_Z, 1150}},
         {{144, 25, 64}, {128, 25, 64}, {144, 25, 64}, {128, 25, 64}}},
        {"struck again 1 ms after its release",
         {{down, Qt::Key_Z, 1000}, {up, Qt::Key_Z, 1060}, {down, Qt::Key_Z, 1061}, {up, Qt::Key_Z, 1150}},
         {{144, 25, 64}, {128, 25, 64}, {144, 25, 64}, {128, 25, 64}}},
        {"held: repeat pairs Qt did not mark",
         {{down, Qt::Key_Z, 1000},
          {up, Qt::Key_Z, 1660},
          {down, Qt::Key_Z, 1660},
          {up, Qt::Key_Z, 1700},
          {down, Qt::Key_Z, 1700},
          {up, Qt::Key_Z, 1730}},
         {{144, 25, 64}, {128, 25, 64}}},
        {"held: a repeat pair Qt marked",
         {{down, Qt::Key_Z, 1000},
          {up, Qt::Key_Z, 1660, Qt::NoModifier, true},
          {down, Qt::Key_Z, 1660, Qt::NoModifier, true},
          {up, Qt::Key_Z, 1730}},
         {{144, 25, 64}, {128, 25, 64}}},
        {"Alt held: the pedal stays down through its repeats",
         {{down, Qt::Key_Alt, 1000, alt},
          {up, Qt::Key_Alt, 1660, alt},
          {down, Qt::Key_Alt, 1660, alt},
          {up, Qt::Key_Alt, 1700}},
         sustain(127) + sustain(0)},
        {"Alt let go and put down again",
         {{down, Qt::Key_Alt, 1000, alt},
          {up, Qt::Key_Alt, 1050, alt},
          {down, Qt::Key_Alt, 1070, alt},
          {up, Qt::Key_Alt, 1100}},
         sustain(127) + sustain(0) + sustain(127) + sustain(0)},
        {"key-ups all releases: struck again in the millisecond of its release",
         {{down, Qt::Key_Z, 1000}, {up, Qt::Key_Z, 1060}, {down, Qt::Key_Z, 1060}, {up, Qt::Key_Z, 1150}},
         {{144, 25, 64}, {128, 25, 64}, {144, 25, 64}, {128, 25, 64}},
         releasesOnly},
        {"key-ups all releases: the same, with the pair marked by Qt",
         {{down, Qt::Key_Z, 1000},
          {up, Qt::Key_Z, 1060, Qt::NoModifier, true},
          {down, Qt::Key_Z, 1060, Qt::NoModifier, true},
          {up, Qt::Key_Z, 1150}},
         {{144, 25, 64}, {128, 25, 64}, {144, 25, 64}, {128, 25, 64}},
         releasesOnly},
        {"key-ups all releases: another key between, all in one millisecond",
         {{down, Qt::Key_Z, 1000},
          {up, Qt::Key_Z, 1000, Qt::NoModifier, true},
          {down, Qt::Key_X, 1000},
          {up, Qt::Key_X, 1000},
          {down, Qt::Key_Z, 1000, Qt::NoModifier, true},
          {up, Qt::Key_Z, 1000}},
         {{144, 25, 64}, {128, 25, 64}, {144, 26, 64}, {128, 26, 64}, {144, 25, 64}, {128, 25, 64}},
         releasesOnly},
        {"key-ups all releases: held, its repeats come as key-downs alone",
         {{down, Qt::Key_Z, 1000}, {down, Qt::Key_Z, 1660}, {down, Qt::Key_Z, 1700}, {up, Qt::Key_Z, 1730}},
         {{144, 25, 64}, {128, 25, 64}},
         releasesOnly},
    };
    struct BackToPairs {
        ~BackToPairs() { setKeyUpsAreReleases(false); }
    } backToPairs;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setKeyUpsAreReleases(c.keyUpsAreReleases);
        for (const Stamped& k : c.keys) queue(k);
        EXPECT_EQ(sent(), c.want);
        EXPECT_FALSE(keyboard->isHeld(0, 25));
        EXPECT_FALSE(sustainBox()->isChecked());
    }
}

// Typed quickly into a box in play mode: every stroke plays, also the second of two zeros.
TEST_F(KeyboardPanelTest, EveryStrokeTypedQuicklyIntoABoxPlays) {
    data1Box()->setText("");
    t.midi.clear();
    const quint64 start = 5000;
    int at = 0;
    for (int qtKey : {Qt::Key_1, Qt::Key_0, Qt::Key_0}) {
        queue({QEvent::KeyPress, qtKey, start + at}, data1Box());
        queue({QEvent::KeyRelease, qtKey, start + at + 30}, data1Box());
        at += 40;
    }
    const Msgs want{{144, 61, 64}, {128, 61, 64}, {144, 70, 64}, {128, 70, 64}, {144, 70, 64}, {128, 70, 64}};
    EXPECT_EQ(sent(), want);
    EXPECT_EQ(data1Box()->text(), "100");
}

// A key-up that nothing follows acts as soon as the program gets back to its queue: no timer
// holds the note-off back.
TEST_F(KeyboardPanelTest, NoteOffLeavesWithoutWaitingForATimer) {
    press(Qt::Key_Z);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Z, Qt::NoModifier);
    up.setTimestamp(1234);
    QApplication::sendEvent(keyboard.get(), &up);
    QCoreApplication::sendPostedEvents();  // runs no timer
    EXPECT_EQ(t.midi.messages(), (Msgs{{144, 25, 64}, {128, 25, 64}}));
    EXPECT_FALSE(keyboard->isHeld(0, 25));
}

TEST_F(KeyboardPanelTest, AKeyUpActsBeforeAnyOtherKey) {
    press(Qt::Key_Z);
    release(Qt::Key_Z);
    press(Qt::Key_X);  // another key: Z's key-up goes first
    EXPECT_EQ(sent(), (Msgs{{144, 25, 64}, {128, 25, 64}, {144, 26, 64}}));
}

TEST_F(KeyboardPanelTest, AltIsASustainPedalOnAllSixteenChannels) {
    press(Qt::Key_Alt, Qt::AltModifier);
    EXPECT_EQ(sent(), sustain(127));
    EXPECT_TRUE(sustainBox()->isChecked());
    key(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier, true);  // held: nothing more
    press(Qt::Key_Z, Qt::AltModifier);
    EXPECT_EQ(sent(), (Msgs{{144, 25, 64}}));
    release(Qt::Key_Z, Qt::AltModifier);  // Alt still held: the pedal stays down
    EXPECT_EQ(sent(), (Msgs{{128, 25, 64}}));
    release(Qt::Key_Alt, Qt::AltModifier);
    EXPECT_EQ(sent(), sustain(0));
    EXPECT_FALSE(sustainBox()->isChecked());
}

TEST_F(KeyboardPanelTest, SustainBoxClickSendsTheSixteenAndAnyKeyUpWithoutAltLiftsIt) {
    QTest::mouseClick(sustainBox(), Qt::LeftButton);
    EXPECT_EQ(sent(), sustain(127));
    release(Qt::Key_Space);
    EXPECT_EQ(sent(), sustain(0));
    release(Qt::Key_Space);  // already off: nothing
    EXPECT_EQ(sent(), Msgs{});
}

TEST_F(KeyboardPanelTest, KeyTypedIntoABoxAlsoPlays) {
    data1Box()->setText("");
    t.midi.clear();
    QTest::keyClick(data1Box(), Qt::Key_1);
    EXPECT_EQ(data1Box()->text(), "1");
    EXPECT_EQ(sent(), (Msgs{{144, 61, 64}, {128, 61, 64}}));
}

TEST_F(KeyboardPanelTest, KeyTypedIntoAControlIsPlayedOnlyOnce) {
    // A push button ignores Z; the key climbs no further to be played again.
    press(Qt::Key_Z, Qt::NoModifier, applyButton());
    press(Qt::Key_X, Qt::NoModifier, keyDataFrame());
    EXPECT_EQ(sent(), (Msgs{{144, 25, 64}, {144, 26, 64}}));
}

TEST_F(KeyboardPanelTest, KeyForwardedByAnotherPanelPlaysWhileTheKeyboardIsHidden) {
    test::TestEnv other;
    initKeyboardDefaults(other.state.setup);
    other.env.keys = nullptr;
    auto panel = makePanel(kKeyboardPanel, other.env);
    ASSERT_EQ(other.env.keys, dynamic_cast<PcKeySink*>(panel.get()));
    EXPECT_FALSE(panel->widget()->isVisible());
    other.env.keys->pcKeyDown(90, 0);
    other.env.keys->pcKeyDown(90, 0);
    other.env.keys->pcKeyUp(90, 0);
    settle();
    EXPECT_EQ(other.midi.messages(), (Msgs{{144, 25, 64}, {128, 25, 64}}));
}

TEST_F(KeyboardPanelTest, KeyPressedInASliderPanelPlaysLikeHereAlsoWhileHidden) {
    keyboard->hide();
    t.env.keys = keyboard.get();
    setSet(1);  // the slider panel's keys play with this panel's set and offsets
    data2OffsetBox()->setText("-4");
    SliderPanel sliders(0, t.env);
    t.midi.clear();
    QWidget* bar = &sliders;  // the slider window itself has the focus
    press(Qt::Key_Z, Qt::NoModifier, bar);
    key(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, true, bar);
    release(Qt::Key_Z, Qt::NoModifier, bar);
    EXPECT_EQ(sent(), (Msgs{{145, 113, 60}, {129, 113, 60}}));
}

// ---- play mode: mouse ----------------------------------------------------------------------

TEST_F(KeyboardPanelTest, MouseKeysPlayTheirSlotOfTheSelectedSet) {
    mouseDown(0);
    mouseUp(0);
    setSet(3);
    mouseDown(191);
    mouseUp(191);
    // 576 + 191 = 767 = 7 * 104 + 39: channel 7, note 63
    EXPECT_EQ(sent(), (Msgs{{144, 24, 64}, {128, 24, 64}, {151, 63, 64}, {135, 63, 64}}));
}

TEST_F(KeyboardPanelTest, MouseControlChangeSendsOnceAndMouseDoesNotBlockThePcKey) {
    event(5) = {176, 0, 7, 100};
    mouseDown(5);
    mouseUp(5);
    EXPECT_EQ(sent(), (Msgs{{176, 7, 100}}));

    mouseDown(1);
    press(Qt::Key_Z);  // same note as the mouse key: still plays
    EXPECT_EQ(sent(), (Msgs{{144, 25, 64}, {144, 25, 64}}));
}

TEST_F(KeyboardPanelTest, CtrlGlidesOverTheKeys) {
    glide(3, Qt::ControlModifier);
    glide(4, Qt::ControlModifier);
    glide(4, Qt::NoModifier);
    EXPECT_EQ(sent(), (Msgs{{144, 27, 64}, {128, 24, 64}, {144, 28, 64}, {128, 27, 64}, {128, 28, 64}}));
    EXPECT_TRUE(keys()->keyHasFocus(4) || !keyboard->isActiveWindow());
}

TEST_F(KeyboardPanelTest, CtrlKeyPlaysTheKeyLastUnderThePointer) {
    glide(12, Qt::NoModifier);
    EXPECT_EQ(sent(), Msgs{});
    press(Qt::Key_Control, Qt::ControlModifier);
    key(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier, true);
    EXPECT_EQ(sent(), (Msgs{{144, 36, 64}}));
    release(Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(sent(), (Msgs{{128, 36, 64}}));
}

// Key 12 (note 36 on channel 1 in the first set) played by Ctrl or by the mouse, then the set
// changes under it: letting go ends the note that sounds, not the new set's event on that key.
TEST_F(KeyboardPanelTest, OnScreenKeyLetGoEndsTheNoteItPlayedWhateverSetIsChosenSince) {
    const auto ctrlDown = [&] { press(Qt::Key_Control, Qt::ControlModifier); };
    const auto ctrlUp = [&] { release(Qt::Key_Control); };
    const auto keyboardLost = [] { Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive); };
    const auto mouseDown12 = [&] { mouseDown(12); };
    const auto mouseUp12 = [&] { mouseUp(12); };
    const auto clickSecondSet = [&] { QTest::mouseClick(setButton(1), Qt::LeftButton, Qt::ControlModifier); };
    const auto typeOffset = [&] { indexOffsetBox()->setText("192"); };
    const auto loadThirdSet = [&] {
        t.state.setup.KbdSetBase = 384;
        keyboard->loadFromRecord();
    };
    const struct {
        const char* what;
        std::function<void()> play, change, letGo;
    } cases[] = {
        {"Ctrl, set button, Ctrl up", ctrlDown, clickSecondSet, ctrlUp},
        {"Ctrl, set button, keyboard lost", ctrlDown, clickSecondSet, keyboardLost},
        {"Ctrl, index offset typed, Ctrl up", ctrlDown, typeOffset, ctrlUp},
        {"Ctrl, setup loaded, keyboard lost", ctrlDown, loadThirdSet, keyboardLost},
        {"mouse, index offset typed, mouse up", mouseDown12, typeOffset, mouseUp12},
        {"mouse, setup loaded, mouse up", mouseDown12, loadThirdSet, mouseUp12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setButton(0)->setChecked(true);
        indexOffsetBox()->setText("0");
        glide(12, Qt::NoModifier);
        sent();
        c.play();
        EXPECT_EQ(sent(), (Msgs{{144, 36, 64}}));
        c.change();
        EXPECT_EQ(sent(), Msgs{});
        c.letGo();
        EXPECT_EQ(sent(), (Msgs{{128, 36, 64}}));
    }
}

// ---- offsets -------------------------------------------------------------------------------

TEST_F(KeyboardPanelTest, OffsetsAreAddedAndTheBytesLimited) {
    event(76).data2 = 40;                             // note 100
    QTest::keyClick(data1OffsetBar(), Qt::Key_Home);  // to the top: 64
    QTest::keyClick(data2OffsetBar(), Qt::Key_End);   // to the bottom: -64
    sent();
    EXPECT_EQ(data1OffsetBox()->text(), "64");
    EXPECT_EQ(data2OffsetBox()->text(), "-64");
    mouseDown(76);
    mouseUp(76);
    EXPECT_EQ(sent(), (Msgs{{144, 127, 0}, {128, 127, 0}}));
}

TEST_F(KeyboardPanelTest, OffsetBoxesAreLimitedNeverWrapped) {
    struct {
        const char* typed;
        int offset;
    } cases[] = {{"64", 64},   {"100", 64},  {"-1e9", -64}, {"70000", 64}, {"-65536", -64},
                 {"12.5", 12}, {"13.5", 14}, {"abc", 0},    {"-7", -7},    {"1e300", 64}};
    for (const auto& c : cases) {
        data2OffsetBox()->setText(c.typed);
        EXPECT_EQ(data2OffsetBar()->value(), -c.offset) << c.typed << ": the bar stands there, 64 at its top";
        EXPECT_EQ(keyboard->data2Offset(), c.offset) << c.typed;
        data1OffsetBox()->setText(c.typed);
        EXPECT_EQ(keyboard->data1Offset(), c.offset) << c.typed;
    }
    data1OffsetBox()->setText("100");
    EXPECT_EQ(data1OffsetBox()->text(), "64");  // the bar moved, and wrote its plain value back
}

TEST_F(KeyboardPanelTest, OffsetBarsRiseTowardsTheirTop) {
    // 64 stands at the top: the top arrow, a click above the thumb, the wheel turned up and
    // the Up key all raise the offset.
    QScrollBar* bar = data1OffsetBar();
    const QPoint topArrow(bar->width() / 2, 3), bottomArrow(bar->width() / 2, bar->height() - 4);
    QTest::mouseClick(bar, Qt::LeftButton, {}, topArrow);
    EXPECT_EQ(keyboard->data1Offset(), 1);
    EXPECT_EQ(data1OffsetBox()->text(), "1");
    QTest::mouseClick(bar, Qt::LeftButton, {}, bottomArrow);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bottomArrow);
    EXPECT_EQ(keyboard->data1Offset(), -1);
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() / 4));
    EXPECT_EQ(keyboard->data1Offset(), 15);

    data1OffsetBox()->setText("0");
    const QPointF mid(bar->width() / 2.0, bar->height() / 2.0);
    QWheelEvent up(mid, bar->mapToGlobal(mid), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(bar, &up);
    EXPECT_GT(keyboard->data1Offset(), 0);

    data1OffsetBox()->setText("0");
    QTest::keyClick(bar, Qt::Key_Up);
    EXPECT_EQ(keyboard->data1Offset(), 1);
    EXPECT_EQ(data1OffsetBox()->text(), "1");
}

TEST_F(KeyboardPanelTest, NoteOffUsesTheOffsetOfTheMomentOfRelease) {
    press(Qt::Key_Z);
    data1OffsetBox()->setText("5");
    data2OffsetBox()->setText("-4");
    release(Qt::Key_Z);
    EXPECT_EQ(sent(), (Msgs{{144, 25, 64}, {128, 30, 60}}));
}

// ---- the mended fault: focus lost with keys down -------------------------------------------

TEST_F(KeyboardPanelTest, LosingTheApplicationFocusReleasesWhatPcKeysHold) {
    press(Qt::Key_Z);
    press(Qt::Key_X);
    press(Qt::Key_Alt, Qt::AltModifier);
    glide(12, Qt::NoModifier);
    press(Qt::Key_Control, Qt::ControlModifier | Qt::AltModifier);
    sent();
    data2OffsetBox()->setText("1");
    sent();

    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    Msgs want{{128, 25, 65}, {128, 26, 65}, {128, 36, 65}};
    for (const Msg& m : sustain(0)) want.push_back(m);
    EXPECT_EQ(sent(), want);
    EXPECT_FALSE(keyboard->isHeld(0, 25));

    // Back in: the key that never saw its key-up plays again.
    press(Qt::Key_Z);
    EXPECT_EQ(sent(), (Msgs{{144, 25, 65}}));
}

// A key held while the mode, the set or the key's binding changes still ends the note it
// started, and plays again afterwards.
TEST_F(KeyboardPanelTest, KeyUpEndsTheNoteItsKeyDownStartedWhateverChangedMeanwhile) {
    struct {
        const char* what;
        std::function<void()> change, undo;
        Msg nextPress;
    } cases[] = {
        {"edit mode", [&] { setMode(1); }, [&] { setMode(0); }, {144, 25, 64}},
        {"show mode", [&] { setMode(2); }, [&] { setMode(0); }, {144, 25, 64}},
        {"second set", [&] { setSet(1); }, [] {}, {145, 113, 64}},
        {"index offset", [&] { indexOffsetBox()->setText("10"); }, [] {}, {144, 35, 64}},
        {"event edited",
         [&] {
             event(1) = {176, 0, 7, 1};
         },
         [] {},
         {176, 7, 1}},
        {"key unbound", [&] { t.state.setup.KeyMap[90] = kNoKey; }, [] {}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        t.state.setup.KbdSetBase = 0;
        initKeyboardDefaults(t.state.setup);
        setMode(0);
        setSet(0);
        indexOffsetBox()->setText("0");
        sent();
        press(Qt::Key_Z);
        c.change();
        release(Qt::Key_Z);
        EXPECT_EQ(sent(), (Msgs{{144, 25, 64}, {128, 25, 64}}));
        EXPECT_FALSE(keyboard->isHeld(0, 25));
        c.undo();
        press(Qt::Key_Z);
        const Msgs next = sent();
        if (c.nextPress[0] == 0)
            EXPECT_EQ(next, Msgs{});
        else
            EXPECT_EQ(next, Msgs{c.nextPress});
        release(Qt::Key_Z);
        sent();
    }
}

TEST_F(KeyboardPanelTest, LosingFocusLeavesAClickedSustainAlone) {
    QTest::mouseClick(sustainBox(), Qt::LeftButton);
    sent();
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_EQ(sent(), Msgs{});
    EXPECT_TRUE(sustainBox()->isChecked());
}

// ---- edit and show modes -------------------------------------------------------------------

TEST_F(KeyboardPanelTest, EditModeKeyShowsItsIndex) {
    setMode(1);
    struct {
        int set, key;
        QString index, data1, shortcut;
    } cases[] = {{0, 1, "1", "25", "90 - Z"},
                 {1, 1, "193", "113", "90 - Z"},
                 {0, 83, "83", "107", "not assigned"},
                 {0, 24, "24", "48", "81 - Q"}};
    for (const auto& c : cases) {
        setSet(c.set);
        mouseDown(c.key);
        mouseUp(c.key);
        EXPECT_EQ(indexBox()->text(), c.index);
        EXPECT_EQ(data1Box()->text(), c.data1);
        EXPECT_EQ(data2Box()->text(), "64");
        EXPECT_EQ(shortcutBox()->text(), c.shortcut);
        EXPECT_EQ(keyboard->currentIndex(), c.index.toInt());
    }
    press(Qt::Key_Z);  // PC keys do nothing in edit mode
    release(Qt::Key_Z);
    EXPECT_EQ(sent(), Msgs{});
    EXPECT_EQ(indexBox()->text(), "24");
}

TEST_F(KeyboardPanelTest, ShowModePcKeyShowsItsIndex) {
    setMode(2);
    setSet(2);
    press(Qt::Key_Z);
    release(Qt::Key_Z);
    EXPECT_EQ(indexBox()->text(), "385");
    EXPECT_EQ(channelBox()->text(), "4");
    EXPECT_EQ(data1Box()->text(), "97");
    EXPECT_EQ(shortcutBox()->text(), "90 - Z");
    EXPECT_EQ(sent(), Msgs{});

    press(Qt::Key_Space);
    EXPECT_EQ(shortcutBox()->text(), "not assigned");
    EXPECT_EQ(indexBox()->text(), "385");
    EXPECT_EQ(data1Box()->text(), "97");
}

TEST_F(KeyboardPanelTest, ShowModeLeavesTheBoxesAloneWhileTheIndexBoxHasTheFocus) {
    setMode(2);
    keyboard->activateWindow();
    indexBox()->setFocus();
    if (!indexBox()->hasFocus()) GTEST_SKIP() << "the platform gives no focus";
    QTest::keyClick(indexBox(), Qt::Key_7);
    EXPECT_EQ(indexBox()->text(), "07");
    EXPECT_EQ(data1Box()->text(), "31");
}

TEST_F(KeyboardPanelTest, ApplyRebindsTheTypedShortcut) {
    indexBox()->setText("5");
    EXPECT_EQ(shortcutBox()->text(), "66 - B");
    QTest::keyClick(shortcutBox(), Qt::Key_Q);
    EXPECT_EQ(shortcutBox()->text(), "81 - Q");
    sent();
    QTest::mouseClick(applyButton(), Qt::LeftButton);
    EXPECT_EQ(keyMap(81), 5);
    EXPECT_EQ(keyMap(66), kNoKey);  // B played slot 5 before
    EXPECT_EQ(event(5), (KeyboardEvent{144, 0, 29, 64}));
    press(Qt::Key_Q);
    EXPECT_EQ(sent(), (Msgs{{144, 29, 64}}));
    press(Qt::Key_B);
    EXPECT_EQ(sent(), Msgs{});
}

TEST_F(KeyboardPanelTest, ApplyWritesTheSelectedTypeNeverTheShownOne) {
    event(10) = {176, 2, 7, 90};
    setMode(1);
    mouseDown(10);
    EXPECT_EQ(channelBox()->text(), "3");
    QTest::mouseClick(applyButton(), Qt::LeftButton);
    EXPECT_EQ(event(10), (KeyboardEvent{144, 2, 7, 90}));
    EXPECT_EQ(keyMap(191), 10);  // the shown shortcut is bound again
}

TEST_F(KeyboardPanelTest, ApplyKeepsTheKeyMapsUnusedLastEntryAsLoaded) {
    // Entry 256 has no key code; a setup file that holds a slot there keeps it.
    t.state.setup.KeyMap[256] = 7;
    indexBox()->setText("7");
    QTest::mouseClick(applyButton(), Qt::LeftButton);
    EXPECT_EQ(keyMap(77), 7);
    EXPECT_EQ(t.state.setup.KeyMap[256], 7);
}

TEST_F(KeyboardPanelTest, ApplyWithNotAssignedLeavesTheSlotWithoutAKey) {
    indexBox()->setText("7");
    shortcutBox()->setText("not assigned");
    QTest::mouseClick(applyButton(), Qt::LeftButton);
    EXPECT_EQ(keyMap(77), kNoKey);  // M played slot 7
}

TEST_F(KeyboardPanelTest, ApplyOutsideTheSetsReachWritesTheEventButBindsNoKey) {
    indexBox()->setText("600");
    shortcutBox()->setText("81 - Q");
    data1Box()->setText("11");
    QTest::mouseClick(applyButton(), Qt::LeftButton);
    EXPECT_EQ(event(600).data1, 11);
    EXPECT_EQ(keyMap(81), 24);
    for (int code = 0; code < 256; ++code) EXPECT_NE(keyMap(code), 600 % 256) << code;
}

TEST_F(KeyboardPanelTest, StepButtonsApplyThenMoveWithinTheSets) {
    struct {
        const char* start;
        bool next;  // ">", else "<"
        int applied;
        QString shown;
    } cases[] = {{"5", true, 5, "6"}, {"959", true, 959, "959"}, {"0", false, 0, "0"}, {"7", false, 7, "6"}};
    for (const auto& c : cases) {
        indexBox()->setText(c.start);
        data1Box()->setText("99");
        QTest::mouseClick(c.next ? nextButton() : previousButton(), Qt::LeftButton);
        EXPECT_EQ(event(c.applied).data1, 99) << c.start;
        EXPECT_EQ(indexBox()->text(), c.shown) << c.start;
        EXPECT_EQ(keyboard->currentIndex(), c.shown.toInt());
    }
}

TEST_F(KeyboardPanelTest, TestButtonSendsTheBoxesWithoutOffsets) {
    data1OffsetBox()->setText("10");
    channelBox()->setText("1");
    data1Box()->setText("60");
    data2Box()->setText("64");
    sent();
    QTest::mousePress(testButton(), Qt::LeftButton);
    QTest::mouseRelease(testButton(), Qt::LeftButton);
    EXPECT_EQ(sent(), (Msgs{{144, 60, 64}, {128, 60, 64}}));
    setType(3);
    QTest::mousePress(testButton(), Qt::RightButton);
    QTest::mouseRelease(testButton(), Qt::RightButton);
    EXPECT_EQ(sent(), (Msgs{{176, 60, 64}}));
}

TEST_F(KeyboardPanelTest, IndexOffsetMovesTheKeysButNotTheLabels) {
    indexOffsetBox()->setText("100");
    EXPECT_EQ(t.state.setup.KbdSetBase, 100);
    mouseDown(0);
    mouseDown(191);
    EXPECT_EQ(sent(), (Msgs{{144, 124, 64}, {146, 107, 64}}));
    EXPECT_EQ(octaveLabel(1)->text(), "12");
}

TEST_F(KeyboardPanelTest, SlotsOutsideTheTablePlayNothing) {
    indexOffsetBox()->setText("900");
    mouseDown(101);  // 1001: the last entry
    mouseDown(102);
    press(Qt::Key_Z);  // 901
    EXPECT_EQ(sent(), (Msgs{{153, 89, 64}, {152, 93, 64}}));
    indexOffsetBox()->setText("-5");
    mouseDown(4);
    press(Qt::Key_X);  // slot 2: -3
    EXPECT_EQ(sent(), Msgs{});
    indexOffsetBox()->setText("99999999");
    EXPECT_EQ(t.state.setup.KbdSetBase, 32767);
    EXPECT_EQ(indexOffsetBox()->text(), "32767") << "the box shows the limit it holds";
    indexOffsetBox()->setText("-99999999");
    EXPECT_EQ(t.state.setup.KbdSetBase, -32768);
    EXPECT_EQ(indexOffsetBox()->text(), "-32768");
}

TEST_F(KeyboardPanelTest, BoxesPullTypedValuesIntoRange) {
    struct {
        QLineEdit* box;
        const char* typed;
        QString shown;
    } cases[] = {
        {indexBox(), "2000", "1001"}, {indexBox(), "-3", " 0"},   {indexBox(), "1e300", "1001"},
        {channelBox(), "0", " 1"},    {channelBox(), "", " 1"},   {channelBox(), "17", "16"},
        {data1Box(), "-1", "0"},      {data1Box(), "128", "127"}, {data2Box(), "", ""},
    };
    for (const auto& c : cases) {
        c.box->setText(c.typed);
        EXPECT_EQ(c.box->text(), c.shown) << c.typed;
    }
    indexBox()->setText("2000");
    EXPECT_EQ(data1Box()->text(), "89");  // index 1001 is shown
    EXPECT_EQ(keyboard->currentIndex(), 1001);
}

TEST_F(KeyboardPanelTest, UpdateShowsTheLoadedSetOffset) {
    t.state.setup.KbdSetBase = 384;
    keyboard->loadFromRecord();
    EXPECT_EQ(indexOffsetBox()->text(), " 384");
    press(Qt::Key_Z);
    EXPECT_EQ(sent(), (Msgs{{147, 97, 64}}));
}

// A click on a set button applies its set, also on the button already shown as chosen: after
// an index offset was typed, or a setup with another offset was loaded.
TEST_F(KeyboardPanelTest, EveryClickOnASetButtonAppliesItsSet) {
    const struct {
        const char* what;
        std::function<void()> before;
        int click;
        Msg zPlays;
    } cases[] = {
        {"second set chosen, an index offset typed since",
         [&] {
             setSet(1);
             indexOffsetBox()->setText("10");
         },
         1,
         {145, 113, 64}},
        {"an index offset typed on the first set", [&] { indexOffsetBox()->setText("-5"); }, 0, {144, 25, 64}},
        {"a setup loaded whose offset is no set",
         [&] {
             t.state.setup.KbdSetBase = 100;
             keyboard->loadFromRecord();
         },
         0,
         {144, 25, 64}},
        {"a setup loaded with the fourth set",
         [&] {
             t.state.setup.KbdSetBase = 576;
             keyboard->loadFromRecord();
             indexOffsetBox()->setText("7");
         },
         3,
         {149, 81, 64}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setSet(0);
        c.before();
        sent();
        QRadioButton* button = setButton(c.click);
        QStyleOptionButton option;
        option.initFrom(button);
        const QRect box = button->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, button);
        QTest::mouseClick(button, Qt::LeftButton, {}, box.center());
        EXPECT_TRUE(button->isChecked());
        EXPECT_EQ(t.state.setup.KbdSetBase, 192 * c.click);
        EXPECT_EQ(indexOffsetBox()->text(), QString(" %1").arg(192 * c.click));
        press(Qt::Key_Z);
        release(Qt::Key_Z);
        EXPECT_EQ(sent(), (Msgs{c.zPlays, {c.zPlays[0] - 16, c.zPlays[1], c.zPlays[2]}}));
    }
}

// After a load the set buttons and the octave labels show the set the loaded offset is on.
TEST_F(KeyboardPanelTest, LoadShowsTheSetOfTheLoadedOffset) {
    const struct {
        int setBase;
        int shown;  // -1: no set starts there
        QString label1;
    } cases[] = {{384, 2, "396"}, {0, 0, "12"}, {768, 4, "780"}, {100, -1, "12"}, {-192, -1, "12"}, {960, -1, "12"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setBase);
        setSet(1);
        t.state.setup.KbdSetBase = static_cast<std::int16_t>(c.setBase);
        keyboard->loadFromRecord();
        for (int set = 0; set < kSetCount; ++set) EXPECT_EQ(setButton(set)->isChecked(), set == c.shown) << set;
        EXPECT_EQ(octaveLabel(1)->text(), c.label1);
        EXPECT_EQ(t.state.setup.KbdSetBase, c.setBase);
    }
    // A panel first shown after the load shows its set too.
    t.state.setup.KbdSetBase = 576;
    KeyboardPanel fresh(t.env);
    fresh.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh));
    EXPECT_TRUE(fresh.findChild<QRadioButton*>(QStringLiteral("setButton3"))->isChecked());
    EXPECT_FALSE(fresh.findChild<QRadioButton*>(QStringLiteral("setButton0"))->isChecked());
    EXPECT_EQ(fresh.findChild<QLabel*>(QStringLiteral("octaveLabel1"))->text(), "588");
}

// Holding Z while the set changes: the auto-repeat (marked, or an unmarked up-and-down pair)
// plays nothing, and the key-up ends the one note that sounds.
TEST_F(KeyboardPanelTest, RepeatOfAHeldKeyAfterASetChangePlaysNothing) {
    for (const bool marked : {true, false}) {
        SCOPED_TRACE(marked ? "marked repeat" : "unmarked up and down");
        setSet(0);
        sent();
        press(Qt::Key_Z);
        setSet(1);
        if (marked) {
            key(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, true);
        } else {
            release(Qt::Key_Z);
            press(Qt::Key_Z);
        }
        release(Qt::Key_Z);
        EXPECT_EQ(sent(), (Msgs{{144, 25, 64}, {128, 25, 64}}));
        EXPECT_FALSE(keyboard->isHeld(1, 9));
    }
}

// ---- the on-screen keys: pointer, focus, assistive technology --------------------------------

// What a key's event sends when the key is pressed and let go, with no offsets.
Msgs playAndRelease(const KeyboardEvent& e) {
    Msgs m{{e.msg_type + e.chan, e.data1, e.data2}};
    if (e.msg_type == 144) m.push_back({128 + e.chan, e.data1, e.data2});
    return m;
}

// Every key takes the mouse where it is seen: its middle (no other key lies there), and, for a
// black key, where it lies over the white keys beside it; the gaps between the keys take none.
TEST_F(KeyboardPanelTest, EveryKeyTakesTheMouseWhereItIsSeenAndBlackKeysLieOnTop) {
    QWindow* window = keyboard->windowHandle();
    const QImage image = keyboard->grab().toImage();
    const auto click = [&](QPoint at) {
        QTest::mousePress(window, Qt::LeftButton, {}, at);
        QTest::mouseRelease(window, Qt::LeftButton, {}, at);
        return sent();
    };
    const auto keyAt = [&](QPoint at) { return keys()->keyAt(keys()->mapFrom(keyboard.get(), at)); };
    int overlaps = 0;
    for (int k = 0; k < KeyboardPanel::kKeyCount; ++k) {
        SCOPED_TRACE("key " + std::to_string(k));
        const QRect place = keyboard->keyRect(k);
        const bool black = keys()->isBlack(k);
        const QColor face = black ? QColor(Qt::black) : QColor(Qt::white);
        EXPECT_EQ(keyAt(place.center()), k);
        EXPECT_EQ(image.pixelColor(place.center()), face);
        EXPECT_EQ(click(place.center()), playAndRelease(event(k)));
        if (!black) continue;
        for (const int white : {k - 1, k + 1}) {
            const QRect overlap = place & keyboard->keyRect(white);
            ASSERT_FALSE(overlap.isEmpty()) << "white key " << white;
            ++overlaps;
            EXPECT_EQ(keyAt(overlap.center()), k);
            EXPECT_EQ(image.pixelColor(overlap.center()), face);
            EXPECT_EQ(click(overlap.center()), playAndRelease(event(k)));
        }
    }
    EXPECT_EQ(overlaps, 2 * 80);
    // Between keys 0 and 2, below the black key: nothing takes the click.
    const QPoint gap(keyboard->keyRect(0).right() + 1, keyboard->keyRect(0).bottom() - 3);
    ASSERT_TRUE(keys()->geometry().contains(gap));
    EXPECT_EQ(keyAt(gap), -1);
    EXPECT_EQ(click(gap), Msgs{});
}

// A key pressed with the left button looks down while the pointer is on it; wherever the button
// comes up, the key pressed ends the note it played. Other buttons play without the look.
TEST_F(KeyboardPanelTest, TheLeftButtonHoldsAKeyDownWhileThePointerIsOnIt) {
    QWindow* window = keyboard->windowHandle();
    const QPoint on = keyboard->keyRect(2).center(), off = keyboard->keyRect(9).center();
    const QPoint lowOnKey2 = keyboard->keyRect(2).bottomLeft() + QPoint(3, -3);
    QTest::mousePress(window, Qt::LeftButton, {}, on);
    EXPECT_TRUE(keys()->isDown(2));
    EXPECT_EQ(keys()->face(2), KeyBed::faceColor(false, true));
    EXPECT_EQ(keyboard->grab().toImage().pixelColor(lowOnKey2), QColor(0xcc, 0xcc, 0xcc));
    QTest::mouseMove(window, off);
    EXPECT_FALSE(keys()->isDown(2));
    EXPECT_FALSE(keys()->isDown(9));
    QTest::mouseMove(window, on);
    EXPECT_TRUE(keys()->isDown(2));
    QTest::mouseMove(window, off);
    QTest::mouseRelease(window, Qt::LeftButton, {}, off);
    EXPECT_FALSE(keys()->isDown(2));
    EXPECT_EQ(keyboard->grab().toImage().pixelColor(lowOnKey2), QColor(Qt::white));
    EXPECT_EQ(sent(), (Msgs{{144, 26, 64}, {128, 26, 64}}));

    QTest::mousePress(window, Qt::RightButton, {}, keyboard->keyRect(3).center());
    EXPECT_FALSE(keys()->isDown(3));
    QTest::mouseRelease(window, Qt::RightButton, {}, off);
    EXPECT_EQ(sent(), (Msgs{{144, 27, 64}, {128, 27, 64}}));
}

// The space bar holds the key with the focus down, as on a push button; the space bar is no
// PC key of the map, so nothing is sent.
TEST_F(KeyboardPanelTest, TheSpaceBarHoldsTheFocusedKeyDown) {
    keyboard->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(keyboard.get()));
    keys()->giveFocusTo(6);
    ASSERT_TRUE(keys()->keyHasFocus(6));
    press(Qt::Key_Space, Qt::NoModifier, keys());
    EXPECT_TRUE(keys()->isDown(6));
    EXPECT_EQ(keys()->face(6), KeyBed::faceColor(true, true));
    release(Qt::Key_Space, Qt::NoModifier, keys());
    EXPECT_FALSE(keys()->isDown(6));
    // A key held by the space bar comes up when the focus moves on.
    press(Qt::Key_Space, Qt::NoModifier, keys());
    press(Qt::Key_Tab, Qt::NoModifier, keys());
    EXPECT_FALSE(keys()->isDown(6));
    EXPECT_TRUE(keys()->keyHasFocus(8));
    EXPECT_EQ(sent(), Msgs{});
}

// Tab and Shift+Tab go through the keys in their order, the white keys first, and on to the
// other controls; the arrow keys step the same way (and, being PC keys of the map, play their
// slots as they do on every control of the panel). A click gives the key clicked the focus,
// a click between the keys leaves it where it is.
TEST_F(KeyboardPanelTest, FocusGoesThroughTheKeysInTheirOrderAndOnToTheOtherControls) {
    keyboard->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(keyboard.get()));
    QWindow* window = keyboard->windowHandle();
    const auto at = [] {
        QWidget* w = QApplication::focusWidget();
        auto* bed = qobject_cast<KeyBed*>(w);
        return bed ? "key " + std::to_string(bed->focusKey()) : w ? w->objectName().toStdString() : "none";
    };
    const auto tab = [&](Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(window, Qt::Key_Tab, mods); };

    indexOffsetBox()->setFocus(Qt::OtherFocusReason);
    tab();
    EXPECT_EQ(at(), "key 0");
    EXPECT_TRUE(keys()->keyHasFocus(0));
    tab();
    EXPECT_EQ(at(), "key 2");
    QTest::keyClick(window, Qt::Key_Right);
    EXPECT_EQ(at(), "key 4");
    QTest::keyClick(window, Qt::Key_Down);
    EXPECT_EQ(at(), "key 5");
    QTest::keyClick(window, Qt::Key_Left);
    EXPECT_EQ(at(), "key 4");
    QTest::keyClick(window, Qt::Key_Up);
    EXPECT_EQ(at(), "key 2");
    EXPECT_EQ(sent(), (Msgs{{144, 87, 64},
                            {128, 87, 64},
                            {144, 86, 64},
                            {128, 86, 64},
                            {144, 85, 64},
                            {128, 85, 64},
                            {144, 88, 64},
                            {128, 88, 64}}));
    tab(Qt::ShiftModifier);
    EXPECT_EQ(at(), "key 0");
    tab(Qt::ShiftModifier);
    EXPECT_EQ(at(), "indexOffsetBox");

    // The last white key is followed by the first black one; the last black key by the boxes.
    keys()->giveFocusTo(191);
    tab();
    EXPECT_EQ(at(), "key 1");
    data1OffsetBox()->setFocus(Qt::OtherFocusReason);
    tab(Qt::ShiftModifier);
    EXPECT_EQ(at(), "key 190");
    tab();
    EXPECT_EQ(at(), "data1OffsetBox");

    // Every one of the 192 keys, once, on the way from the index offset box to the offset box.
    indexOffsetBox()->setFocus(Qt::OtherFocusReason);
    std::vector<int> visited;
    for (tab(); keys()->hasFocus() && visited.size() <= 192; tab()) visited.push_back(keys()->focusKey());
    EXPECT_EQ(at(), "data1OffsetBox");
    ASSERT_EQ(visited.size(), 192u);
    EXPECT_TRUE(std::all_of(visited.begin(), visited.begin() + 112, [&](int k) { return !keys()->isBlack(k); }));
    std::sort(visited.begin(), visited.end());
    for (int k = 0; k < 192; ++k) EXPECT_EQ(visited[static_cast<std::size_t>(k)], k);

    // A click on a key gives it the focus (taken from the index box, which then sees no key as
    // typed into it); a click between the keys leaves the focus where it is.
    indexBox()->setFocus(Qt::OtherFocusReason);
    QTest::mouseClick(window, Qt::LeftButton, {}, keyboard->keyRect(6).center());
    EXPECT_EQ(at(), "key 6");
    QTest::mouseClick(window, Qt::LeftButton, {}, keyboard->keyRect(0).topRight() + QPoint(1, 60));
    EXPECT_EQ(at(), "key 6");
    EXPECT_EQ(sent(), (Msgs{{144, 30, 64}, {128, 30, 64}}));
}

// Assistive technology sees the keys as a group of 192 buttons, each named with its number and
// the event it plays now (set, table and offsets as they are), placed where the key is, the
// black key on top where it lies over a white one.
TEST_F(KeyboardPanelTest, AssistiveTechnologySeesEveryKeyAsAButtonThatNamesItsEvent) {
    QAccessibleInterface* bed = QAccessible::queryAccessibleInterface(keys());
    ASSERT_NE(bed, nullptr);
    EXPECT_EQ(bed->role(), QAccessible::Grouping);
    EXPECT_EQ(bed->text(QAccessible::Name), "keys");
    ASSERT_EQ(bed->childCount(), KeyboardPanel::kKeyCount);
    for (int k = 0; k < KeyboardPanel::kKeyCount; ++k) {
        SCOPED_TRACE("key " + std::to_string(k));
        QAccessibleInterface* key = bed->child(k);
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key, keys()->itemInterface(k));
        EXPECT_EQ(key->role(), QAccessible::Button);
        EXPECT_EQ(key->parent(), bed);
        EXPECT_EQ(bed->indexOfChild(key), k);
        const QRect place = keys()->keyRect(k);
        EXPECT_EQ(key->rect(), QRect(keys()->mapToGlobal(place.topLeft()), place.size()));
        EXPECT_TRUE(key->state().focusable);
        EXPECT_FALSE(key->state().pressed);
        EXPECT_NE(key->actionInterface(), nullptr);
        const KeyboardEvent& e = event(k);
        EXPECT_EQ(
            key->text(QAccessible::Name),
            QStringLiteral("key %1: note on, channel %2, data1 %3, data2 64").arg(k).arg(e.chan + 1).arg(e.data1));
        EXPECT_EQ(key->text(QAccessible::Description), QStringLiteral("index %1").arg(k));
    }
    QAccessibleInterface* key1 = bed->child(1);
    QAccessibleInterface* key5 = bed->child(5);
    event(5) = {176, 3, 7, 100};
    EXPECT_EQ(key5->text(QAccessible::Name), "key 5: control change, channel 4, data1 7, data2 100");
    event(5) = {17, 0, 1, 2};  // a type no button has, as a loaded file may hold
    EXPECT_EQ(key5->text(QAccessible::Name), "key 5: type 17, channel 1, data1 1, data2 2");
    setSet(1);  // index 193: channel 2, note 24 + 89
    EXPECT_EQ(key1->text(QAccessible::Name), "key 1: note on, channel 2, data1 113, data2 64");
    EXPECT_EQ(key1->text(QAccessible::Description), "index 193");
    data1OffsetBox()->setText("20");
    data2OffsetBox()->setText("-64");
    EXPECT_EQ(key1->text(QAccessible::Name), "key 1: note on, channel 2, data1 127, data2 0");
    indexOffsetBox()->setText("1000");
    EXPECT_EQ(key5->text(QAccessible::Name), "key 5: no event");

    // Hit-testing by screen position: the black key where it lies over the white one.
    const auto global = [&](int k, QPoint inKey) { return keys()->mapToGlobal(keys()->keyRect(k).topLeft() + inKey); };
    const QRect overlap = keys()->keyRect(1) & keys()->keyRect(2);
    const QPoint onOverlap = keys()->mapToGlobal(overlap.center());
    EXPECT_EQ(bed->childAt(onOverlap.x(), onOverlap.y()), key1);
    const QPoint lowOnKey2 = global(2, QPoint(8, 64));
    EXPECT_EQ(bed->childAt(lowOnKey2.x(), lowOnKey2.y()), bed->child(2));
    const QPoint gap = keys()->mapToGlobal(keys()->keyRect(0).topRight() + QPoint(1, 60));
    EXPECT_EQ(bed->childAt(gap.x(), gap.y()), nullptr);
}

// A press shows as the key's pressed state; the press action plays the key as a click does,
// the key down for a moment; the focus action gives the key the focus.
TEST_F(KeyboardPanelTest, AssistiveTechnologySeesAKeyPressedAndPressesIt) {
    QAccessibleInterface* key1 = keys()->itemInterface(1);
    mouseDown(1);
    EXPECT_TRUE(key1->state().pressed);
    mouseUp(1);
    EXPECT_FALSE(key1->state().pressed);
    EXPECT_EQ(sent(), (Msgs{{144, 25, 64}, {128, 25, 64}}));

    QAccessibleActionInterface* actions = key1->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::setFocusAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(key1->state().pressed);
    EXPECT_EQ(t.midi.messages(), (Msgs{{144, 25, 64}}));  // at once, before the key comes up
    EXPECT_TRUE(QTest::qWaitFor([&] { return !keys()->isDown(1); }, 2000));
    EXPECT_EQ(sent(), (Msgs{{144, 25, 64}, {128, 25, 64}}));

    // In edit mode the press shows the key's index, as a click does, and sends nothing.
    setMode(1);
    keys()->itemInterface(7)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(indexBox()->text(), "7");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !keys()->isDown(7); }, 2000));
    EXPECT_EQ(sent(), Msgs{});

    keyboard->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(keyboard.get()));
    actions->doAction(QAccessibleActionInterface::setFocusAction());
    EXPECT_TRUE(keys()->keyHasFocus(1));
    EXPECT_TRUE(key1->state().focused);
    QAccessibleInterface* bed = QAccessible::queryAccessibleInterface(keys());
    EXPECT_EQ(bed->focusChild(), key1);
}

// What assistive technology is told: a key's pressed state as it changes and the key that gets
// the focus; nothing while no assistive technology listens.
namespace told {
struct Event {
    QAccessible::Event type;
    QAccessibleInterface* about;
    bool pressedChanged;
};
std::vector<Event> events;
void record(QAccessibleEvent* event) {
    bool pressed = false;
    if (event->type() == QAccessible::StateChanged)
        pressed = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates().pressed;
    events.push_back({event->type(), event->accessibleInterface(), pressed});
}
}  // namespace told

TEST_F(KeyboardPanelTest, AssistiveTechnologyIsToldOfPressesAndFocusOnlyWhileItListens) {
    told::events.clear();
    const QAccessible::UpdateHandler before = QAccessible::installUpdateHandler(&told::record);
    struct Restore {
        QAccessible::UpdateHandler handler;
        ~Restore() {
            QAccessible::setActive(false);
            QAccessible::installUpdateHandler(handler);
        }
    } restore{before};
    QAccessibleInterface* key3 = keys()->itemInterface(3);
    QAccessibleInterface* key4 = keys()->itemInterface(4);
    QAccessibleInterface* key5 = keys()->itemInterface(5);
    const auto about = [&](QAccessibleInterface* key, QAccessible::Event type) {
        return std::count_if(told::events.begin(), told::events.end(), [&](const told::Event& e) {
            return e.about == key && e.type == type && (type != QAccessible::StateChanged || e.pressedChanged);
        });
    };

    mouseDown(3);
    mouseUp(3);
    EXPECT_TRUE(told::events.empty());

    QAccessible::setActive(true);
    if (!QAccessible::isActive()) GTEST_SKIP() << "this platform has no accessibility to turn on";
    mouseDown(3);
    EXPECT_EQ(about(key3, QAccessible::StateChanged), 1);
    mouseUp(3);
    EXPECT_EQ(about(key3, QAccessible::StateChanged), 2);
    EXPECT_EQ(sent(), (Msgs{{144, 27, 64}, {128, 27, 64}, {144, 27, 64}, {128, 27, 64}}));

    keyboard->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(keyboard.get()));
    indexOffsetBox()->setFocus(Qt::OtherFocusReason);
    keys()->giveFocusTo(4);
    QCoreApplication::processEvents();  // the key's focus event follows the widget's own
    EXPECT_EQ(about(key4, QAccessible::Focus), 1);
    ASSERT_FALSE(told::events.empty());
    EXPECT_EQ(told::events.back().about, key4);
    press(Qt::Key_Tab, Qt::NoModifier, keys());
    EXPECT_EQ(about(key5, QAccessible::Focus), 1);
    EXPECT_EQ(told::events.back().about, key5);
}

// The keys' interfaces are registered with the keys' widget and go with it.
TEST_F(KeyboardPanelTest, TheKeysInterfacesGoWithThePanel) {
    const QAccessible::Id id = QAccessible::uniqueId(keys()->itemInterface(7));
    ASSERT_NE(QAccessible::accessibleInterface(id), nullptr);
    keyboard.reset();
    EXPECT_EQ(QAccessible::accessibleInterface(id), nullptr);
}

// A note that arrives marks a white key only where no black key lies over it.
TEST_F(KeyboardPanelTest, AMarkOnAWhiteKeyLeavesTheBlackKeysOverItAlone) {
    keyboard->receiveNote(0, 29, true);  // key 5, a white key under black key 6
    ASSERT_TRUE(keyboard->isLitByInput(5));
    const QImage image = keyboard->grab().toImage();
    const QRect white = keyboard->keyRect(5), black = keyboard->keyRect(6);
    EXPECT_EQ(image.pixelColor(white.center().x(), white.top() + 50), IncomingNotes::markColor());
    const QRect overlap = white & black;
    for (int x = overlap.left(); x <= overlap.right(); ++x)
        for (int y = overlap.top(); y <= overlap.bottom(); ++y) {
            const QColor c = image.pixelColor(x, y);
            if (c != QColor(Qt::black) && c != QColor(0x80, 0x80, 0x80))
                ADD_FAILURE() << "black key drawn over at " << x << "," << y << ": " << c.name().toStdString();
        }
}

// ---- key-ups that reach no panel -----------------------------------------------------------

// The other windows as the program has them, all passing their keys to this keyboard panel.
class KeyboardKeyUpElsewhere : public KeyboardPanelTest {
protected:
    void SetUp() override {
        KeyboardPanelTest::SetUp();
        fillDefaultSetup(t.state.setup);
        t.env.keys = keyboard.get();
        sliders7 = std::make_unique<SliderPanel>(0, t.env);
        sliders14 = std::make_unique<SliderPanel>(4, t.env);
        xy = std::make_unique<XyPanel>(6, t.env);
        board = std::make_unique<CopyBoardWindow>();
        board->setAttribute(Qt::WA_DeleteOnClose, false);
        plain = std::make_unique<QWidget>();
        plain->setFocusPolicy(Qt::StrongFocus);
        plain->resize(100, 100);
        for (QWidget* w : {static_cast<QWidget*>(sliders7.get()), static_cast<QWidget*>(sliders14.get()),
                           static_cast<QWidget*>(xy.get()), static_cast<QWidget*>(board.get()), plain.get()}) {
            w->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        }
        sent();
    }

    // Makes w's window the active one and gives w the focus, as a click there would.
    void focus(QWidget* w) {
        w->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w->window()));
        w->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), w) << "the key events would go elsewhere";
    }
    // A key event where the window system sends it: to the widget that has the focus.
    void atFocus(QEvent::Type type, bool repeat = false, int qtKey = Qt::Key_Z,
                 Qt::KeyboardModifiers mods = Qt::NoModifier) {
        key(type, qtKey, mods, repeat, QApplication::focusWidget());
    }
    // A modifier key as the window system reports it: its press carries its own modifier.
    void modifierAtFocus(QEvent::Type type, int qtKey, Qt::KeyboardModifier mod) {
        atFocus(type, false, qtKey, type == QEvent::KeyPress ? Qt::KeyboardModifiers(mod) : Qt::NoModifier);
    }

    // The widget that holds slider i's focus: its panel's bank, with slider i as the one keys go to.
    static QWidget* sliderWidget(SliderPanel& panel, int i) {
        panel.bank().setCurrentBar(i);
        return &panel.bank();
    }

    struct Route {
        const char* what;
        QWidget* pressAt;
        QWidget* releaseAt;
    };
    // From a place that passes keys on to one that keeps them.
    std::vector<Route> routesOut() {
        return {
            {"keyboard key -> 14-bit slider", keys(), sliderWidget(*sliders14, 0)},
            {"7-bit slider -> XY pad", sliderWidget(*sliders7, 3), xy->pad(2)},
            {"7-bit window -> XY box", sliders7.get(), xy->findChild<QLineEdit*>(QStringLiteral("ccOffsetBox"))},
            {"XY window -> Copy Board", xy.get(), board->findChild<QPlainTextEdit*>("textBox")},
            {"keyboard box -> plain window", data1Box(), plain.get()},
        };
    }

    std::unique_ptr<SliderPanel> sliders7, sliders14;
    std::unique_ptr<XyPanel> xy;
    std::unique_ptr<CopyBoardWindow> board;
    std::unique_ptr<QWidget> plain;
};

// Z held where it plays, then the focus goes to a control or window that keeps its keys: the
// key-up there still ends the note, an auto-repeat there does not, and Z plays again after.
TEST_F(KeyboardKeyUpElsewhere, KeyUpInAPlaceThatPassesNoKeysStillEndsTheNote) {
    for (const Route& c : routesOut()) {
        SCOPED_TRACE(c.what);
        focus(c.pressAt);
        atFocus(QEvent::KeyPress);
        atFocus(QEvent::KeyPress, true);
        EXPECT_EQ(sent(), (Msgs{{144, 25, 64}}));

        focus(c.releaseAt);
        // The X server's repeat of a key that is still down, as an unmarked up-and-down pair.
        atFocus(QEvent::KeyRelease);
        atFocus(QEvent::KeyPress);
        atFocus(QEvent::KeyPress, true);
        EXPECT_EQ(sent(), Msgs{});
        EXPECT_TRUE(keyboard->isHeld(0, 25));

        atFocus(QEvent::KeyRelease);
        EXPECT_EQ(sent(), (Msgs{{128, 25, 64}}));
        EXPECT_FALSE(keyboard->isHeld(0, 25));

        // Back where keys are passed on: one note-on, one note-off, as always.
        focus(c.pressAt);
        atFocus(QEvent::KeyPress);
        atFocus(QEvent::KeyRelease);
        EXPECT_EQ(sent(), (Msgs{{144, 25, 64}, {128, 25, 64}}));
    }
}

// Z let go where its key-up is kept and struck again at once where keys are passed on, all
// handled back to back: the release elsewhere ends the note, the new stroke plays again.
TEST_F(KeyboardKeyUpElsewhere, KeyStruckAgainRightAfterAKeyUpElsewherePlaysAgain) {
    for (const Route& c : routesOut()) {
        SCOPED_TRACE(c.what);
        focus(c.pressAt);
        queue({QEvent::KeyPress, Qt::Key_Z, 1000}, c.pressAt);
        queue({QEvent::KeyRelease, Qt::Key_Z, 1060}, c.releaseAt);
        queue({QEvent::KeyPress, Qt::Key_Z, 1085}, c.pressAt);
        queue({QEvent::KeyRelease, Qt::Key_Z, 1150}, c.pressAt);
        EXPECT_EQ(sent(), (Msgs{{144, 25, 64}, {128, 25, 64}, {144, 25, 64}, {128, 25, 64}}));
        EXPECT_FALSE(keyboard->isHeld(0, 25));
    }
}

TEST_F(KeyboardKeyUpElsewhere, NoteEndedElsewhereUsesTheOffsetOfTheMomentOfRelease) {
    focus(sliderWidget(*sliders7, 0));
    atFocus(QEvent::KeyPress);
    data1OffsetBox()->setText("5");
    data2OffsetBox()->setText("-4");
    focus(board->findChild<QPlainTextEdit*>("textBox"));
    atFocus(QEvent::KeyRelease);
    EXPECT_EQ(sent(), (Msgs{{144, 25, 64}, {128, 30, 60}}));
}

// A key that holds no note, and a key whose own key-up comes through, are left to their key-up.
TEST_F(KeyboardKeyUpElsewhere, OnlyTheKeyWhoseKeyUpWentElsewhereIsEnded) {
    focus(sliders7.get());
    atFocus(QEvent::KeyPress);                                      // Z: note 25
    press(Qt::Key_X, Qt::NoModifier, QApplication::focusWidget());  // X: note 26
    focus(plain.get());
    release(Qt::Key_X, Qt::NoModifier, plain.get());
    release(Qt::Key_C, Qt::NoModifier, plain.get());  // never pressed
    EXPECT_EQ(sent(), (Msgs{{144, 25, 64}, {144, 26, 64}, {128, 26, 64}}));
    EXPECT_TRUE(keyboard->isHeld(0, 25));
    focus(sliders7.get());
    atFocus(QEvent::KeyRelease);
    EXPECT_EQ(sent(), (Msgs{{128, 25, 64}}));
}

// Alt (the sustain pedal) and Ctrl (which plays the key last under the pointer) held where
// they play, and let go where the key-up is kept: the pedal comes up, the key is released, as
// when the key-up comes through; a repeat there changes nothing.
TEST_F(KeyboardKeyUpElsewhere, ModifierLetGoInAPlaceThatPassesNoKeysStillLetsGo) {
    const struct {
        const char* what;
        int qtKey;
        Qt::KeyboardModifier mod;
        Msgs down, up;
    } modifiers[] = {
        {"Alt", Qt::Key_Alt, Qt::AltModifier, sustain(127), sustain(0)},
        {"Ctrl", Qt::Key_Control, Qt::ControlModifier, {{144, 36, 64}}, {{128, 36, 64}}},
    };
    glide(12, Qt::NoModifier);
    for (const auto& m : modifiers)
        for (const Route& c : routesOut()) {
            SCOPED_TRACE(std::string(m.what) + ": " + c.what);
            focus(c.pressAt);
            modifierAtFocus(QEvent::KeyPress, m.qtKey, m.mod);
            EXPECT_EQ(sent(), m.down);

            focus(c.releaseAt);
            modifierAtFocus(QEvent::KeyRelease, m.qtKey, m.mod);
            modifierAtFocus(QEvent::KeyPress, m.qtKey, m.mod);  // the X server's repeat pair
            EXPECT_EQ(sent(), Msgs{});
            modifierAtFocus(QEvent::KeyRelease, m.qtKey, m.mod);
            EXPECT_EQ(sent(), m.up);
            EXPECT_FALSE(sustainBox()->isChecked());

            // Back where keys are passed on: the modifier plays again, and its key-up there
            // lets go once.
            focus(c.pressAt);
            modifierAtFocus(QEvent::KeyPress, m.qtKey, m.mod);
            modifierAtFocus(QEvent::KeyRelease, m.qtKey, m.mod);
            EXPECT_EQ(sent(), m.down + m.up);
        }
}

// Another key let go elsewhere while the modifier is still down leaves what it holds; the first
// key-up elsewhere without the modifier lets go, as one passed on would.
TEST_F(KeyboardKeyUpElsewhere, KeyUpElsewhereLetsGoOnlyOnceTheModifierIsUp) {
    glide(12, Qt::NoModifier);
    focus(sliders7.get());
    modifierAtFocus(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    atFocus(QEvent::KeyPress, false, Qt::Key_Alt, Qt::AltModifier | Qt::ControlModifier);
    atFocus(QEvent::KeyPress, false, Qt::Key_X, Qt::AltModifier | Qt::ControlModifier);
    EXPECT_EQ(sent(), (Msgs{{144, 36, 64}} + sustain(127) + Msgs{{144, 26, 64}}));

    focus(plain.get());
    atFocus(QEvent::KeyRelease, false, Qt::Key_X, Qt::AltModifier | Qt::ControlModifier);
    EXPECT_EQ(sent(), (Msgs{{128, 26, 64}}));
    atFocus(QEvent::KeyRelease, false, Qt::Key_Alt, Qt::ControlModifier);  // Ctrl still down
    EXPECT_EQ(sent(), sustain(0));
    atFocus(QEvent::KeyPress, false, Qt::Key_C, Qt::ControlModifier);
    atFocus(QEvent::KeyRelease, false, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(sent(), Msgs{});
    // Ctrl's own key-up went to yet another window: a later key-up without it lets go.
    focus(board->findChild<QPlainTextEdit*>("textBox"));
    atFocus(QEvent::KeyPress, false, Qt::Key_C);
    atFocus(QEvent::KeyRelease, false, Qt::Key_C);
    EXPECT_EQ(sent(), (Msgs{{128, 36, 64}}));
}

// A pedal put down by a click is the user's: a key-up elsewhere leaves it down, also Alt's.
TEST_F(KeyboardKeyUpElsewhere, KeyUpElsewhereLeavesAClickedSustainAlone) {
    QTest::mouseClick(sustainBox(), Qt::LeftButton);
    EXPECT_EQ(sent(), sustain(127));
    focus(sliders7.get());
    modifierAtFocus(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);  // already ticked: nothing
    for (QWidget* at : {static_cast<QWidget*>(sliderWidget(*sliders14, 0)),
                        static_cast<QWidget*>(board->findChild<QPlainTextEdit*>("textBox"))}) {
        focus(at);
        modifierAtFocus(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
        atFocus(QEvent::KeyPress);
        atFocus(QEvent::KeyRelease);
    }
    EXPECT_EQ(sent(), Msgs{});
    EXPECT_TRUE(sustainBox()->isChecked());
}

// Ctrl let go where it is passed on, then at once a note key let go elsewhere, both handled
// before the program gets back to its queue: the key Ctrl played is released once.
TEST_F(KeyboardKeyUpElsewhere, CtrlUpPassedOnAndAKeyUpElsewhereReleaseTheCtrlKeyOnce) {
    glide(12, Qt::NoModifier);
    focus(sliders7.get());
    atFocus(QEvent::KeyPress);
    modifierAtFocus(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(t.midi.messages(), (Msgs{{144, 25, 64}, {144, 36, 64}}));
    t.midi.clear();
    modifierAtFocus(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
    release(Qt::Key_Z, Qt::NoModifier, plain.get());
    EXPECT_EQ(sent(), (Msgs{{128, 36, 64}, {128, 25, 64}}));
}

}  // namespace
