// SPDX-License-Identifier: GPL-3.0-or-later
// The main window and the MIDI Setup dialog on the real system service and a private JACK
// server: connections that last, live device lists, devices found by name, All Notes Off.
#include <gtest/gtest.h>

#include <rtmidi/RtMidi.h>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>

#include "ShellFixture.h"
#include "midi/SystemMidiService.h"
#include "panels/keyboard/KeyboardPanel.h"
#include "panels/sliders/SliderPanel.h"
#include "shell/MidiDeviceDialog.h"
#include "shell/SetupCommands.h"
#include "support/JackServer.h"

using namespace zelk;
using namespace zelk::test;

namespace {

const std::string kOwnPort = "ZELK:ZELK Out";

QStringList items(QComboBox* c) {
    QStringList l;
    for (int i = 0; i < c->count(); ++i) l << c->itemText(i);
    return l;
}

struct JackShell : ::testing::Test {
    bool realPanels = false;  // else panels that only log what they are asked
    JackServer server;
    AppState state;
    std::unique_ptr<SystemMidiService> service;
    std::unique_ptr<MidiPort> port;
    ScriptedPrompts prompts;
    std::vector<std::string> log;
    std::unique_ptr<MainWindow> main;
    QTemporaryDir dir;

    void SetUp() override {
        std::string error;
        ASSERT_TRUE(server.start(&error)) << error;
        service = std::make_unique<SystemMidiService>(MidiSystem::Jack);
        service->prepare();
        port = std::make_unique<MidiPort>(*service);
        MainWindow::PanelMaker recording = [this](int i, PanelEnv&) {
            return std::unique_ptr<PanelWindow>(std::make_unique<RecordingPanel>(i, state, log));
        };
        main = std::make_unique<MainWindow>(state, *port, prompts, realPanels ? MainWindow::PanelMaker{} : recording);
        main->showAbout = [](QWidget*) {};
        main->quitApp = [] {};
        main->startUp("");
        ASSERT_EQ(service->systemName(), "JACK");  // waits for the client made at the start
        ASSERT_TRUE(server.hasPort(kOwnPort));     // there before any device is chosen
    }
    void TearDown() override {
        main.reset();
        port.reset();
        service.reset();
    }

    std::string path(const std::string& name) const {
        return QDir(dir.path()).filePath(QString::fromStdString(name)).toStdString();
    }

