// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: start-up with and without a setup file, the options and their controls,
// the panel switches, the fixed height and the shutdown.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QMenuBar>
#include <QTest>
#include <array>
#include <fstream>
#include <vector>

#include "ShellFixture.h"
#include "ui/Twips.h"

using namespace zelk;
using namespace zelk::test;

namespace {

// Reads the check mark of a menu item, so the tests can compare menu marks with check boxes.
bool marked(QAction* a) { return a->isChecked(); }

TEST(StartUp, WithoutFileShowsAboutFirstThenDefaultsAndNoDevice) {
    Shell s;
    int widthWhenAbout = -1;
    // The About hook runs with no parent while the main window is still hidden, which shows that
    // About comes before the main window is shown on a start without a file.
    s.main->showAbout = [&](QWidget* parent) {
        ++s.aboutShown;
        EXPECT_EQ(parent, nullptr);
        EXPECT_FALSE(s.main->isVisible());
        // Panel 0's width read at this moment tells whether the defaults were already applied when
        // About appeared.
        widthWhenAbout = s.state.panel(0).win_width;  // defaults come after the About window
    };
    s.main->startUp("");
    EXPECT_EQ(s.aboutShown, 1);
    // A width of 0 during About and 10200 afterwards shows that the defaults are applied only once
    // the About hook has returned.
    EXPECT_EQ(widthWhenAbout, 0);
    EXPECT_EQ(s.state.panel(0).win_width, 10200);
    EXPECT_EQ(s.state.setup.ShowPanels, 1);
    EXPECT_EQ(s.mainCaption(), "ZELK");
    for (int i = 0; i < kPanelCount; ++i) {
        EXPECT_FALSE(s.main->panelSwitch(i)) << i;
        EXPECT_FALSE(marked(panelAction(*s.main, i))) << i;
        EXPECT_FALSE(s.panelShown(i)) << i;
    }
    EXPECT_TRUE(box(*s.main, "updateOptionBox")->isChecked());
    EXPECT_EQ(action(*s.main, "updateOptionAction")->text(), "Off");
    EXPECT_TRUE(marked(action(*s.main, "updateOnReleaseAction")));
    EXPECT_FALSE(marked(action(*s.main, "updateAlwaysAction")));
    EXPECT_FALSE(box(*s.main, "updateAlwaysBox")->isChecked());
    EXPECT_TRUE(box(*s.main, "showToolbarsBox")->isChecked());
    EXPECT_TRUE(marked(action(*s.main, "showToolbarsAction")));
    EXPECT_FALSE(box(*s.main, "autoNoteBox")->isChecked());
    EXPECT_TRUE(marked(action(*s.main, "showButtonAreaAction")));
    // No device until the MIDI dialog is confirmed: nothing goes out.
    EXPECT_EQ(s.port.openDevice, kNoDevice);
    // With no device open, a Control Change produces no call on the recording service and no
    // prompt.
    s.port.sendShortMessage(0xB0, 1, 2);
    EXPECT_TRUE(s.midi.calls.empty());
    EXPECT_TRUE(s.prompts.messages.empty());
    EXPECT_EQ(s.state.fileName, "");
}

TEST(StartUp, WithFileAppliesItWithoutAbout) {
    Shell s;
    // Only panels 2 and 6 are stored as open, and the loop below expects exactly those two to be
    // switched on and shown.
    SetupRecord rec = savedSetup({2, 6});
    rec.MidiOutDev = 1;
    rec.ScrollAlways = kTrue;
    rec.BoardText = "i1 0 1\r\n";
    const std::string file = s.writeFile("live.stp", rec);
    s.main->startUp(file);

    EXPECT_EQ(s.aboutShown, 0);
    // The caption is the file title without its extension, then " - ", then the window's own name:
    // "live.stp" gives "live - ZELK".
    EXPECT_EQ(s.mainCaption(), "live - ZELK");
    // Panel 2 is the third 7-bit slider panel and panel 6 the first XYin panel, so their captions
    // end in "3" and "1".
    EXPECT_EQ(s.caption(2), "live - 7bit Sliders  3");
    EXPECT_EQ(s.caption(6), "live - XYin  1");
    for (int i = 0; i < kPanelCount; ++i) {
        const bool open = i == 2 || i == 6;
        EXPECT_EQ(s.main->panelSwitch(i), open) << i;
        EXPECT_EQ(s.panelShown(i), open) << i;
    }
    EXPECT_EQ(s.port.openDevice, 1);
    EXPECT_TRUE(box(*s.main, "updateAlwaysBox")->isChecked());
    EXPECT_EQ(s.state.setup.BoardText, "i1 0 1\r\n");
    EXPECT_EQ(s.state.fileName, file);
    EXPECT_EQ(s.state.fileTitle, "live.stp");
    EXPECT_TRUE(s.prompts.messages.empty());
}

// While ZELK's MIDI client is still starting, the setup's windows come up at once and its
// devices open once the client is ready; a message sent before that is not lost: the devices
// open first and the message goes to the stored one.
TEST(StartUp, WithFileWhileTheMidiSystemStartsOpensTheDevicesWhenReady) {
    // The same start is run twice, once with the client becoming ready first and once with a
    // message sent first. Each run uses a fresh Shell.
    for (const bool sendFirst : {false, true}) {
        SCOPED_TRACE(sendFirst ? "a message sent first" : "ready first");
        Shell s;
        // The recording service reports itself as still starting, so the stored device cannot open
        // during startUp.
        s.midi.starting = true;
        SetupRecord rec = savedSetup({2});
        rec.MidiOutDev = 1;
        s.main->startUp(s.writeFile("live.stp", rec));
        EXPECT_TRUE(s.panelShown(2));
        EXPECT_EQ(s.mainCaption(), "live - ZELK");
        // The windows are already up at this point, but no device is open and no call has reached
        // the service.
        EXPECT_EQ(s.port.openDevice, kNoDevice);
        EXPECT_TRUE(s.midi.calls.empty());

        if (sendFirst) {
            // Sending before the client is ready must open the stored device first. The
            // expectations below need the Open call at index 0, ahead of the message.
            s.port.sendShortMessage(0xB0, 7, 100);
        } else {
            s.midi.becomeReady();
            // Lets the queued ready notification be delivered, since the open happens in response
            // to it.
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(s.port.openDevice, 1);
        ASSERT_FALSE(s.midi.calls.empty());
        EXPECT_EQ(s.midi.calls[0].kind, RecordingMidiService::Call::Open);
        EXPECT_EQ(s.midi.calls[0].arg, 1);
        // Only the run that sent first records the message, and it arrives unchanged.
        if (sendFirst) EXPECT_EQ(s.midi.messages(), (std::vector<std::array<int, 3>>{{0xB0, 7, 100}}));
        EXPECT_TRUE(s.prompts.messages.empty());

        // Ready later changes nothing more.
        const std::size_t calls = s.midi.calls.size();
        // A second ready notification adds no calls, so the stored device is opened only once.
        s.midi.becomeReady();
        QCoreApplication::processEvents();
        EXPECT_EQ(s.midi.calls.size(), calls);
    }
}

// A path that cannot be loaded: one message naming the file, then the start without a file.
TEST(StartUp, UnloadableFileIsReportedThenDefaults) {
    // Three bad inputs: no file at all, a file too short to hold a setup, and a long file whose
    // header is not accepted.
    for (const char* kind : {"missing", "short", "garbage-header"}) {
        SCOPED_TRACE(kind);
        Shell s;
        std::string file = s.path(std::string(kind) + ".stp");
        // The "missing" case writes nothing, so the path does not exist.
        if (std::string(kind) != "missing") {
            std::ofstream out(file, std::ios::binary);
            if (std::string(kind) == "short")
                out << std::string(100, '\0');
            else
                out << std::string("\0\0\0\0\x02\0", 6) << std::string(20000, 'x');
        }
        s.main->startUp(file);
        ASSERT_EQ(s.prompts.messages.size(), 1u);
        // The single message must contain the full path that failed to load.
        EXPECT_NE(s.prompts.messages[0].find(file), std::string::npos) << s.prompts.messages[0];
        // After the report, the start goes on as if no file had been given: About, defaults, no
        // file name and no device.
        EXPECT_EQ(s.aboutShown, 1);
        EXPECT_EQ(s.state.panel(0).win_width, 10200);
        EXPECT_EQ(s.mainCaption(), "ZELK");
        EXPECT_EQ(s.state.fileName, "");
        EXPECT_EQ(s.port.openDevice, kNoDevice);
    }
}

// The options: whichever control is used, every control of the option agrees afterwards.
struct OptionCase {
    // Used as the test name after the generator at the end of the table rewrites it.
    const char* name;
    // Applied to a freshly started, shown main window; the "start" row does nothing and so pins
    // the defaults.
    void (*act)(MainWindow&);
    // The expected states of the four options after act has run.
    bool update, always, toolbars, autoNote;
};

// Clicks 5 pixels in from the left edge at half height, a point that stays inside the button
// whatever its width.
void click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, b->height() / 2)); }

