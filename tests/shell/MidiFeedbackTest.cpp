// SPDX-License-Identifier: GPL-3.0-or-later
// What arrives at ZELK's input moves the real panels: sliders, 14-bit sliders, pads and the
// keyboard's keys, through the main window, with nothing sent out; and MIDI learn. Input comes
// from the recording service as the MIDI system's thread would hand it on.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <atomic>
#include <functional>
#include <thread>

#include "ShellFixture.h"
#include "panels/keyboard/KeyboardPanel.h"
#include "panels/sliders/SliderPanel.h"
#include "panels/xy/XyPad.h"
#include "panels/xy/XyPanel.h"
#include "shell/SetupCommands.h"
#include "support/SliderDrive.h"

using namespace zelk;
using namespace zelk::test;

namespace {

constexpr int kSliderChannel = 2;    // panel 0
constexpr int kFourteenChannel = 3;  // panel 4
constexpr int kPadChannel = 4;       // panel 6

struct Feedback : ::testing::Test {
    Shell s{false};  // the real panels

    void SetUp() override {
        s.main->startUp("");
        s.state.panel(0).chan = kSliderChannel;
        s.state.panel(1).chan = 9;
        s.state.panel(2).chan = 9;
        s.state.panel(3).chan = 9;
        s.state.panel(4).chan = kFourteenChannel;
        s.state.panel(5).chan = 9;
        s.state.panel(6).chan = kPadChannel;
        s.state.panel(7).chan = 9;
        for (int i : {0, 4, 6, kKeyboardPanel}) s.main->setPanelSwitch(i, true);
        s.port.openOutput(1);
        s.port.openInput(0);
        s.midi.clear();
    }

    SliderPanel& sliders(int i) { return dynamic_cast<SliderPanel&>(*s.main->panelWindow(i).widget()); }
    XyPanel& pads() { return dynamic_cast<XyPanel&>(*s.main->panelWindow(6).widget()); }
    KeyboardPanel& keyboard() { return dynamic_cast<KeyboardPanel&>(*s.main->panelWindow(kKeyboardPanel).widget()); }
    // A label's text; a slider panel draws its sliders' numbers and positions itself.
    QString text(QWidget& panel, const QString& name) {
        if (auto* sliderPanel = dynamic_cast<SliderPanel*>(&panel)) {
            for (const char* label : {"valueLabel", "numberLabel"}) {
                if (!name.startsWith(QLatin1String(label))) continue;
                const int i = name.mid(static_cast<int>(qstrlen(label))).toInt();
                const SliderBank& bank = sliderPanel->bank();
                return name.startsWith(QLatin1String("value")) ? bank.valueText(i) : bank.numberText(i);
            }
        }
        return control<QLabel>(panel, name)->text();
    }
    static test::SliderHandle slider(SliderPanel& panel, int i) { return {&panel.bank(), i}; }

    // Hands one message to the input, as the MIDI thread would, and lets the GUI take it.
    void in(std::initializer_list<unsigned char> bytes) {
        s.midi.injectInput(bytes);
        settle();
    }
    // Runs the event loop until the window has applied what came in: its wake-up is handled
    // at once, and a batch kept for the next input tick is waited for.
    void settle() {
        QCoreApplication::processEvents();
        QDeadlineTimer deadline(2000);
        while (s.main->midiInputWaiting() && !deadline.hasExpired()) QTest::qWait(1);
        ASSERT_FALSE(s.main->midiInputWaiting());
    }

    bool waitUntil(const std::function<bool()>& done) {
        QDeadlineTimer deadline(5000);
        while (!done() && !deadline.hasExpired()) QTest::qWait(1);
        return done();
    }

    // Opens slider or pad `target`'s context menu and picks "Learn Controller".
    void learnFrom(QWidget* target, QPoint at = QPoint(2, 2)) {
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
        QApplication::sendEvent(target, &e);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->objectName(), "learnMenu");
        QAction* learn = control<QAction>(*menu, "learnAction");
        EXPECT_EQ(learn->text(), "Learn Controller");
        learn->trigger();
        menu->close();
    }
    // The same on a slider of a panel's bank.
    void learnFrom(const test::SliderHandle& slider) { learnFrom(slider.bank, slider.inBank(QPoint(2, 2))); }
};