    // Shows MIDI Setup and runs `whileShown` in it; Cancel if it is still up afterwards.
    void inMidiSetup(const std::function<void(MidiDeviceDialog&)>& whileShown) {
        bool ran = false;
        QTimer::singleShot(0, main.get(), [&] {
            auto* dialog = qobject_cast<MidiDeviceDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            ran = true;
            whileShown(*dialog);
            if (dialog->isVisible()) control<QPushButton>(*dialog, "cancelButton")->click();
        });
        main->showMidiDeviceDialog();
        EXPECT_TRUE(ran);
    }
    // Ok on the output named `name` ("" keeps the selection).
    void chooseOutput(const std::string& name) { choose("outputList", name); }
    void chooseInput(const std::string& name) { choose("inputList", name); }
    void choose(const char* listName, const std::string& name) {
        inMidiSetup([&](MidiDeviceDialog& d) {
            auto* list = control<QComboBox>(d, listName);
            if (!name.empty()) {
                const int at = list->findText(QString::fromStdString(name));
                ASSERT_GE(at, 0) << name;
                list->setCurrentIndex(at);
            }
            control<QPushButton>(d, "okButton")->click();
        });
    }
    void openFile(const std::string& file) {
        prompts.fileAnswers.push_back(file);
        openSetup(*main);
    }
    void saveFile(const std::string& file) {
        prompts.fileAnswers.push_back(file);
        saveSetup(*main);
    }
    bool linked(const std::string& destination) {
        const auto c = server.connections(kOwnPort);
        return std::find(c.begin(), c.end(), destination) != c.end();
    }
    void waitConnected(JackReceiver& rx) {
        ASSERT_TRUE(rx.waitUntilConnected([this](int probe) { port->sendShortMessage(0xBF, 127, probe); }));
    }
};

// A connection that a patchbay made to "ZELK Out" outlives an Ok on the same device, an Ok on
// another device and an Open Setup.
TEST_F(JackShell, ConnectionsOthersMadeSurviveOkAndOpenSetup) {
    JackReceiver patched("zelk-test-patched");
    JackReceiver synth("zelk-test-synth");
    ASSERT_TRUE(server.connect(kOwnPort, patched.portName()));
    chooseOutput("ZELK Out");
    EXPECT_TRUE(linked(patched.portName()));
    chooseOutput("");  // Ok on the unchanged choice
    EXPECT_TRUE(linked(patched.portName()));
    chooseOutput(synth.portName());
    EXPECT_TRUE(linked(patched.portName()));
    EXPECT_TRUE(linked(synth.portName()));
    const std::string file = path("synth.stp");
    saveFile(file);
    chooseOutput("ZELK Out");
    EXPECT_FALSE(linked(synth.portName()));
    openFile(file);
    EXPECT_TRUE(linked(patched.portName()));
    EXPECT_TRUE(linked(synth.portName()));
    EXPECT_EQ(server.connections(kOwnPort).size(), 2u);
    EXPECT_TRUE(prompts.messages.empty()) << prompts.messages.front();
    waitConnected(patched);
    port->sendShortMessage(0x91, 60, 1);
    EXPECT_EQ(patched.waitFor(1), (std::vector<MidiBytes>{{0x91, 60, 1}}));
}

// A receiver started while the dialog is closed is listed at the next showing.
TEST_F(JackShell, AReceiverStartedLaterShowsAtTheNextShowing) {
    chooseOutput("ZELK Out");
    JackReceiver late("zelk-test-late");
    inMidiSetup([&](MidiDeviceDialog& d) {
        EXPECT_TRUE(items(control<QComboBox>(d, "outputList")).contains(QString::fromStdString(late.portName())));
    });
    chooseOutput(late.portName());
    EXPECT_TRUE(linked(late.portName()));
}

// Saved with a destination, loaded again after another port came before it in the list: the
// same destination opens, by its name.
TEST_F(JackShell, ASetupOpensItsDestinationByNameAfterAnotherPortCameBeforeIt) {
    auto synth = std::make_unique<JackReceiver>("zelk-test-synth");
    chooseOutput(synth->portName());
    const std::int16_t savedAt = state.setup.MidiOutDev;
    ASSERT_GE(savedAt, 1);
    const std::string file = path("by-name.stp");
    saveFile(file);
    chooseOutput("ZELK Out");

    // The synthesizer's slot goes to a new port, and the synthesizer comes back after it.
    synth.reset();
    JackReceiver first("zelk-test-first");
    synth = std::make_unique<JackReceiver>("zelk-test-synth");
    const int count = service->outCount();
    ASSERT_GT(count, savedAt);
    ASSERT_NE(service->outName(savedAt), synth->portName()) << "the order did not change";

    openFile(file);
    EXPECT_TRUE(prompts.messages.empty()) << prompts.messages.front();
    EXPECT_EQ(service->outName(state.setup.MidiOutDev), synth->portName());
    EXPECT_EQ(port->openDevice, state.setup.MidiOutDev);
    EXPECT_TRUE(linked(synth->portName()));
    EXPECT_FALSE(linked(first.portName()));
    waitConnected(*synth);
    port->sendShortMessage(0x92, 61, 2);
    EXPECT_EQ(synth->waitFor(1), (std::vector<MidiBytes>{{0x92, 61, 2}}));
}

// All Notes Off: the held note's note-off and the reset reach the destination; the connections
// stay as they were.
TEST_F(JackShell, AllNotesOffLeavesTheConnectionsAsTheyWere) {
    JackReceiver patched("zelk-test-patched");
    JackReceiver synth("zelk-test-synth");
    ASSERT_TRUE(server.connect(kOwnPort, patched.portName()));
    chooseOutput(synth.portName());
    waitConnected(synth);
    port->sendShortMessage(0x93, 64, 90);
    ASSERT_EQ(synth.waitFor(1), (std::vector<MidiBytes>{{0x93, 64, 90}}));
    synth.clear();
    const auto before = server.connections(kOwnPort);
    control<QAction>(*main, "allNotesOffAction")->trigger();
    std::vector<MidiBytes> expected = {{0x83, 64, 0}};
    for (unsigned char ch = 0; ch < 16; ++ch) {
        expected.push_back({static_cast<unsigned char>(0xB0 + ch), 64, 0});
        expected.push_back({static_cast<unsigned char>(0xB0 + ch), 123, 0});
    }
    EXPECT_EQ(synth.waitFor(expected.size()), expected);
    EXPECT_EQ(server.connections(kOwnPort), before);
}

// A destination that goes away while chosen is reported once, through the window.
TEST_F(JackShell, ADestinationThatGoesAwayIsReportedOnce) {
    auto synth = std::make_unique<JackReceiver>("zelk-test-leaving");
    const std::string name = synth->portName();
    chooseOutput(name);
    ASSERT_GE(port->openDevice, 1);
    synth.reset();
    QDeadlineTimer deadline(10000);
    while (prompts.messages.empty() && !deadline.hasExpired()) QTest::qWait(5);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_NE(prompts.messages[0].find(name), std::string::npos) << prompts.messages[0];
    EXPECT_EQ(port->openDevice, kNoDevice);
    inMidiSetup([&](MidiDeviceDialog& d) {
        EXPECT_FALSE(items(control<QComboBox>(d, "outputList")).contains(QString::fromStdString(name)));
    });
    EXPECT_EQ(prompts.messages.size(), 1u);
}

// ---- input, end to end

struct JackFeedback : JackShell {
    JackFeedback() { realPanels = true; }
};

// A keyboard's client sends to ZELK through JACK: chosen as the input device, its Control
// Change moves the slider and its note lights the key, and nothing goes out of "ZELK Out".
TEST_F(JackFeedback, ASourceChosenInMidiSetupMovesASliderAndLightsAKeyAndNothingIsSent) {
    JackReceiver patched("zelk-test-patched");
    RtMidiOut keys(RtMidi::UNIX_JACK, "zelk-test-keys");
    keys.openVirtualPort("out");
    ASSERT_TRUE(server.connect(kOwnPort, patched.portName()));
    main->setPanelSwitch(0, true);
    main->setPanelSwitch(kKeyboardPanel, true);
    chooseOutput("ZELK Out");
    chooseInput("zelk-test-keys:out");
    ASSERT_EQ(port->openInputDevice, state.setup.MidiInDev);
    EXPECT_EQ(state.devices.input, "zelk-test-keys:out");
    EXPECT_EQ(server.connections("ZELK:ZELK In"), (std::vector<std::string>{"zelk-test-keys:out"}));

    auto& sliders = dynamic_cast<SliderPanel&>(*main->panelWindow(0).widget());
    auto& keyboard = dynamic_cast<KeyboardPanel&>(*main->panelWindow(kKeyboardPanel).widget());
    // A new connection carries data from a later cycle on: the same messages until they land.
    std::vector<unsigned char> cc = {0xB0, 5, 99}, note = {0x90, 29, 100};
    QDeadlineTimer deadline(10000);
    while ((sliders.position(5) != 99 || !keyboard.isLitByInput(5)) && !deadline.hasExpired()) {
        keys.sendMessage(&cc);
        keys.sendMessage(&note);
        QTest::qWait(5);
    }
    EXPECT_EQ(sliders.position(5), 99);
    EXPECT_TRUE(keyboard.isLitByInput(5));
    std::vector<unsigned char> off = {0x80, 29, 0};
    keys.sendMessage(&off);
    QDeadlineTimer unlit(10000);
    while (keyboard.isLitByInput(5) && !unlit.hasExpired()) QTest::qWait(5);
    EXPECT_FALSE(keyboard.isLitByInput(5));

    // The patchbay's connection has carried data for many cycles, and messages keep their
    // order: before the marker came only the reset of the second Ok, no echo of the input.
    std::vector<MidiBytes> expected;
    for (unsigned char ch = 0; ch < 16; ++ch) {
        expected.push_back({static_cast<unsigned char>(0xB0 + ch), 64, 0});
        expected.push_back({static_cast<unsigned char>(0xB0 + ch), 123, 0});
    }
    expected.push_back({0x9D, 1, 1});
    port->sendShortMessage(0x9D, 1, 1);
    EXPECT_EQ(patched.waitFor(expected.size()), expected);
    EXPECT_TRUE(prompts.messages.empty()) << prompts.messages.front();
}

}  // namespace
