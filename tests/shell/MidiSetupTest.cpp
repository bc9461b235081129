// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's MIDI side on the recording service: devices saved and found by name, news
// of devices that went away, and All Notes Off.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>

#include "ShellFixture.h"
#include "model/KeyboardDefaults.h"
#include "panels/keyboard/KeyboardPanel.h"
#include "shell/MidiDeviceDialog.h"
#include "shell/SetupCommands.h"

using namespace zelk;
using namespace zelk::test;
using Call = RecordingMidiService::Call;
using Msgs = std::vector<std::array<int, 3>>;

namespace {

// Runs the event loop until `done` holds, for at most five seconds.
bool waitUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired()) QTest::qWait(1);
    return done();
}

Bytes fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Shows the MIDI Setup dialog from the main window and runs `whileShown` in it.
void inMidiSetup(Shell& s, const std::function<void(MidiDeviceDialog&)>& whileShown) {
    bool ran = false;
    QTimer::singleShot(0, s.main.get(), [&] {
        auto* dialog = qobject_cast<MidiDeviceDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        ran = true;
        whileShown(*dialog);
        if (dialog->isVisible()) dialog->reject();
    });
    s.main->showMidiDeviceDialog();
    EXPECT_TRUE(ran);
}

void chooseOutput(Shell& s, int position) {
    inMidiSetup(s, [&](MidiDeviceDialog& d) {
        control<QComboBox>(d, "outputList")->setCurrentIndex(position);
        control<QPushButton>(d, "okButton")->click();
    });
}

void save(Shell& s, const std::string& path) {
    s.prompts.fileAnswers.push_back(path);
    saveSetup(*s.main);
}

void open(Shell& s, const std::string& path) {
    s.prompts.fileAnswers.push_back(path);
    openSetup(*s.main);
}

TEST(MidiDevicesByName, AFreshStartSavedWithNoDeviceChosenIsExactlyTheRecord) {
    Shell s;
    s.main->startUp("");
    const std::string file = s.path("fresh.stp");
    save(s, file);
    EXPECT_EQ(fileBytes(file), encodeSetup(s.state.setup).value());
    EXPECT_EQ(fileBytes(file).size(), kEmptySetupFileSize);
}

// The chosen device goes into the file by name; loaded where another port came before it, the
// setup opens the same device, at its new position, without a word.
TEST(MidiDevicesByName, ASavedDeviceIsOpenedByNameWhereverItStandsNow) {
    Shell s;
    s.main->startUp("");
    s.midi.outputNames = {"ZELK Out", "Synth A", "Synth B"};
    chooseOutput(s, 2);
    ASSERT_EQ(s.port.openDevice, 2);
    const std::string file = s.path("named.stp");
    save(s, file);
    DeviceNames names;
    const Result<SetupRecord> saved = readSetupFile(file, &names);
    ASSERT_TRUE(saved.ok()) << saved.message();
    EXPECT_EQ(saved.value().MidiOutDev, 2);
    EXPECT_EQ(names.output, "Synth B");
    const Bytes bytes = fileBytes(file);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(kEmptySetupFileSize)),
              encodeSetup(saved.value()).value());  // the record as ever, the names after it

    s.midi.outputNames = {"ZELK Out", "New Port", "Synth A", "Synth B"};
    s.midi.clear();
    open(s, file);
    EXPECT_EQ(s.port.openDevice, 3);
    EXPECT_EQ(s.state.setup.MidiOutDev, 3);
    const auto opened =
        std::find_if(s.midi.calls.begin(), s.midi.calls.end(), [](const Call& c) { return c.kind == Call::Open; });
    ASSERT_NE(opened, s.midi.calls.end());
    EXPECT_EQ(opened->arg, 3);
    EXPECT_TRUE(s.prompts.messages.empty());
    EXPECT_EQ(control<QComboBox>(s.main->midiDeviceDialog(), "outputList")->currentText(), "Synth B");
}

// A stored name that is not there: the position decides as before, and the user is told which
// port was opened in its place.
TEST(MidiDevicesByName, AMissingDeviceFallsBackToItsPositionAndSaysWhatWasOpened) {
    Shell s;
    s.main->startUp("");
    s.midi.outputNames = {"ZELK Out", "Other Synth", "Third"};
    SetupRecord rec = savedSetup();
    rec.MidiOutDev = 1;
    const std::string file = s.path("elsewhere.stp");
    ASSERT_TRUE(writeSetupFile(file, rec, DeviceNames{"Synth A", ""}).ok());
    open(s, file);
    EXPECT_EQ(s.port.openDevice, 1);
    EXPECT_EQ(s.prompts.messages, std::vector<std::string>{"The MIDI output device \"Synth A\" of this setup is not "
                                                           "there; \"Other Synth\", at its place in the list, was "
                                                           "opened instead."});

    // Nothing at the position either: only the open's own error, as before.
    rec.MidiOutDev = 7;
    ASSERT_TRUE(writeSetupFile(file, rec, DeviceNames{"Synth A", ""}).ok());
    s.prompts.messages.clear();
    s.midi.failOpen = 2;
    open(s, file);
    EXPECT_EQ(s.prompts.messages, std::vector<std::string>{"Fake MIDI error 2"});
    EXPECT_EQ(s.port.openDevice, kNoDevice);
}

