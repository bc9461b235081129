// SPDX-License-Identifier: GPL-3.0-or-later
// The device dialog driven through its real controls, with a recording MIDI service.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>

#include "midi/MidiPort.h"
#include "midi/RecordingMidiService.h"
#include "shell/MidiDeviceDialog.h"
#include "support/Controls.h"
#include "support/FakeEnv.h"
#include "ui/Twips.h"

using namespace zelk;
using Call = RecordingMidiService::Call;

namespace {

// The exact text expected in prompts.messages when no output device is found; the comparison is
// byte for byte, so the CRLF line breaks must match too.
const std::string kNoDeviceText =
    "Unable to find a MIDI device. If you don't have\r\n"
    "a MIDI card, you must install a virtual loopback device\r\n"
    "such as 'Parro's Loopback and Parro's Midi Cable";

// Members are built in declaration order, so state, midi, port (built on midi) and prompts all
// exist before the dialog that is constructed from them; reordering these fields would hand the
// dialog references to unbuilt objects.
struct Dialog : ::testing::Test {
    AppState state;
    RecordingMidiService midi;
    MidiPort port{midi};
    test::ScriptedPrompts prompts;
    MidiDeviceDialog dialog{state, port, prompts};

    Dialog() {
        // Sends the port's error texts into the same prompts list as the dialog's own messages, so
        // a test can check both in one vector, as the no-device test does with the open failure
        // after the no-device text.
        port.onError = [this](const std::string& t) { prompts.message(t); };
    }

    // Shows the dialog modally and runs `whileShown` inside its event loop; returns once the
    // dialog has closed (a guard closes it if the action did not).
    void showAnd(const std::function<void()>& whileShown) {
        // Records whether the queued action ran at all; without it, a dialog that closed before
        // its event loop handled the timer would pass unnoticed.
        bool ran = false;
        // A zero-delay single shot fires only once showModal's event loop is running, so the
        // checks and the action run while the dialog is up and shown.
        QTimer::singleShot(0, &dialog, [&] {
            ran = true;
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(dialog.state(), MidiDeviceDialog::State::FilledShown);
            whileShown();
        });
        // A guard after ten seconds: if the action left the dialog open, the guard records a
        // failure and rejects the dialog so showModal returns instead of hanging the suite.
        QTimer::singleShot(10000, &dialog, [&] {
            if (dialog.isVisible()) {
                ADD_FAILURE() << "the dialog stayed open";
                dialog.done(QDialog::Rejected);
            }
        });
        // Blocks until the dialog closes; the expectations after it then check the closed state.
        dialog.showModal();
        EXPECT_TRUE(ran);
        EXPECT_FALSE(dialog.isVisible());
    }
    // The dialog's controls by their objectNames.
    QLabel* inputLabel() { return test::control<QLabel>(dialog, "inputLabel"); }
    QComboBox* inputList() { return test::control<QComboBox>(dialog, "inputList"); }
    QLabel* outputLabel() { return test::control<QLabel>(dialog, "outputLabel"); }
    QComboBox* outputList() { return test::control<QComboBox>(dialog, "outputList"); }
    QPushButton* okButton() { return test::control<QPushButton>(dialog, "okButton"); }
    QPushButton* cancelButton() { return test::control<QPushButton>(dialog, "cancelButton"); }
    void clickOk() { QTest::mouseClick(okButton(), Qt::LeftButton); }
    void clickCancel() { QTest::mouseClick(cancelButton(), Qt::LeftButton); }
    // Collects the item texts in index order so a whole list can be compared in one expectation.
    static QStringList items(QComboBox* c) {
        QStringList l;
        for (int i = 0; i < c->count(); ++i) l << c->itemText(i);
        return l;
    }
};

TEST_F(Dialog, ControlsTextsAndPlacesInTwips) {
    struct Place {
        QWidget* w;
        const char* name;
        QString text;
        int left, top, width, height;
    };
    // Positions and sizes are in twips; twipRect converts them to pixels, and each geometry must
    // equal that conversion exactly.
    const Place places[] = {
        {inputLabel(), "inputLabel", "MIDI In Device", 60, 60, 2115, 255},
        {inputList(), "inputList", "", 60, 300, 3435, 315},
        {outputLabel(), "outputLabel", "MIDI Out Device", 60, 840, 2025, 255},
        {outputList(), "outputList", "", 60, 1080, 3435, 315},
        {okButton(), "okButton", "Ok", 3750, 240, 1005, 375},
        {cancelButton(), "cancelButton", "Cancel", 3750, 720, 1005, 375},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(p.w->objectName(), p.name);
        EXPECT_EQ(p.w->geometry(), twipRect(p.left, p.top, p.width, p.height));
        // qobject_cast yields null for other widget types, so each row checks only what fits its
        // kind: label and button texts, and that the lists are not editable (their text column is
        // unused).
        if (auto* l = qobject_cast<QLabel*>(p.w)) EXPECT_EQ(l->text(), p.text);
        if (auto* b = qobject_cast<QPushButton*>(p.w)) EXPECT_EQ(b->text(), p.text);
        if (auto* c = qobject_cast<QComboBox*>(p.w)) EXPECT_FALSE(c->isEditable());
    }
    EXPECT_EQ(dialog.windowTitle(), "MIDI Setup");
    // The whole dialog is 4845 by 1485 twips, and it is a tool window without close or minimize
    // buttons.
    EXPECT_EQ(dialog.size(), QSize(twipsToPx(4845), twipsToPx(1485)));
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::Tool));
    EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(dialog.font().bold());
    EXPECT_TRUE(inputList()->isEnabled());
}

