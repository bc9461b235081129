// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include "midi/MidiPort.h"
#include "midi/RecordingMidiService.h"

using namespace zelk;

TEST(ShortMsgPacking, WorkedValues) {
    EXPECT_EQ(packShortMsg(144, 60, 100), 0x643C90u);
    EXPECT_EQ(packShortMsg(176, 64, 127), 0x7F40B0u);
    EXPECT_EQ(packShortMsg(255, 127, 127), 0x7F7FFFu);
}

TEST(MidiPort, SendsNothingWhileClosedAndDropsInvalidBytes) {
    RecordingMidiService svc;
    MidiPort port(svc);
    port.sendShortMessage(0xB0, 1, 2);
    EXPECT_TRUE(svc.calls.empty());
    port.openOutput(1);
    port.sendShortMessage(0xB0, 128, 2);  // controller number above 127
    port.sendShortMessage(0x70, 1, 2);    // not a status byte
    port.sendShortMessage(0xB2, 5, 127);
    ASSERT_EQ(svc.messages().size(), 1u);
    EXPECT_EQ(svc.messages()[0], (std::array<int, 3>{0xB2, 5, 127}));
}

// The request watch sees every message as it was asked for, also those the port drops.
TEST(MidiPort, RequestWatchSeesEveryMessageAsAskedForBeforeTheChecks) {
    RecordingMidiService svc;
    MidiPort port(svc);
    std::vector<std::array<int, 3>> asked;
    port.onSendRequest = [&](int status, int data1, int data2) { asked.push_back({status, data1, data2}); };
    port.sendShortMessage(0x90, 60, 1);  // no device open yet
    port.openOutput(1);
    port.sendShortMessage(0xB0, 130, 2);
    port.sendShortMessage(0xB1, 7, 200);
    port.sendShortMessage(0xB2, 5, 127);
    EXPECT_EQ(asked, (std::vector<std::array<int, 3>>{{0x90, 60, 1}, {0xB0, 130, 2}, {0xB1, 7, 200}, {0xB2, 5, 127}}));
    EXPECT_EQ(svc.messages(), (std::vector<std::array<int, 3>>{{0xB2, 5, 127}}));
}

// The port is routed anew, never closed in between: the service keeps its port and every
// connection but its own.
TEST(MidiPort, ReopenResetsThenRoutesWithoutACloseEvenOnTheSameDevice) {
    RecordingMidiService svc;
    MidiPort port(svc);
    port.openOutput(1);
    const auto first = static_cast<int>(port.outputHandle);
    port.openOutput(1);
    port.openOutput(0);
    ASSERT_EQ(svc.calls.size(), 5u);
    EXPECT_EQ(svc.calls[1].kind, RecordingMidiService::Call::Reset);
    EXPECT_EQ(svc.calls[1].arg, first);
    EXPECT_EQ(svc.calls[2].kind, RecordingMidiService::Call::Open);
    EXPECT_EQ(svc.calls[2].arg, 1);
    EXPECT_EQ(svc.calls[3].kind, RecordingMidiService::Call::Reset);
    EXPECT_EQ(svc.calls[4].kind, RecordingMidiService::Call::Open);
    EXPECT_EQ(svc.calls[4].arg, 0);
    EXPECT_EQ(port.openDevice, 0);
}

TEST(MidiPort, FailingOpenLeavesNothingOpenAndIsReported) {
    RecordingMidiService svc;
    MidiPort port(svc);
    std::vector<std::string> shown;
    port.onError = [&](const std::string& t) { shown.push_back(t); };
    port.openOutput(0);
    svc.failOpen = 4;
    port.openOutput(1);
    EXPECT_EQ(port.openDevice, kNoDevice);
    EXPECT_EQ(shown, std::vector<std::string>{"Fake MIDI error 4"});
    svc.clear();
    port.sendShortMessage(0x90, 60, 100);
    port.closeOutput();
    EXPECT_TRUE(svc.calls.empty());
}

TEST(MidiPort, DefaultDeviceIdIsPassedWithItsSign) {
    RecordingMidiService svc;
    MidiPort port(svc);
    port.openOutput(-1);
    ASSERT_EQ(svc.calls.size(), 1u);
    EXPECT_EQ(svc.calls[0].arg, -1);
    EXPECT_EQ(port.openDevice, -1);
}

TEST(MidiPort, CloseResetsThenClosesOnlyWhenOpenAndReportsAFailedClose) {
    RecordingMidiService svc;
    MidiPort port(svc);
    std::vector<std::string> shown;
    port.onError = [&](const std::string& t) { shown.push_back(t); };
    port.closeOutput();
    EXPECT_TRUE(svc.calls.empty());
    port.openOutput(1);
    const auto h = static_cast<int>(port.outputHandle);
    svc.failClose = 5;
    port.closeOutput();
    ASSERT_EQ(svc.calls.size(), 3u);
    EXPECT_EQ(svc.calls[1].kind, RecordingMidiService::Call::Reset);
    EXPECT_EQ(svc.calls[1].arg, h);
    EXPECT_EQ(svc.calls[2].kind, RecordingMidiService::Call::Close);
    EXPECT_EQ(svc.calls[2].arg, h);
    EXPECT_EQ(shown, std::vector<std::string>{"Fake MIDI error 5"});
    EXPECT_EQ(port.openDevice, kNoDevice);
    port.sendShortMessage(0x90, 60, 100);
    port.closeOutput();
    EXPECT_EQ(svc.calls.size(), 3u);
}