// The Update option and Show toolbars items act as toggles, so two triggers return to the start.
// Always and Only when releasing act as a pair where selecting one clears the other, so a repeated
// trigger changes nothing.
const OptionCase kOptionCases[] = {
    {"start", [](MainWindow&) {}, true, false, true, false},
    {"click Update option", [](MainWindow& m) { click(box(m, "updateOptionBox")); }, false, false, true, false},
    {"menu Off", [](MainWindow& m) { action(m, "updateOptionAction")->trigger(); }, false, false, true, false},
    {"menu Off, then On",
     [](MainWindow& m) {
         // The second trigger turns the Update option back on; the item's text alternates between
         // "Off" and "On".
         action(m, "updateOptionAction")->trigger();
         action(m, "updateOptionAction")->trigger();
     },
     true, false, true, false},
    {"click Update Always", [](MainWindow& m) { click(box(m, "updateAlwaysBox")); }, true, true, true, false},
    {"menu Always", [](MainWindow& m) { action(m, "updateAlwaysAction")->trigger(); }, true, true, true, false},
    {"menu Always twice",
     [](MainWindow& m) {
         // Triggering Always while it is already selected keeps it selected rather than toggling
         // it off.
         action(m, "updateAlwaysAction")->trigger();
         action(m, "updateAlwaysAction")->trigger();
     },
     true, true, true, false},
    {"menu Always, then Only when releasing",
     [](MainWindow& m) {
         // Only when releasing clears Always, so the box and both marks return to their start
         // values.
         action(m, "updateAlwaysAction")->trigger();
         action(m, "updateOnReleaseAction")->trigger();
     },
     true, false, true, false},
    {"menu Only when releasing twice",
     [](MainWindow& m) {
         // Triggering the already selected release choice twice leaves it selected.
         action(m, "updateOnReleaseAction")->trigger();
         action(m, "updateOnReleaseAction")->trigger();
     },
     true, false, true, false},
    {"Always, then uncheck the box",
     [](MainWindow& m) {
         // Unchecking the Always box selects Only when releasing, the same result as the menu row
         // above.
         action(m, "updateAlwaysAction")->trigger();
         click(box(m, "updateAlwaysBox"));
     },
     true, false, true, false},
    {"click Show toolbars", [](MainWindow& m) { click(box(m, "showToolbarsBox")); }, true, false, false, false},
    {"menu Show Toolbars", [](MainWindow& m) { action(m, "showToolbarsAction")->trigger(); }, true, false, false,
     false},
    {"menu Show Toolbars twice",
     [](MainWindow& m) {
         action(m, "showToolbarsAction")->trigger();
         action(m, "showToolbarsAction")->trigger();
     },
     true, false, true, false},
    {"click Auto Note", [](MainWindow& m) { click(box(m, "autoNoteBox")); }, true, false, true, true},
    {"menu Auto note on", [](MainWindow& m) { action(m, "autoNoteAction")->trigger(); }, true, false, true, true},
    {"menu Auto note on, then click the box",
     [](MainWindow& m) {
         // The box undoes the menu item, which shows that both controls drive one shared state.
         action(m, "autoNoteAction")->trigger();
         click(box(m, "autoNoteBox"));
     },
     true, false, true, false},
};

