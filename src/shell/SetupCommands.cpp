// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/SetupCommands.h"

#include <QCheckBox>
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

constexpr char kSeparator = '/';

std::string caption(const std::string& prefix, const char* text) { return prefix + text; }

}  // namespace

std::string titlePrefix(const std::string& fileTitle) {
    // Characters, not bytes: the title is UTF-8.
    QString t = QString::fromStdString(fileTitle);
    if (t.size() >= 4) t.chop(4);
    return t.toStdString() + " - ";
}

void splitFileName(const std::string& fileName, std::string& fileTitle, std::string& fileDir) {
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
    static const char* const kPanelCaptions[kPanelCount] = {"7bit Sliders  1", "7bit Sliders  2",  "7bit Sliders  3",
                                                            "7bit Sliders  4", "14bit Sliders  1", "14bit Sliders  2",
                                                            "XYin  1",         "XYin  2",          "Keyboard"};
    for (int i = 0; i < kPanelCount; ++i)
        main.setPanelCaption(i, QString::fromStdString(caption(prefix, kPanelCaptions[i])));
}

void storeWindowsInSetup(MainWindow& main) {
    // The keyboard keeps no window state of its own.
    for (int i = 0; i < kKeyboardPanel; ++i)
        if (main.panelSwitch(i)) main.panelWindow(i).storeWindowState();
    SetupRecord& s = main.state().setup;
    s.UpdateOpt = main.updateOption() ? 1 : 0;
    s.ScrollAlways = main.updateAlways() ? kTrue : kFalse;
    s.ShowPanels = main.showToolbars() ? 1 : 0;
}

void applySetup(MainWindow& main) {
    AppState& state = main.state();
    // The lists as they are now: a stored name that is there picks its device wherever it stands.
    const StoredDeviceNotes notes = main.selectStoredDevices();
    MidiPort& port = main.port();
    port.openOutput(state.setup.MidiOutDev);
    if (!notes.output.empty() && port.openDevice == state.setup.MidiOutDev) main.prompts().message(notes.output);
    port.openInput(state.setup.MidiInDev);
    if (!notes.input.empty() && port.openInputDevice == state.setup.MidiInDev) main.prompts().message(notes.input);
    main.setShowToolbars(state.setup.ShowPanels != 0);
    main.setUpdateOption(state.setup.UpdateOpt != 0);
    main.setUpdateAlways(isTrue(state.setup.ScrollAlways));

    for (int i = 0; i < kPanelCount; ++i) {
        PanelWindow& p = main.panelWindow(i);
        if (isTrue(state.panel(i).is_open)) {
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

    splitFileName(state.fileName, state.fileTitle, state.fileDir);
    setTitles(main, titlePrefix(state.fileTitle));
}

bool loadSetupFile(MainWindow& main, const std::string& path, std::string& error) {
    DeviceNames devices;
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
    applySetup(main);
    return true;
}

void openSetup(MainWindow& main) {
    AppState& state = main.state();
    main.setupDialogFileName = state.fileDir + "*.stp";
    const std::optional<std::string> chosen = main.prompts().openFile("Open Setup", main.setupDialogFileName);
    if (!chosen || chosen->empty()) return;
    main.setupDialogFileName = *chosen;
    std::string error;
    if (!loadSetupFile(main, *chosen, error))
        main.prompts().message("The setup file \"" + *chosen + "\" could not be loaded: " + error +
                               "\nThe current setup is unchanged.");
}

void saveSetup(MainWindow& main) {
    AppState& state = main.state();
    if (!state.fileDir.empty() && !state.fileTitle.empty()) main.setupDialogFileName = state.fileDir + state.fileTitle;
    const std::optional<std::string> chosen = main.prompts().saveFile("Save Setup", main.setupDialogFileName);
    if (!chosen || chosen->empty()) return;
    main.setupDialogFileName = *chosen;

    Status saved = [&] {
        WaitCursor wait;
        storeWindowsInSetup(main);
        return writeSetupFile(*chosen, state.setup, state.devices);
    }();
    if (!saved) {
        main.prompts().message("The setup could not be saved. " + saved.message());
        return;
    }
    state.fileName = *chosen;
    splitFileName(state.fileName, state.fileTitle, state.fileDir);
    setTitles(main, titlePrefix(state.fileTitle));
}

}  // namespace zelk