TEST(MidiPort, SendsGoToTheNewHandleAfterAReopen) {
    RecordingMidiService svc;
    MidiPort port(svc);
    port.openOutput(0);
    port.openOutput(1);
    const auto h = static_cast<int>(port.outputHandle);
    port.sendShortMessage(0xE0, 0, 64);
    ASSERT_EQ(svc.calls.back().kind, RecordingMidiService::Call::ShortMessage);
    EXPECT_EQ(svc.calls.back().arg, h);
    EXPECT_EQ(svc.calls.back().msg, 0x4000E0u);
}

// A service whose error texts are long.
struct LongTextService : RecordingMidiService {
    std::string text;
    std::string errorText(int) override { return text; }
};

TEST(MidiPort, ShownErrorTextIsCutTo255BytesOnACharacterBoundary) {
    LongTextService svc;
    MidiPort port(svc);
    std::vector<std::string> shown;
    port.onError = [&](const std::string& t) { shown.push_back(t); };
    svc.failOpen = 1;
    svc.text = std::string(254, 'x') + "\xC3\xA9" + "tail";  // an accented letter across byte 255
    port.openOutput(0);
    svc.text = std::string(300, 'y');
    port.openOutput(0);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], std::string(254, 'x'));
    EXPECT_EQ(shown[1], std::string(255, 'y'));
}

// Panic: every note the port started and did not end gets its note-off, then the reset; the
// routing is left alone.
TEST(MidiPort, AllNotesOffEndsTheHeldNotesThenResetsWithoutRerouting) {
    RecordingMidiService svc;
    MidiPort port(svc);
    port.openOutput(1);
    port.sendShortMessage(0x90, 60, 100);  // held
    port.sendShortMessage(0x93, 127, 1);   // held, channel 4, the top note
    port.sendShortMessage(0x90, 62, 90);
    port.sendShortMessage(0x80, 62, 0);  // ended by a note-off
    port.sendShortMessage(0x91, 0, 20);
    port.sendShortMessage(0x91, 0, 0);     // ended by a note-on of velocity 0
    port.sendShortMessage(0xB0, 64, 127);  // a controller holds no note
    svc.clear();
    port.allNotesOff();
    EXPECT_EQ(svc.messages(), (std::vector<std::array<int, 3>>{{0x80, 60, 0}, {0x83, 127, 0}}));
    ASSERT_EQ(svc.calls.size(), 3u);
    EXPECT_EQ(svc.calls[2].kind, RecordingMidiService::Call::Reset);
    EXPECT_EQ(port.openDevice, 1);

    // Nothing is held any more; a reopen's reset forgets too.
    svc.clear();
    port.allNotesOff();
    ASSERT_EQ(svc.calls.size(), 1u);
    EXPECT_EQ(svc.calls[0].kind, RecordingMidiService::Call::Reset);
    port.sendShortMessage(0x95, 40, 1);
    port.openOutput(0);
    svc.clear();
    port.allNotesOff();
    EXPECT_TRUE(svc.messages().empty());

    // Closed: nothing at all.
    port.closeOutput();
    svc.clear();
    port.allNotesOff();
    EXPECT_TRUE(svc.calls.empty());
}

// A device that has gone is closed and reported once; a check while all is well does nothing.
TEST(MidiPort, CheckDevicesClosesAGoneDeviceAndReportsItOnce) {
    RecordingMidiService svc;
    MidiPort port(svc);
    std::vector<std::string> shown;
    port.onError = [&](const std::string& t) { shown.push_back(t); };
    port.checkDevices();  // nothing open
    port.openOutput(1);
    svc.clear();
    port.checkDevices();
    EXPECT_TRUE(svc.calls.empty());
    EXPECT_EQ(port.openDevice, 1);

    svc.outputState = 3;
    port.checkDevices();
    port.checkDevices();
    EXPECT_EQ(shown, std::vector<std::string>{"Fake MIDI error 3"});
    EXPECT_EQ(port.openDevice, kNoDevice);
    ASSERT_EQ(svc.calls.size(), 1u);  // no reset towards a device that is not there
    EXPECT_EQ(svc.calls[0].kind, RecordingMidiService::Call::Close);
    port.sendShortMessage(0x90, 60, 100);
    EXPECT_TRUE(svc.messages().empty());
}