TEST_F(Dialog, FillingListsEveryDeviceInIdOrderAndSelectsStored) {
    midi.outputNames.clear();
    for (int i = 0; i < 30; ++i) midi.outputNames.push_back("Out " + std::to_string(i));
    // An empty name must still occupy its index, or every later position would shift by one.
    midi.outputNames[7] = "";                     // a device without a name is still an entry
    midi.outputNames[9] = std::string(120, 'L');  // a long name is shown whole in the drop-down
    midi.inputNames = {"In 0", "In 1", "In 2"};
    // Stored positions 25 and 2 are selected by index after filling.
    state.setup.MidiOutDev = 25;
    state.setup.MidiInDev = 2;
    showAnd([&] {
        ASSERT_EQ(outputList()->count(), 30);
        EXPECT_EQ(outputList()->itemText(0), "Out 0");
        EXPECT_EQ(outputList()->itemText(7), "");
        EXPECT_EQ(outputList()->itemText(9), QString(120, 'L'));
        // The drop-down view must be wider than the 120-character name, so the name is not cut
        // off.
        EXPECT_GT(outputList()->view()->minimumWidth(),
                  outputList()->fontMetrics().horizontalAdvance(QString(120, 'L')));
        EXPECT_EQ(outputList()->itemText(29), "Out 29");
        EXPECT_EQ(outputList()->currentIndex(), 25);
        EXPECT_EQ(items(inputList()), (QStringList{"In 0", "In 1", "In 2"}));
        EXPECT_EQ(inputList()->currentIndex(), 2);
        EXPECT_TRUE(inputList()->isEnabled());
        EXPECT_TRUE(outputList()->isEnabled());
        clickCancel();
    });
    // Devices were found, so no message was shown.
    EXPECT_TRUE(prompts.messages.empty());
}

// Ok stores both positions and routes the port anew, also to the device that is already open.
struct OkCase {
    const char* name;
    // Index to pick before Ok, or -1 to leave the stored position selected; expectOut is the
    // position that must be stored after Ok.
    int pickOut;  // -1: leave the preselection
    int expectOut;
};
struct DialogOk : Dialog, ::testing::WithParamInterface<OkCase> {};

TEST_P(DialogOk, StoresPositionsAndReopensThePort) {
    midi.outputNames = {"A", "B", "C"};
    midi.inputNames = {"I0", "I1"};
    state.setup.MidiOutDev = 1;
    state.setup.MidiInDev = 1;
    // Opens device 1 before showing, so Ok has to route a device that is already open; the old
    // handle is kept, and clear drops the recording of this open so calls hold only what Ok did.
    port.openOutput(1);
    const MidiService::Handle old = port.outputHandle;
    midi.clear();
    showAnd([&] {
        if (GetParam().pickOut >= 0) outputList()->setCurrentIndex(GetParam().pickOut);
        clickOk();
    });
    EXPECT_EQ(state.setup.MidiOutDev, GetParam().expectOut);
    EXPECT_EQ(state.setup.MidiInDev, 1);
    // The reset, then the route: the port itself is never closed. The input is routed too.
    ASSERT_EQ(midi.calls.size(), 3u);
    EXPECT_EQ(midi.calls[0].kind, Call::Reset);
    // The reset goes to the handle that was open before the dialog, and it comes before the new
    // route.
    EXPECT_EQ(midi.calls[0].arg, static_cast<int>(old));
    EXPECT_EQ(midi.calls[1].kind, Call::Open);
    EXPECT_EQ(midi.calls[1].arg, GetParam().expectOut);
    EXPECT_EQ(midi.calls[2].kind, Call::OpenInput);
    EXPECT_EQ(midi.calls[2].arg, 1);
    EXPECT_EQ(port.openInputDevice, 1);
    EXPECT_EQ(port.openDevice, GetParam().expectOut);
    // Ok leaves the dialog filled but hidden.
    EXPECT_EQ(dialog.state(), MidiDeviceDialog::State::FilledHidden);
}