TEST_F(Feedback, AControlChangeMovesTheRightSliderOfASevenBitPanelAndSendsNothing) {
    s.main->setAutoNote(true);  // no auto note either
    SliderPanel& panel = sliders(0);
    const int before = panel.position(4);
    in({0xB0 + kSliderChannel, 5, 99});
    EXPECT_EQ(panel.position(5), 99);
    EXPECT_EQ(panel.position(4), before);
    EXPECT_EQ(text(panel, "valueLabel5"), " 99");
    EXPECT_EQ(s.state.panel(0).values[5], 99);
    EXPECT_EQ(sliders(4).position(5), 0);  // another panel's channel
    EXPECT_TRUE(s.midi.calls.empty());

    // The display follows the options: with "Update option" off the label keeps its text.
    s.main->setUpdateOption(false);
    in({0xB0 + kSliderChannel, 5, 40});
    EXPECT_EQ(panel.position(5), 40);
    EXPECT_EQ(text(panel, "valueLabel5"), " 99");
    EXPECT_TRUE(s.midi.calls.empty());
}

TEST_F(Feedback, AFourteenBitSliderTakesItsMsbAndLsb) {
    SliderPanel& panel = sliders(4);
    in({0xB0 + kFourteenChannel, 7, 10});  // msb of slider 7
    EXPECT_EQ(panel.position(7), 10 * 128);
    in({0xB0 + kFourteenChannel, 7 + 32, 5});  // its lsb
    EXPECT_EQ(panel.position(7), 10 * 128 + 5);
    in({0xB0 + kFourteenChannel, 7, 11});  // a new msb keeps the lsb
    EXPECT_EQ(panel.position(7), 11 * 128 + 5);
    EXPECT_EQ(text(panel, "valueLabel7"), " 1413");
    EXPECT_TRUE(s.midi.calls.empty());

    // The msb came in: a step of the user's sends the lsb alone.
    panel.bank().triggerAction(7, SliderBank::Action::StepUp);  // one up
    EXPECT_EQ(panel.position(7), 11 * 128 + 6);
    EXPECT_EQ(s.midi.messages(), (std::vector<std::array<int, 3>>{{0xB0 + kFourteenChannel, 39, 6}}));
}

TEST_F(Feedback, APadTakesXAndY) {
    XyPanel& panel = pads();
    const PanelRecord& r = s.state.panel(6);
    in({0xB0 + kPadChannel, 4, 70});  // pad 2's X (controller 2k)
    in({0xB0 + kPadChannel, 5, 20});  // and its Y (2k + 1)
    EXPECT_EQ(r.values[2], 70);
    EXPECT_EQ(r.values[2 + 8], 20);
    EXPECT_EQ(text(panel, "xValueLabel2"), " 70");
    EXPECT_EQ(text(panel, "yValueLabel2"), " 20");
    EXPECT_EQ(r.values[3], 0);
    EXPECT_TRUE(s.midi.calls.empty());
}

TEST_F(Feedback, ANoteLightsAndUnlightsTheKeysThatPlayIt) {
    KeyboardPanel& keys = keyboard();
    in({0x90, 29, 100});  // key 5 plays channel 1's note 29 in the default table
    EXPECT_TRUE(keys.isLitByInput(5));
    EXPECT_FALSE(keys.isLitByInput(4));
    EXPECT_FALSE(keys.isLitByInput(6));
    auto* mark = keys.findChild<QWidget*>("noteMark5");
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->isVisible());
    EXPECT_TRUE(mark->testAttribute(Qt::WA_TransparentForMouseEvents));
    in({0x91, 29, 100});  // channel 2's note 29: key 109 plays it (event 104 starts channel 2)
    EXPECT_TRUE(keys.isLitByInput(109));
    EXPECT_TRUE(keys.isLitByInput(5));
    in({0x80, 29, 0});
    EXPECT_FALSE(keys.isLitByInput(5));
    EXPECT_TRUE(keys.isLitByInput(109));
    in({0x92, 29, 100});  // channel 3: no key of this set plays it
    for (int k = 0; k < KeyboardPanel::kKeyCount; ++k) EXPECT_EQ(keys.isLitByInput(k), k == 109) << k;
    in({0x90, 30, 100});
    in({0x90, 30, 0});  // a Note On of velocity 0 ends it too
    EXPECT_FALSE(keys.isLitByInput(6));
    EXPECT_TRUE(s.midi.calls.empty());
}