class Options : public ::testing::TestWithParam<OptionCase> {};

// Each case starts from a new Shell and shows the window, so mouse clicks reach visible controls.
TEST_P(Options, AllControlsAgree) {
    const OptionCase& c = GetParam();
    Shell s;
    s.main->startUp("");
    s.main->show();
    c.act(*s.main);
    MainWindow& m = *s.main;
    EXPECT_EQ(box(m, "updateOptionBox")->isChecked(), c.update);
    EXPECT_EQ(m.updateOption(), c.update);
    // The item's text names the state that a trigger would switch to: "Off" while the option is
    // on.
    EXPECT_EQ(action(m, "updateOptionAction")->text(), c.update ? "Off" : "On");
    EXPECT_EQ(box(m, "updateAlwaysBox")->isChecked(), c.always);
    EXPECT_EQ(marked(action(m, "updateAlwaysAction")), c.always);
    // The release mark is always the opposite of the Always mark.
    EXPECT_EQ(marked(action(m, "updateOnReleaseAction")), !c.always);
    EXPECT_EQ(m.updateAlways(), c.always);
    EXPECT_EQ(box(m, "showToolbarsBox")->isChecked(), c.toolbars);
    EXPECT_EQ(marked(action(m, "showToolbarsAction")), c.toolbars);
    EXPECT_EQ(m.showToolbars(), c.toolbars);
    // The setup record's ShowPanels follows Show toolbars as 1 or 0.
    EXPECT_EQ(s.state.setup.ShowPanels, c.toolbars ? 1 : 0);
    EXPECT_EQ(box(m, "autoNoteBox")->isChecked(), c.autoNote);
    EXPECT_EQ(marked(action(m, "autoNoteAction")), c.autoNote);
    EXPECT_EQ(m.autoNote(), c.autoNote);
}