// The cases keep the preselected position 1, pick the first entry (0) or pick the last (2); the
// name callback turns each case name into its test name.
INSTANTIATE_TEST_SUITE_P(Choices, DialogOk,
                         ::testing::Values(OkCase{"Unchanged", -1, 1}, OkCase{"First", 0, 0}, OkCase{"Last", 2, 2}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(Dialog, CancelStoresNothingAndLeavesThePortAlone) {
    state.setup.MidiOutDev = 0;
    state.setup.MidiInDev = 0;
    port.openOutput(0);
    midi.clear();
    showAnd([&] {
        // A change of selection before Cancel must not reach the stored setup or the port.
        outputList()->setCurrentIndex(1);
        clickCancel();
    });
    EXPECT_EQ(state.setup.MidiOutDev, 0);
    EXPECT_EQ(state.setup.MidiInDev, 0);
    EXPECT_TRUE(midi.calls.empty());
    EXPECT_EQ(port.openDevice, 0);
    // Cancel drops the filling, so the next showing or selection starts from NotFilled.
    EXPECT_EQ(dialog.state(), MidiDeviceDialog::State::NotFilled);
}

TEST_F(Dialog, EscapeDiscardsLikeCancel) {
    showAnd([&] {
        outputList()->setCurrentIndex(1);
        // Escape closes through the dialog's own key handling and ends like Cancel: nothing is
        // stored or sent.
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(state.setup.MidiOutDev, 0);
    EXPECT_TRUE(midi.calls.empty());
    EXPECT_EQ(dialog.state(), MidiDeviceDialog::State::NotFilled);
}

// The three states, and how often the lists are read: at every showing and every selection
// of the stored devices.
enum Step { ShowOk, ShowCancel, Select };
// Steps run in order; end is the state afterwards, and fillings is the number of times each list
// count is expected to be read.
struct StateCase {
    const char* name;
    std::vector<Step> steps;
    MidiDeviceDialog::State end;
    int fillings;
};
struct DialogStates : Dialog, ::testing::WithParamInterface<StateCase> {};

TEST_P(DialogStates, EveryShowingAndSelectionReadsTheLists) {
    for (Step s : GetParam().steps) {
        if (s == Select) {
            // selectStored fills the lists without showing the dialog.
            dialog.selectStored();
            EXPECT_FALSE(dialog.isVisible());
        } else {
            showAnd([&] { s == ShowOk ? clickOk() : clickCancel(); });
        }
    }
    EXPECT_EQ(dialog.state(), GetParam().end);
    EXPECT_EQ(midi.outCountCalls, GetParam().fillings);
    EXPECT_EQ(midi.inCountCalls, GetParam().fillings);
}

using S = MidiDeviceDialog::State;
// Each step reads both lists once, so fillings equals the number of steps. For example,
// OkCancelSelect: Ok reads (1) and ends FilledHidden, Cancel reads (2) and ends NotFilled, and
// Select reads (3) and ends FilledHidden.
INSTANTIATE_TEST_SUITE_P(
    Steps, DialogStates,
    ::testing::Values(StateCase{"Start", {}, S::NotFilled, 0}, StateCase{"Select", {Select}, S::FilledHidden, 1},
                      StateCase{"Ok", {ShowOk}, S::FilledHidden, 1}, StateCase{"Cancel", {ShowCancel}, S::NotFilled, 1},
                      StateCase{"OkOk", {ShowOk, ShowOk}, S::FilledHidden, 2},
                      StateCase{"SelectSelectOk", {Select, Select, ShowOk}, S::FilledHidden, 3},
                      StateCase{"OkCancel", {ShowOk, ShowCancel}, S::NotFilled, 2},
                      StateCase{"OkCancelSelect", {ShowOk, ShowCancel, Select}, S::FilledHidden, 3},
                      StateCase{"CancelCancel", {ShowCancel, ShowCancel}, S::NotFilled, 2}),
    [](const auto& i) { return std::string(i.param.name); });

// A device that came after an Ok shows at the next showing, without a Cancel in between; one
// that went is gone from it.
TEST_F(Dialog, EveryShowingListsTheDevicesAsTheyAreNow) {
    // The first showing uses the recording service's own device names; Ok leaves the dialog
    // filled, and the next showing must still read the lists.
    showAnd([&] { clickOk(); });
    midi.outputNames.push_back("Late Out");
    midi.inputNames.push_back("Late In");
    showAnd([&] {
        EXPECT_EQ(items(outputList()), (QStringList{"Fake Out A", "Fake Out B", "Late Out"}));
        EXPECT_EQ(items(inputList()), (QStringList{"Fake In A", "Late In"}));
        clickOk();
    });
    // Removing index 1 drops "Fake Out B", which must vanish from the next showing.
    midi.outputNames.erase(midi.outputNames.begin() + 1);
    showAnd([&] {
        EXPECT_EQ(items(outputList()), (QStringList{"Fake Out A", "Late Out"}));
        clickCancel();
    });
}

// Ok keeps the names of the chosen devices beside their positions; the next showing selects
// by the name wherever it stands now, and nothing when it is not there.
TEST_F(Dialog, SelectionFollowsTheChosenNameNotItsPosition) {
    midi.outputNames = {"ZELK Out", "Synth A", "Synth B"};
    midi.inputNames = {"Keys 1", "Keys 2"};
    showAnd([&] {
        outputList()->setCurrentIndex(2);
        inputList()->setCurrentIndex(1);
        clickOk();
    });
    // Ok stores both the position and the chosen device's name.
    EXPECT_EQ(state.setup.MidiOutDev, 2);
    EXPECT_EQ(state.devices.output, "Synth B");
    EXPECT_EQ(state.devices.input, "Keys 2");

    // With "New Port" inserted at index 1, "Synth B" moves from 2 to 3, and the selection follows
    // it to 3.
    midi.outputNames = {"ZELK Out", "New Port", "Synth A", "Synth B"};  // one more before it
    showAnd([&] {
        EXPECT_EQ(outputList()->currentText(), "Synth B");
        EXPECT_EQ(outputList()->currentIndex(), 3);
        clickCancel();
    });
    // "Synth B" is gone and "Other" now stands at its old index 2, so nothing is selected rather
    // than the stored position.
    midi.outputNames = {"ZELK Out", "Synth A", "Other"};  // gone; another took its place
    showAnd([&] {
        EXPECT_EQ(outputList()->currentIndex(), -1);
        clickCancel();
    });
    midi.clear();
    // Ok with no selection stores -1 and clears the kept name; the second recorded call opens -1.
    showAnd([&] { clickOk(); });  // nothing chosen: the port alone, no name kept
    EXPECT_EQ(state.setup.MidiOutDev, -1);
    EXPECT_EQ(state.devices.output, "");
    ASSERT_EQ(midi.calls.size(), 3u);
    EXPECT_EQ(midi.calls[1].kind, Call::Open);
    EXPECT_EQ(midi.calls[1].arg, -1);
}

// Applying a setup: a stored name that is there wins and moves the stored position; a missing
// one falls back to the position, and the note says what took its place; a setup without names
// gets none.
TEST_F(Dialog, SelectStoredFindsNamesFirstAndSaysWhatTookAMissingOnesPlace) {
    midi.outputNames = {"ZELK Out", "New Port", "Synth A", "Synth B"};
    midi.inputNames = {"Keys 0", "Keys 1", "Keys 2"};
    state.setup.MidiOutDev = 2;
    state.setup.MidiInDev = 0;
    // The stored names disagree with the stored positions; each name is found at 3 and 2, and
    // those indexes overwrite the positions.
    state.devices = {"Synth B", "Keys 2"};
    StoredDeviceNotes notes = dialog.selectStored();
    EXPECT_EQ(notes.output, "");
    EXPECT_EQ(notes.input, "");
    EXPECT_EQ(state.setup.MidiOutDev, 3);
    EXPECT_EQ(state.setup.MidiInDev, 2);
    EXPECT_EQ(outputList()->currentIndex(), 3);
    EXPECT_EQ(inputList()->currentIndex(), 2);

    state.setup.MidiOutDev = 1;
    state.setup.MidiInDev = 0;
    // Neither name is present, so positions 1 and 0 are used; each note names the device at that
    // position, and that name replaces the stored one.
    state.devices = {"Synth C", "Keys 9"};
    notes = dialog.selectStored();
    EXPECT_EQ(notes.output,
              "The MIDI output device \"Synth C\" of this setup is not there; \"New Port\", at its "
              "place in the list, was opened instead.");
    EXPECT_EQ(notes.input,
              "The MIDI input device \"Keys 9\" of this setup is not there; \"Keys 0\", at its "
              "place in the list, was opened instead.");
    EXPECT_EQ(state.setup.MidiOutDev, 1);
    EXPECT_EQ(state.devices.output, "New Port");
    EXPECT_EQ(state.devices.input, "Keys 0");
    EXPECT_EQ(outputList()->currentIndex(), 1);

    // Position 9 is past the four devices, and the name is missing too: there is no note, and both
    // stored values stay.
    state.setup.MidiOutDev = 9;  // nothing there either: nothing to tell, the name stays
    state.devices = {"Synth C", ""};
    EXPECT_EQ(dialog.selectStored().output, "");
    EXPECT_EQ(state.devices.output, "Synth C");
    EXPECT_EQ(state.setup.MidiOutDev, 9);

    state.setup.MidiOutDev = 2;
    // With no stored names, position 2 is selected and no name is recorded.
    state.devices = {};
    EXPECT_EQ(dialog.selectStored().output, "");
    EXPECT_EQ(outputList()->currentIndex(), 2);
    EXPECT_TRUE(state.devices.empty());
    EXPECT_TRUE(midi.calls.empty());  // opening the port is the loader's step
}

// While the dialog is up, news from the MIDI system reads the lists again; the user's
// selection stays on its name.
TEST_F(Dialog, RefreshWhileShownKeepsTheSelectionByName) {
    midi.outputNames = {"ZELK Out", "Synth A", "Synth B"};
    showAnd([&] {
        outputList()->setCurrentIndex(2);
        // "Synth B" moves from index 2 to 1; the refresh keeps it selected by its name.
        midi.outputNames = {"ZELK Out", "Synth B"};
        dialog.refreshLists();
        EXPECT_EQ(items(outputList()), (QStringList{"ZELK Out", "Synth B"}));
        EXPECT_EQ(outputList()->currentText(), "Synth B");
        midi.outputNames = {"ZELK Out"};
        dialog.refreshLists();
        // The selected name is gone, so nothing stays selected.
        EXPECT_EQ(outputList()->currentIndex(), -1);
        clickCancel();
    });
    // While hidden, refreshLists must not read the lists at all.
    const int readings = midi.outCountCalls;
    dialog.refreshLists();  // not shown: nothing to do
    EXPECT_EQ(midi.outCountCalls, readings);
}

TEST_F(Dialog, NoOutputDeviceIsToldAtEveryShowingAndOnceWhenApplyingAndListsNoInputs) {
    midi.outputNames.clear();
    midi.inputNames = {"In 0"};
    // Makes opening fail, so the port's error text reaches prompts through onError and appears as
    // the third message.
    midi.failOpen = 2;
    state.setup.MidiOutDev = 0;
    state.setup.MidiInDev = 0;
    dialog.selectStored();  // a loaded setup fills the dialog without showing it
    ASSERT_EQ(prompts.messages, std::vector<std::string>{kNoDeviceText});
    // Without an output device, the input list stays empty and the inputs are not even counted,
    // although "In 0" exists.
    EXPECT_EQ(inputList()->count(), 0);
    EXPECT_EQ(midi.inCountCalls, 0);
    dialog.selectStored();  // already said: not again
    EXPECT_EQ(prompts.messages.size(), 1u);

    showAnd([&] {  // every showing reads the lists, and says so again
        EXPECT_EQ(outputList()->count(), 0);
        clickOk();
    });
    // With empty lists, Ok stores -1 for both, and the port asks the service for -1 on output and
    // input.
    EXPECT_EQ(state.setup.MidiOutDev, -1);
    EXPECT_EQ(state.setup.MidiInDev, -1);
    ASSERT_EQ(midi.calls.size(), 2u);
    EXPECT_EQ(midi.calls[0].kind, Call::Open);
    EXPECT_EQ(midi.calls[0].arg, -1);  // the service's default device
    EXPECT_EQ(midi.calls[1].kind, Call::OpenInput);
    EXPECT_EQ(midi.calls[1].arg, -1);
    ASSERT_EQ(prompts.messages.size(), 3u);
    EXPECT_EQ(prompts.messages[1], kNoDeviceText);
    EXPECT_EQ(prompts.messages[2], "Fake MIDI error 2");
    // The failed open leaves the port without an output device.
    EXPECT_EQ(port.openDevice, kNoDevice);

    showAnd([&] { clickCancel(); });
    // A showing that ends in Cancel also repeats the no-device text.
    ASSERT_EQ(prompts.messages.size(), 4u);
    EXPECT_EQ(prompts.messages[3], kNoDeviceText);
}

// A stored position without an entry selects nothing and stays stored until Ok.
struct MissingCase {
    const char* name;
    int outputCount, inputCount;
    // Typed like the setup fields they are written into, so out-of-range values such as -7 and 9
    // can be stored as given.
    std::int16_t outDev, inDev;
    int shownOut, shownIn;
};
struct DialogMissing : Dialog, ::testing::WithParamInterface<MissingCase> {};

TEST_P(DialogMissing, SelectsNothingAndKeepsTheStoredValueUntilOk) {
    const MissingCase& c = GetParam();
    // Fills each list with outputCount and inputCount copies of the same name.
    midi.outputNames.assign(static_cast<std::size_t>(c.outputCount), "Out");
    midi.inputNames.assign(static_cast<std::size_t>(c.inputCount), "In");
    state.setup.MidiOutDev = c.outDev;
    state.setup.MidiInDev = c.inDev;
    dialog.selectStored();
    EXPECT_EQ(outputList()->currentIndex(), c.shownOut);
    EXPECT_EQ(inputList()->currentIndex(), c.shownIn);
    // Cancel must keep the stored value, even one that selects nothing.
    showAnd([&] { clickCancel(); });
    EXPECT_EQ(state.setup.MidiOutDev, c.outDev);
    EXPECT_EQ(state.setup.MidiInDev, c.inDev);
    // Ok replaces each stored value with the shown index, which is -1 when nothing was selected.
    showAnd([&] { clickOk(); });
    EXPECT_EQ(state.setup.MidiOutDev, c.shownOut);
    EXPECT_EQ(state.setup.MidiInDev, c.shownIn);
}

// For example, MoreDevicesElsewhere stores output 5 with only 2 devices, so nothing is shown (-1),
// while input 0 of 1 is shown. NoInputDevices keeps output 1 but shows -1 for the absent inputs.
// OutOfRange shows -1 for both -7 and 9.
INSTANTIATE_TEST_SUITE_P(Positions, DialogMissing,
                         ::testing::Values(MissingCase{"MoreDevicesElsewhere", 2, 1, 5, 0, -1, 0},
                                           MissingCase{"NoInputDevices", 2, 0, 1, 0, 1, -1},
                                           MissingCase{"StoredNone", 2, 2, -1, -1, -1, -1},
                                           MissingCase{"OutOfRange", 3, 2, -7, 9, -1, -1}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(Dialog, FillingCentresTheDialogOnTheScreen) {
    // Moves the dialog away first, so a centred position can only come from the filling.
    dialog.move(0, 0);
    dialog.selectStored();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Centring is computed in twips with integer halving and then converted to pixels, so the
    // expectation rounds the same way.
    const int left = (pxToTwips(screen.width()) - pxToTwips(dialog.width())) / 2;
    const int top = (pxToTwips(screen.height()) - pxToTwips(dialog.height())) / 2;
    EXPECT_EQ(dialog.pos(), screen.topLeft() + QPoint(twipsToPx(left), twipsToPx(top)));
}

TEST_F(Dialog, SelectStoredAfterALoadReadsTheListsAgainAndSelectsTheNewPositions) {
    midi.outputNames = {"A", "B", "C"};
    midi.inputNames = {"I0", "I1"};
    dialog.selectStored();
    state.setup.MidiOutDev = 2;
    state.setup.MidiInDev = 1;
    dialog.selectStored();
    // The second selectStored reads the lists again and selects the newly stored positions 2 and
    // 1.
    EXPECT_EQ(midi.outCountCalls, 2);
    EXPECT_EQ(outputList()->currentIndex(), 2);
    EXPECT_EQ(inputList()->currentIndex(), 1);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(midi.calls.empty());  // opening the port is the loader's step
}

}  // namespace