// What arrives is kept only while an input device is open; the routing goes through the service.
TEST(MidiPort, InputIsKeptOnlyWhileAnInputDeviceIsOpen) {
    RecordingMidiService svc;
    {
        MidiPort port(svc);
        ASSERT_TRUE(svc.hasInputHandler());
        svc.injectInput({0xB0, 7, 1});
        EXPECT_TRUE(port.input().take().empty());
        port.openInput(2);
        ASSERT_EQ(svc.calls.size(), 1u);
        EXPECT_EQ(svc.calls[0].kind, RecordingMidiService::Call::OpenInput);
        EXPECT_EQ(svc.calls[0].arg, 2);
        EXPECT_EQ(port.openInputDevice, 2);
        svc.injectInput({0xB0, 7, 2});
        EXPECT_EQ(port.input().take().controls, (std::vector<MidiInput::ControlChange>{{0, 7, 2}}));
        svc.injectInput({0xB0, 7, 3});
        port.closeInput();
        EXPECT_EQ(svc.calls.back().kind, RecordingMidiService::Call::CloseInput);
        EXPECT_EQ(port.openInputDevice, kNoDevice);
        EXPECT_TRUE(port.input().take().empty());  // what came before the close is dropped too
        svc.injectInput({0xB0, 7, 4});
        EXPECT_TRUE(port.input().take().empty());
        svc.clear();
        port.closeInput();  // not open: nothing to do
        EXPECT_TRUE(svc.calls.empty());
    }
    EXPECT_FALSE(svc.hasInputHandler());  // a port that is gone is not called
}

TEST(MidiPort, InputErrorsAreShownOnceAndAGoneSourceIsReported) {
    RecordingMidiService svc;
    MidiPort port(svc);
    std::vector<std::string> shown;
    port.onError = [&](const std::string& t) { shown.push_back(t); };
    svc.failOpen = 1;
    svc.failOpenInput = 1;
    port.openOutput(0);
    port.openInput(0);  // the same words as the output's: said once
    EXPECT_EQ(shown, std::vector<std::string>{"Fake MIDI error 1"});
    EXPECT_EQ(port.openInputDevice, kNoDevice);
    svc.failOpen = 0;
    port.openOutput(0);
    svc.failOpenInput = 1;
    port.openInput(0);  // the output is fine now: the input's failure is its own news
    EXPECT_EQ(shown.size(), 2u);

    svc.failOpenInput = 0;
    port.openInput(1);
    svc.inputState = 8;
    port.checkDevices();
    port.checkDevices();
    EXPECT_EQ(shown.back(), "Fake MIDI error 8");
    EXPECT_EQ(shown.size(), 3u);
    EXPECT_EQ(port.openInputDevice, kNoDevice);
    EXPECT_EQ(port.openDevice, 0);  // the output is not touched

    // A stopped system is said once for both.
    port.openInput(1);
    svc.outputState = 4;
    svc.inputState = 4;
    port.checkDevices();
    EXPECT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown.back(), "Fake MIDI error 4");
    EXPECT_EQ(port.openDevice, kNoDevice);
    EXPECT_EQ(port.openInputDevice, kNoDevice);
}

// An opening put off runs once, before whatever the port is asked to do next, so a message
// sent in between reaches the device it was meant for.
TEST(MidiPort, DeferredOpeningRunsOnceBeforeTheNextThingThePortDoes) {
    using Kind = RecordingMidiService::Call::Kind;
    const struct {
        const char* what;
        std::function<void(MidiPort&)> act;
        std::vector<Kind> expected;  // after the deferred opening's Open of device 2
    } table[] = {
        {"send", [](MidiPort& p) { p.sendShortMessage(0xB0, 7, 100); }, {Kind::ShortMessage}},
        {"open another", [](MidiPort& p) { p.openOutput(1); }, {Kind::Reset, Kind::Open}},
        {"close", [](MidiPort& p) { p.closeOutput(); }, {Kind::Reset, Kind::Close}},
        {"all notes off", [](MidiPort& p) { p.allNotesOff(); }, {Kind::Reset}},
        {"check devices", [](MidiPort& p) { p.checkDevices(); }, {}},
        {"open input", [](MidiPort& p) { p.openInput(0); }, {Kind::OpenInput}},
        {"close input", [](MidiPort& p) { p.closeInput(); }, {}},
    };
    for (const auto& row : table) {
        RecordingMidiService svc;
        MidiPort port(svc);
        int runs = 0;
        port.deferOpening([&] {
            ++runs;
            port.openOutput(2);
        });
        EXPECT_TRUE(port.openingDeferred()) << row.what;
        EXPECT_TRUE(svc.calls.empty()) << row.what;
        row.act(port);
        port.settle();
        EXPECT_EQ(runs, 1) << row.what;
        EXPECT_FALSE(port.openingDeferred()) << row.what;
        ASSERT_FALSE(svc.calls.empty()) << row.what;
        EXPECT_EQ(svc.calls[0].kind, Kind::Open) << row.what;
        EXPECT_EQ(svc.calls[0].arg, 2) << row.what;
        std::vector<Kind> rest;
        for (std::size_t i = 1; i < svc.calls.size(); ++i) rest.push_back(svc.calls[i].kind);
        EXPECT_EQ(rest, row.expected) << row.what;
    }
}

TEST(MidiPort, ADeferredOpeningForgottenNeverRuns) {
    RecordingMidiService svc;
    MidiPort port(svc);
    bool ran = false;
    port.deferOpening([&] { ran = true; });
    port.deferOpening({});
    port.sendShortMessage(0xB0, 7, 100);
    port.settle();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(svc.calls.empty());
}