TEST_F(Feedback, OtherChannelsOtherControllersAndMalformedInputChangeNothing) {
    const SetupRecord before = s.state.setup;
    in({0xB0 + 7, 5, 99});                // a channel no open panel listens on
    in({0xB0 + kSliderChannel, 100, 9});  // a controller no slider of the panel has
    in({0xB0 + kSliderChannel, 5});       // cut short
    in({5, 99});                          // running status
    in({0xB0 + kSliderChannel, 5, 99, 1});
    in({0xB0 + kSliderChannel, 200, 1});
    in({0xF8});
    in({0xF0, 0x7E, 0xF7});
    in({0xE0 + kSliderChannel, 5, 99});
    EXPECT_EQ(s.state.setup, before);
    EXPECT_EQ(sliders(0).position(5), 0);
    EXPECT_TRUE(s.midi.calls.empty());

    // Nothing is kept while no input device is open.
    s.port.closeInput();
    in({0xB0 + kSliderChannel, 5, 99});
    EXPECT_EQ(sliders(0).position(5), 0);
}

// As fast as a thread can send (well beyond 8000 a second) over many controls: the GUI keeps
// up, and every control ends at the last value sent.
TEST_F(Feedback, ABurstEndsWithEveryControlAtTheLastValueSent) {
    std::atomic<bool> done{false};
    std::thread sender([&] {
        for (int round = 0; round < 250; ++round) {
            for (unsigned char c = 0; c < 16; ++c) {
                s.midi.injectInput({static_cast<unsigned char>(0xB0 + kSliderChannel), c,
                                    static_cast<unsigned char>((round * 7 + c) % 128)});
            }
            s.midi.injectInput({0xB0 + kPadChannel, 0, static_cast<unsigned char>(round % 128)});
        }
        done = true;
    });
    while (!done) QCoreApplication::processEvents();
    sender.join();
    SliderPanel& panel = sliders(0);
    auto allLast = [&] {
        for (int c = 0; c < 16; ++c)
            if (panel.position(c) != (249 * 7 + c) % 128) return false;
        return s.state.panel(6).values[0] == 249 % 128;
    };
    EXPECT_TRUE(waitUntil(allLast));
    for (int c = 0; c < 16; ++c) EXPECT_EQ(panel.position(c), (249 * 7 + c) % 128) << c;
    EXPECT_EQ(text(panel, "valueLabel3"), " " + QString::number((249 * 7 + 3) % 128));
    EXPECT_TRUE(s.midi.calls.empty());
}

// What the input set is what a Save keeps.
TEST_F(Feedback, ASaveKeepsWhatTheInputSet) {
    in({0xB0 + kSliderChannel, 9, 77});
    in({0xB0 + kPadChannel, 1, 33});  // pad 0's Y
    const std::string file = s.path("fed.stp");
    s.prompts.fileAnswers.push_back(file);
    saveSetup(*s.main);
    const Result<SetupRecord> saved = readSetupFile(file);
    ASSERT_TRUE(saved.ok()) << saved.message();
    EXPECT_EQ(saved.value().Panels[0].values[9], 77);
    EXPECT_EQ(saved.value().Panels[6].values[8], 33);
}

// ---- learn