// The service's news arrives on its own thread; the window looks once per burst, closes a
// device that has gone and says so once.
TEST(MidiDeviceNews, AGoneDeviceIsReportedOnceAndTheDialogShowsItGone) {
    Shell s;
    s.main->startUp("");
    s.midi.outputNames = {"ZELK Out", "Synth A"};
    chooseOutput(s, 1);
    ASSERT_TRUE(s.midi.hasChangeHandler());
    s.midi.announceChange();
    QCoreApplication::processEvents();
    EXPECT_TRUE(s.prompts.messages.empty());  // still there: nothing to say
    EXPECT_EQ(s.port.openDevice, 1);

    s.midi.outputNames = {"ZELK Out"};
    s.midi.outputState = 3;
    s.midi.announceChange();
    s.midi.announceChange();
    QCoreApplication::processEvents();
    EXPECT_EQ(s.prompts.messages, std::vector<std::string>{"Fake MIDI error 3"});
    EXPECT_EQ(s.port.openDevice, kNoDevice);
    s.midi.announceChange();
    QCoreApplication::processEvents();
    EXPECT_EQ(s.prompts.messages.size(), 1u);
    inMidiSetup(s, [&](MidiDeviceDialog& d) {
        auto* list = control<QComboBox>(d, "outputList");
        EXPECT_EQ(list->count(), 1);
        EXPECT_EQ(list->currentIndex(), -1);
    });

    s.main.reset();
    EXPECT_FALSE(s.midi.hasChangeHandler());
}

// ---- All Notes Off

struct Panic : ::testing::Test {
    Shell s{false};  // the real panels
    QAction* action() { return control<QAction>(*s.main, "allNotesOffAction"); }
    QWidget* keyboard() { return s.main->panelWindow(kKeyboardPanel).widget(); }

    void SetUp() override {
        s.main->startUp("");
        s.main->show();
        s.port.openOutput(1);
        s.main->setPanelSwitch(kKeyboardPanel, true);
        keyboard()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(keyboard()));
        s.midi.clear();
    }
    void pressKey(QWidget* target, int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent e(QEvent::KeyPress, qtKey, mods, QString());
        QApplication::sendEvent(target, &e);
    }
};

TEST_F(Panic, MenuItemEndsHeldNotesResetsAndLeavesTheRoutingAlone) {
    EXPECT_EQ(action()->text(), "All Notes Off");
    EXPECT_EQ(action()->shortcut(), QKeySequence(Qt::Key_F12));
    pressKey(keyboard(), Qt::Key_Z);         // a PC key holds note 25
    s.port.sendShortMessage(0x95, 70, 100);  // a note another panel started
    s.port.sendShortMessage(0x95, 71, 100);
    s.port.sendShortMessage(0x85, 71, 0);  // and ended
    ASSERT_EQ(s.midi.messages().size(), 4u);
    s.midi.clear();
    action()->trigger();
    // The keyboard lets go of its key with the event's velocity, the port ends the other note,
    // then the reset; nothing is closed or opened.
    EXPECT_EQ(s.midi.messages(), (Msgs{{0x80, 25, 64}, {0x85, 70, 0}}));
    ASSERT_EQ(s.midi.calls.size(), 3u);
    EXPECT_EQ(s.midi.calls[2].kind, Call::Reset);
    EXPECT_EQ(s.port.openDevice, 1);

    // The keyboard holds nothing any more.
    auto* keys = dynamic_cast<KeyboardPanel*>(s.main->panelWindow(kKeyboardPanel).widget());
    ASSERT_NE(keys, nullptr);
    EXPECT_FALSE(keys->isHeld(0, 25));
}

// The shortcut reaches the action from the panels, not the keyboard; no default key map plays
// F12 (a map that binds it would play it without the action).
TEST_F(Panic, ShortcutFromThePanelsReachesTheActionNotTheKeys) {
    SetupRecord defaults;
    initKeyboardDefaults(defaults);
    EXPECT_EQ(defaults.KeyMap[123], kNoKey);  // F12's virtual-key code
    s.main->setPanelSwitch(0, true);
    for (QWidget* panel : {keyboard(), s.main->panelWindow(0).widget()}) {
        SCOPED_TRACE(panel->objectName().toStdString());
        panel->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
        s.port.sendShortMessage(0x90, 60, 100);
        s.midi.clear();
        QTest::keyClick(panel, Qt::Key_F12);
        EXPECT_EQ(s.midi.messages(), (Msgs{{0x80, 60, 0}}));
        ASSERT_EQ(s.midi.calls.size(), 2u);
        EXPECT_EQ(s.midi.calls[1].kind, Call::Reset);
    }
    // Bound and without the action, the same key is the keyboard's.
    s.state.setup.KeyMap[123] = 5;
    action()->setEnabled(false);
    keyboard()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(keyboard()));
    s.midi.clear();
    QTest::keyPress(keyboard(), Qt::Key_F12);
    EXPECT_EQ(s.midi.messages(), (Msgs{{0x90, 29, 64}}));
    EXPECT_TRUE(s.midi.calls.size() == 1u && s.midi.calls[0].kind == Call::ShortMessage);
}

}  // namespace