// gtest accepts only letters, digits and underscores in test names, so every other character
// becomes '_'. For example, "menu Off, then On" becomes "menu_Off__then_On".
INSTANTIATE_TEST_SUITE_P(Table, Options, ::testing::ValuesIn(kOptionCases), [](const auto& info) {
    std::string n;
    // The cast to unsigned char keeps std::isalnum defined for characters with the high bit set.
    for (const char* p = info.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
});

// Each switch by its box and by its menu item: box, mark, record and window agree.
TEST(PanelSwitches, BoxAndMenuToggleTheSameWindow) {
    Shell s;
    s.main->startUp("");
    s.main->show();
    for (int i = 0; i < kPanelCount; ++i) {
        SCOPED_TRACE(i);
        // Checks all four views of one switch together: the box, the menu mark, the record's
        // is_open flag and whether the window is shown.
        auto expect = [&](bool on) {
            EXPECT_EQ(s.main->panelSwitch(i), on);
            EXPECT_EQ(marked(panelAction(*s.main, i)), on);
            EXPECT_EQ(s.state.panel(i).is_open, on ? kTrue : kFalse);
            EXPECT_EQ(s.panelShown(i), on);
        };
        // The panel's widget is kept so the test can confirm that switching off hides the window
        // without replacing it.
        QWidget* before = s.main->panelWindow(i).widget();
        // The sequence box on, menu off, menu on, box off crosses between the two controls at
        // every step.
        click(panelSwitchBox(*s.main, i));
        expect(true);
        panelAction(*s.main, i)->trigger();
        expect(false);
        panelAction(*s.main, i)->trigger();
        expect(true);
        click(panelSwitchBox(*s.main, i));
        expect(false);
        EXPECT_EQ(s.main->panelWindow(i).widget(), before);  // hidden, never remade
    }
    // The switch boxes carry short captions while the menu items carry full names, as the two
    // checks here show.
    EXPECT_EQ(panelSwitchBox(*s.main, 1)->text(), "Sdr2");
    EXPECT_EQ(panelAction(*s.main, 8)->text(), "Midi Keyboard");
}

// "Show toolbars" reaches only the open 7-bit and 14-bit panels.
TEST(ShowToolbars, TogglesToolStripsOfOpenSliderPanelsOnly) {
    Shell s;
    s.main->startUp("");
    // Opens a mix of panels; the log is cleared afterwards so that only the effects of the toolbar
    // option are compared.
    for (int i : {1, 4, 6, 8}) s.main->setPanelSwitch(i, true);
    s.log.clear();
    action(*s.main, "showToolbarsAction")->trigger();
    // Only panels 1 and 4, the open 7-bit and 14-bit slider panels, get a toolstrip change
    // followed by a layout, in index order. Panels 6 and 8 log nothing.
    EXPECT_EQ(s.log, (std::vector<std::string>{"toolstrip 1 off", "layout 1", "toolstrip 4 off", "layout 4"}));
    EXPECT_EQ(s.state.setup.ShowPanels, 0);
    s.log.clear();
    click(box(*s.main, "showToolbarsBox"));
    EXPECT_EQ(s.log, (std::vector<std::string>{"toolstrip 1 on", "layout 1", "toolstrip 4 on", "layout 4"}));
    EXPECT_EQ(s.state.setup.ShowPanels, 1);

    // With no panel open only the option changes.
    Shell t;
    t.main->startUp("");
    t.log.clear();
    click(box(*t.main, "showToolbarsBox"));
    EXPECT_TRUE(t.log.empty());
    EXPECT_EQ(t.state.setup.ShowPanels, 0);
}

TEST(MainWindow, HeightIsHeldAndFollowsTheButtonArea) {
    Shell s;
    s.main->startUp("");
    s.main->show();
    // The held height is the window's outer one, frame included; without the button area
    // the window is its menu bar and frame only, as 700 twips are on a framed window, with no
    // empty strip under the menu bar.
    const int shown = twipsToPx(2445);
    const int hidden = s.main->menuBar()->sizeHint().height();
    // The menu bar alone must stay under the height that 700 twips give a framed window.
    ASSERT_LT(hidden, twipsToPx(700));
    const auto outer = [&] { return s.main->frameGeometry().height(); };
    EXPECT_EQ(outer(), shown);
    EXPECT_EQ(s.main->width(), twipsToPx(11565));
    // A resize changes the width but not the height, which stays held.
    s.main->resize(900, 400);
    EXPECT_EQ(outer(), shown);
    EXPECT_EQ(s.main->width(), 900);

    action(*s.main, "showButtonAreaAction")->trigger();
    EXPECT_FALSE(marked(action(*s.main, "showButtonAreaAction")));
    EXPECT_FALSE(control<QWidget>(*s.main, "buttonArea")->isVisible());
    // The button area's height value stays at 700 after it is hidden, which lets the area return
    // to its place.
    EXPECT_EQ(s.main->buttonAreaHeight(), 700);
    // With the button area hidden, the client height is the menu bar's preferred height and
    // nothing else.
    EXPECT_EQ(s.main->height(), hidden);
    EXPECT_TRUE(s.main->menuBar()->isVisible());
    // A resize while the area is hidden still cannot change the height.
    s.main->resize(900, 300);
    EXPECT_EQ(s.main->height(), hidden);

    action(*s.main, "showButtonAreaAction")->trigger();
    EXPECT_TRUE(marked(action(*s.main, "showButtonAreaAction")));
    EXPECT_TRUE(control<QWidget>(*s.main, "buttonArea")->isVisible());
    EXPECT_EQ(outer(), shown);
}

TEST(MainWindow, ControlsSitAtTheirPlaces) {
    Shell s;
    // Positions and sizes are written in twips and turned into pixels by twipRect, so the layout
    // follows the twip figures.
    EXPECT_EQ(button(*s.main, "openSetupButton")->geometry(), twipRect(90, 90, 465, 495));
    EXPECT_EQ(button(*s.main, "midiSetupButton")->geometry(), twipRect(90, 660, 1005, 615));
    EXPECT_EQ(button(*s.main, "openBoardButton")->geometry(), twipRect(210, 270, 1455, 345));
    EXPECT_EQ(panelSwitchBox(*s.main, 4)->x(), twipsToPx(1200));
    EXPECT_EQ(action(*s.main, "openSetupAction")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_EQ(action(*s.main, "saveSetupAction")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_EQ(action(*s.main, "midiSetupAction")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));
    // The ampersand marks the mnemonic letter in the menu text.
    EXPECT_EQ(action(*s.main, "openSetupAction")->text(), "&Open Setup");
    EXPECT_FALSE(button(*s.main, "openSetupButton")->icon().isNull());
    EXPECT_FALSE(button(*s.main, "midiSetupButton")->icon().isNull());
}

// Closing resets and closes the device and ends the program; nothing is asked or saved.
TEST(Shutdown, ClosesTheDeviceAndEndsWithoutAsking) {
    Shell s;
    s.main->startUp("");
    s.main->show();
    s.main->setPanelSwitch(3, true);
    s.port.openOutput(1);
    // Clears the calls made while opening, so only those made by the close are counted.
    s.midi.clear();
    s.main->close();
    // Exactly two calls are made, and the reset comes before the close.
    ASSERT_EQ(s.midi.calls.size(), 2u);
    EXPECT_EQ(s.midi.calls[0].kind, RecordingMidiService::Call::Reset);
    EXPECT_EQ(s.midi.calls[1].kind, RecordingMidiService::Call::Close);
    EXPECT_EQ(s.port.openDevice, kNoDevice);
    // quitApp runs once, and no dialog or message appears along the way.
    EXPECT_EQ(s.quits, 1);
    EXPECT_TRUE(s.prompts.messages.empty());
    EXPECT_TRUE(s.prompts.dialogs.empty());
}

TEST(Shutdown, AFailedCloseIsShownAndTheProgramEndsAllTheSame) {
    Shell s;
    s.main->startUp("");
    s.port.openOutput(0);
    // Makes the close report error 7; the window shows that text and still ends the program.
    s.midi.failClose = 7;
    s.main->close();
    EXPECT_EQ(s.prompts.messages, std::vector<std::string>{"Fake MIDI error 7"});
    EXPECT_EQ(s.quits, 1);
}

// The keyboard panel (if it is one) receives the PC keys of the other panels.
TEST(MainWindow, PanelEnvPointsAtTheMainWindowOptions) {
    // Built with false, as the real-panel tests are, so the panel environment refers to real
    // panels.
    Shell s(false);
    EXPECT_EQ(&s.main->panelEnv().options, static_cast<MainOptions*>(s.main.get()));
    EXPECT_EQ(&s.main->panelEnv().board, static_cast<CopyBoardSink*>(&s.main->copyBoard()));
    // The dynamic_cast yields null if the keyboard panel's window is not a PcKeySink, so keys is
    // then expected to be null.
    EXPECT_EQ(s.main->panelEnv().keys, dynamic_cast<PcKeySink*>(&s.main->panelWindow(kKeyboardPanel)));
}

}  // namespace

namespace {

// With the real panels: a setup with all nine open opens all nine; each panel closed by the
// window system turns its switch off, and one click on the switch shows it again.
TEST(RealPanels, LoadOpensAllNineAndAWindowCloseTurnsTheSwitchOff) {
    Shell s(false);
    // A setup with all nine panels stored as open.
    s.main->startUp(s.writeFile("all9.stp", savedSetup({0, 1, 2, 3, 4, 5, 6, 7, 8})));
    s.main->show();
    for (int i = 0; i < kPanelCount; ++i) {
        EXPECT_TRUE(s.main->panelSwitch(i)) << i;
        EXPECT_TRUE(s.panelShown(i)) << i;
    }
    EXPECT_EQ(s.caption(7), "all9 - XYin  2");
    for (int i = 0; i < kPanelCount; ++i) {
        // Closing the widget the way the window system would must clear the switch, the mark and
        // the record.
        s.main->panelWindow(i).widget()->close();
        EXPECT_FALSE(s.main->panelSwitch(i)) << i;
        EXPECT_FALSE(panelAction(*s.main, i)->isChecked()) << i;
        EXPECT_EQ(s.state.panel(i).is_open, kFalse) << i;
        EXPECT_FALSE(s.panelShown(i)) << i;
        // QAbstractButton::click turns the switch back on, which shows the same window again.
        panelSwitchBox(*s.main, i)->click();
        EXPECT_TRUE(s.panelShown(i)) << i;
        EXPECT_EQ(s.state.panel(i).is_open, kTrue) << i;
    }
}

}  // namespace

#include <QComboBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>

#include "shell/MidiDeviceDialog.h"

namespace {

// The MIDI setup button and menu item show the device dialog modally; a load selects the
// stored devices in its lists without showing it.
TEST(MidiSetup, ButtonAndMenuShowTheDialogAndALoadSelectsTheStoredDevices) {
    Shell s;
    s.main->startUp("");
    s.main->show();
    // Both openers run the same check: the dialog must be the active modal widget.
    for (auto open : {std::function<void()>([&] { button(*s.main, "midiSetupButton")->click(); }),
                      std::function<void()>([&] { action(*s.main, "midiSetupAction")->trigger(); })}) {
        bool shown = false;
        // The zero-delay timer fires inside the dialog's modal event loop, because open() does not
        // return until the dialog closes. Cancel then ends that loop. The ASSERT only leaves this
        // lambda.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<MidiDeviceDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            shown = true;
            control<QPushButton>(*dialog, "cancelButton")->click();
        });
        open();
        EXPECT_TRUE(shown);
    }
    // Cancelling in both runs leaves the device closed.
    EXPECT_EQ(s.port.openDevice, kNoDevice);

    SetupRecord rec = savedSetup();
    rec.MidiOutDev = 1;
    // The queued answer is the path that the Open Setup prompt returns.
    s.prompts.fileAnswers.push_back(s.writeFile("dev.stp", rec));
    action(*s.main, "openSetupAction")->trigger();
    // A load selects the stored output, index 1, in the dialog's list and opens it, without
    // showing the dialog.
    EXPECT_FALSE(s.main->midiDeviceDialog().isVisible());
    EXPECT_EQ(control<QComboBox>(s.main->midiDeviceDialog(), "outputList")->currentIndex(), 1);
    EXPECT_EQ(s.port.openDevice, 1);
}