TEST_F(Feedback, ASliderLearnsTheNextControllerOnItsChannel) {
    SliderPanel& panel = sliders(0);
    slider(panel, 3)->setFocus();  // slider 3 selected: its box follows
    learnFrom(slider(panel, 3));
    EXPECT_EQ(panel.learningSlider(), 3);
    EXPECT_EQ(text(panel, "numberLabel3"), "?");
    in({0xB0 + 9, 77, 1});  // another channel: not this panel's
    EXPECT_EQ(panel.learningSlider(), 3);
    in({0xB0 + kSliderChannel, 77, 50});  // learned, and moves nothing
    EXPECT_EQ(panel.learningSlider(), -1);
    EXPECT_EQ(s.state.panel(0).ctlr[3], 77);
    EXPECT_EQ(text(panel, "numberLabel3"), " 77");
    EXPECT_EQ(control<QLineEdit>(panel, "controllerBox")->text(), "77");
    EXPECT_EQ(panel.position(3), 0);
    EXPECT_TRUE(s.midi.calls.empty());
    // From now on the slider answers to it.
    in({0xB0 + kSliderChannel, 77, 64});
    EXPECT_EQ(panel.position(3), 64);

    // Saved with the setup.
    const std::string file = s.path("learned.stp");
    s.prompts.fileAnswers.push_back(file);
    saveSetup(*s.main);
    EXPECT_EQ(readSetupFile(file).value().Panels[0].ctlr[3], 77);
}

TEST_F(Feedback, LearningStopsWithEscapeOrASecondClick) {
    SliderPanel& panel = sliders(0);
    panel.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    learnFrom(slider(panel, 2));
    test::keyClick(slider(panel, 2), Qt::Key_Escape);
    EXPECT_EQ(panel.learningSlider(), -1);
    EXPECT_EQ(text(panel, "numberLabel2"), " 2");
    EXPECT_TRUE(s.midi.messages().empty());  // Esc played no key either

    learnFrom(slider(panel, 2));
    EXPECT_EQ(panel.learningSlider(), 2);
    learnFrom(slider(panel, 2));  // the checked item again
    EXPECT_EQ(panel.learningSlider(), -1);
    in({0xB0 + kSliderChannel, 90, 10});
    EXPECT_EQ(s.state.panel(0).ctlr[2], 2);
}

TEST_F(Feedback, ANumberTheOffsetCannotReachIsRefused) {
    SliderPanel& panel = sliders(0);
    s.state.panel(0).cc_offset = 20;
    learnFrom(slider(panel, 1));
    in({0xB0 + kSliderChannel, 5, 1});
    EXPECT_EQ(panel.learningSlider(), -1);
    EXPECT_EQ(s.state.panel(0).ctlr[1], 1);
    ASSERT_EQ(s.prompts.messages.size(), 1u);
    EXPECT_EQ(s.prompts.messages[0],
              "Controller 5 cannot be learned here: this panel adds its CC offset of 20 to every controller "
              "number, so it reaches controllers 20 to 127 only.");
    learnFrom(slider(panel, 1));
    in({0xB0 + kSliderChannel, 25, 1});
    EXPECT_EQ(s.state.panel(0).ctlr[1], 5);
    EXPECT_EQ(text(panel, "numberLabel1"), " 25");
}

// A pad learns its X controller, then the next other one as its Y; a right click only opens
// the menu, it moves nothing.
TEST_F(Feedback, APadLearnsXThenY) {
    XyPanel& panel = pads();
    XyPad* pad = panel.pad(1);
    QTest::mouseClick(pad, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_TRUE(s.midi.calls.empty());
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    learnFrom(pad);
    EXPECT_EQ(panel.learningPad(), 1);
    in({0xB0 + kPadChannel, 40, 1});
    EXPECT_TRUE(panel.learningY());
    in({0xB0 + kPadChannel, 40, 2});  // the same control still moving
    EXPECT_TRUE(panel.learningY());
    in({0xB0 + kPadChannel, 41, 3});
    EXPECT_EQ(panel.learningPad(), -1);
    EXPECT_EQ(s.state.panel(6).ctlr[1], 40);
    EXPECT_EQ(s.state.panel(6).ctlr[9], 41);
    EXPECT_EQ(text(panel, "numberLabel2"), " 40");
    EXPECT_EQ(text(panel, "numberLabel3"), " 41");
    EXPECT_TRUE(s.midi.calls.empty());
}

}  // namespace
