// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/SetupCommands.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QString>
#include <QWidget>

#include "midi/MidiPort.h"
#include "model/AppState.h"
#include "model/SetupFile.h"
#include "shell/MainWindow.h"
#include "ui/Prompts.h"
#include "ui/WaitCursor.h"

namespace zelk {

namespace {

// Only '/' splits a path; a backslash stays part of the name.
constexpr char kSeparator = '/';

std::string caption(const std::string& prefix, const char* text) { return prefix + text; }

}  // namespace

std::string titlePrefix(const std::string& fileTitle) {
    // Characters, not bytes: the title is UTF-8.
    QString t = QString::fromStdString(fileTitle);
    // The last four characters are cut whatever they are. For example, "setup.x" gives "set - ",
    // "abcd" gives " - ", and "ab" stays whole, giving "ab - ".
    if (t.size() >= 4) t.chop(4);
    return t.toStdString() + " - ";
}

void splitFileName(const std::string& fileName, std::string& fileTitle, std::string& fileDir) {
    // "/music/live.stp" gives title "live.stp" and folder "/music/". "live.stp" gives an empty
    // folder, and "/music/" gives an empty title.
    const auto cut = fileName.find_last_of(kSeparator);
    if (cut == std::string::npos) {
        fileTitle = fileName;
        fileDir.clear();
    } else {
        fileTitle = fileName.substr(cut + 1);
        fileDir = fileName.substr(0, cut + 1);
    }
}

void setTitles(MainWindow& main, const std::string& prefix) {
    main.setWindowTitle(QString::fromStdString(caption(prefix, main.state().mainCaption.c_str())));
    // Entry i captions panel i, in panel order 0..8.
    static const char* const kPanelCaptions[kPanelCount] = {
        QT_TRANSLATE_NOOP("SetupCommands", "7bit Sliders  1"),  QT_TRANSLATE_NOOP("SetupCommands", "7bit Sliders  2"),
        QT_TRANSLATE_NOOP("SetupCommands", "7bit Sliders  3"),  QT_TRANSLATE_NOOP("SetupCommands", "7bit Sliders  4"),
        QT_TRANSLATE_NOOP("SetupCommands", "14bit Sliders  1"), QT_TRANSLATE_NOOP("SetupCommands", "14bit Sliders  2"),
        QT_TRANSLATE_NOOP("SetupCommands", "XYin  1"),          QT_TRANSLATE_NOOP("SetupCommands", "XYin  2"),
        QT_TRANSLATE_NOOP("SetupCommands", "Keyboard")};
    for (int i = 0; i < kPanelCount; ++i)
        main.setPanelCaption(
            i, QString::fromStdString(prefix) + QCoreApplication::translate("SetupCommands", kPanelCaptions[i]));
}

void storeWindowsInSetup(MainWindow& main) {
    // The keyboard keeps no window state of its own.
    for (int i = 0; i < kKeyboardPanel; ++i)
        if (main.panelSwitch(i)) main.panelWindow(i).storeWindowState();
    SetupRecord& s = main.state().setup;
    // UpdateOpt and ShowPanels are stored as 1 or 0 and ScrollAlways as kTrue or kFalse. This
    // matches how applySetup reads them back: != 0 for the first two and isTrue for the third.
    s.UpdateOpt = main.updateOption() ? 1 : 0;
    s.ScrollAlways = main.updateAlways() ? kTrue : kFalse;
    s.ShowPanels = main.showToolbars() ? 1 : 0;
}

void openSetupDevices(MainWindow& main) {
    AppState& state = main.state();
    // The lists as they are now: a stored name that is there picks its device wherever it stands.
    const StoredDeviceNotes notes = main.selectStoredDevices();
    MidiPort& port = main.port();
    port.openOutput(state.setup.MidiOutDev);
    // The note is shown only when the port's open device is the one the record names, so an open
    // that did not take brings no note.
    if (!notes.output.empty() && port.openDevice == state.setup.MidiOutDev) main.prompts().message(notes.output);
    port.openInput(state.setup.MidiInDev);
    if (!notes.input.empty() && port.openInputDevice == state.setup.MidiInDev) main.prompts().message(notes.input);
}

void applySetup(MainWindow& main, DeviceOpening opening) {
    AppState& state = main.state();
    MidiPort& port = main.port();
    // A setup applied before has no devices left to open.
    port.deferOpening({});
    // When the service is not ready, the opening is kept in the port for later. The lambda holds
    // main by reference, so main must outlive that deferred call.
    if (opening == DeviceOpening::WhenMidiReady && !port.service().ready()) {
        port.deferOpening([&main] { openSetupDevices(main); });
        main.settlePortWhenMidiReady();
    } else {
        openSetupDevices(main);
    }
    // The options and panels are applied without waiting for MIDI, so the windows show the setup
    // at once.
    main.setShowToolbars(state.setup.ShowPanels != 0);
    main.setUpdateOption(state.setup.UpdateOpt != 0);
    main.setUpdateAlways(isTrue(state.setup.ScrollAlways));

    for (int i = 0; i < kPanelCount; ++i) {
        PanelWindow& p = main.panelWindow(i);
        if (isTrue(state.panel(i).is_open)) {
            // fillingFromRecord is true exactly while the panel fills itself from its record. It
            // is false again before the switch is turned on and the panel is laid out.
            state.fillingFromRecord = true;
            p.loadFromRecord();
            state.fillingFromRecord = false;
            main.setPanelSwitch(i, true);
            p.layoutPanel();
        } else if (main.panelSwitch(i)) {
            // The screen shows the setup as saved: a panel closed in it is closed, and its
            // record keeps the value the file holds.
            const std::int16_t stored = state.panel(i).is_open;
            main.setPanelSwitch(i, false);
            state.panel(i).is_open = stored;
        }
    }

    // The captions follow state.fileName, which the caller sets before calling applySetup.
    splitFileName(state.fileName, state.fileTitle, state.fileDir);
    setTitles(main, titlePrefix(state.fileTitle));
}

bool loadSetupFile(MainWindow& main, const std::string& path, std::string& error, DeviceOpening opening) {
    DeviceNames devices;
    // The read runs under its own wait cursor, so the cursor is restored before an error returns.
    // The device names go into a local and reach the state only on success, which leaves the state
    // untouched on failure.
    Result<SetupRecord> rec = [&] {
        WaitCursor wait;
        return readSetupFile(path, &devices);
    }();
    if (!rec) {
        error = rec.message();
        return false;
    }
    WaitCursor wait;
    AppState& state = main.state();
    state.setup = std::move(rec.value());
    state.devices = std::move(devices);
    state.fileName = path;
    applySetup(main, opening);
    // add ignores paths that are not UTF-8, so such a file loads but does not appear in the recent
    // list.
    main.recentSetups().add(path);
    return true;
}

void openSetup(MainWindow& main) {
    AppState& state = main.state();
    // The dialog starts in the current setup's folder with a "*.stp" name; with no folder yet, the
    // name is just "*.stp".
    main.setupDialogFileName = state.fileDir + "*.stp";
    const std::optional<std::string> chosen = main.prompts().openFile(
        QCoreApplication::translate("SetupCommands", "Open Setup").toStdString(), main.setupDialogFileName);
    // A cancelled dialog or an empty name leaves everything as it was.
    if (!chosen || chosen->empty()) return;
    openSetupFile(main, *chosen);
}

bool openSetupFile(MainWindow& main, const std::string& path) {
    // The dialog name is remembered even when the load then fails.
    main.setupDialogFileName = path;
    std::string error;
    if (loadSetupFile(main, path, error)) return true;
    main.prompts().message(
        QCoreApplication::translate("SetupCommands",
                                    "The setup file \"%1\" could not be loaded: %2\nThe current setup is unchanged.")
            .arg(QString::fromStdString(path), QString::fromStdString(error))
            .toStdString());
    return false;
}

void openRecentSetup(MainWindow& main, const std::string& path) {
    // Only a failed load takes the entry off the list; a loaded one was already moved to the top
    // by loadSetupFile.
    if (!openSetupFile(main, path)) main.recentSetups().remove(path);
}

void saveSetup(MainWindow& main) {
    AppState& state = main.state();
    // Without both a folder and a title, the dialog keeps the last name it was given.
    if (!state.fileDir.empty() && !state.fileTitle.empty()) main.setupDialogFileName = state.fileDir + state.fileTitle;
    const std::optional<std::string> chosen = main.prompts().saveFile(
        QCoreApplication::translate("SetupCommands", "Save Setup").toStdString(), main.setupDialogFileName);
    if (!chosen || chosen->empty()) return;
    main.setupDialogFileName = *chosen;

    // The wait cursor covers settling and writing only, and is gone before any message appears.
    Status saved = [&] {
        WaitCursor wait;
        // The devices as they were found in the lists, not as the file named them.
        main.port().settle();
        // This runs after settle and before the write, so the file holds the windows and devices
        // as they are at this moment.
        storeWindowsInSetup(main);
        return writeSetupFile(*chosen, state.setup, state.devices);
    }();
    if (!saved) {
        main.prompts().message(QCoreApplication::translate("SetupCommands", "The setup could not be saved. %1")
                                   .arg(QString::fromStdString(saved.message()))
                                   .toStdString());
        return;
    }
    // Only a successful save makes the chosen file the current one and renames the captions. After
    // a failure, state.fileName still names the old file, though the dialog name is already the
    // new one.
    state.fileName = *chosen;
    splitFileName(state.fileName, state.fileTitle, state.fileDir);
    setTitles(main, titlePrefix(state.fileTitle));
    main.recentSetups().add(*chosen);
}

}  // namespace zelk