TEST(MainWindow, AboutMenuShowsTheAboutWindowOverTheMainWindow) {
    Shell s;
    s.main->startUp("");
    QWidget* parent = nullptr;
    s.main->showAbout = [&](QWidget* p) { parent = p; };
    action(*s.main, "aboutAction")->trigger();
    // From the menu, About gets the main window as its parent, unlike the null parent at start-up.
    EXPECT_EQ(parent, s.main.get());
}

}  // namespace

namespace {

// A setup's name reaches panels that were never shown yet: their first showing keeps the
// caption given by the save or load, for every kind of panel.
TEST(RealPanels, PanelsFirstShownAfterASaveCarryTheSetupName) {
    Shell s(false);
    s.main->startUp("");
    s.main->show();
    // The save prompt is answered with "live.stp", so the setup's name becomes "live".
    s.prompts.fileAnswers.push_back(s.path("live.stp"));
    action(*s.main, "saveSetupAction")->trigger();
    // ASSERT stops the test here if the save did not rename the setup, since every caption below
    // depends on that name.
    ASSERT_EQ(s.mainCaption(), "live - ZELK");
    const char* const expected[kPanelCount] = {
        "live - 7bit Sliders  1", "live - 7bit Sliders  2",  "live - 7bit Sliders  3",
        "live - 7bit Sliders  4", "live - 14bit Sliders  1", "live - 14bit Sliders  2",
        "live - XYin  1",         "live - XYin  2",          "live - Keyboard"};
    for (int i = 0; i < kPanelCount; ++i) {
        // Each panel is shown for the first time only after the save, yet its caption must already
        // carry "live".
        panelSwitchBox(*s.main, i)->click();
        ASSERT_TRUE(s.panelShown(i)) << i;
        EXPECT_EQ(s.caption(i), expected[i]) << i;
    }
}

}  // namespace

namespace {

// Every check box of the button area shows its caption whole and keeps off its neighbours
// (the frames and the other controls beside it), whatever the font makes of the captions.
TEST(MainWindow, CheckBoxCaptionsFitWithoutRunningIntoNeighbours) {
    Shell s;
    s.main->show();
    for (QCheckBox* box : control<QWidget>(*s.main, "buttonArea")->findChildren<QCheckBox*>()) {
        const QString name = box->objectName();
        // A style option built from the box lets the style report where it draws the caption.
        QStyleOptionButton opt;
        opt.initFrom(box);
        opt.text = box->text();
        const QRect caption = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, box);
        // The caption area must be at least as wide as the rendered text, so the caption is not
        // cut off.
        EXPECT_GE(caption.width(), box->fontMetrics().horizontalAdvance(box->text())) << name.toStdString();
        for (QObject* o : box->parentWidget()->children()) {
            auto* other = qobject_cast<QWidget*>(o);
            // Skips anything that is not a widget, the box itself, and widgets that are hidden
            // within the main window.
            if (!other || other == box || !other->isVisibleTo(s.main.get())) continue;
            // No visible sibling, whether a frame or another control, may overlap the box.
            EXPECT_FALSE(box->geometry().intersects(other->geometry()))
                << name.toStdString() << " runs into " << other->objectName().toStdString() << " "
                << qPrintable(other->metaObject()->className());
        }
    }
}

}  // namespace
