// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window: menus and the button area with the file buttons, the MIDI setup button,
// the nine panel switches and the global options. The panels read the options from its
// controls at the moment of each event (MainOptions). Its height is held at
// buttonAreaHeight; closing it closes the MIDI output and ends the program.
#include <QElapsedTimer>
#include <QMainWindow>
#include <QTimer>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/SetupRecord.h"
#include "shell/CopyBoard.h"
#include "shell/MidiDeviceDialog.h"
#include "shell/RecentSetups.h"
#include "ui/PanelEnv.h"
#include "ui/PanelWindow.h"

class QAction;
class QCheckBox;
class QMenu;
class QAbstractButton;

namespace zelk {

class MidiPort;
class Prompts;
struct AppState;

class MainWindow : public QMainWindow, public MainOptions {
    Q_OBJECT
public:
    // Runs the first steps of start-up: no device open, the start-up record, the nine panel
    // windows made hidden. `startUp` does the rest; production then shows the window.
    using PanelMaker = std::function<std::unique_ptr<PanelWindow>(int panelIndex, PanelEnv& env)>;
    // `maker` makes the panel windows (tests hand in recording panels).
    MainWindow(AppState& state, MidiPort& port, Prompts& prompts, const PanelMaker& maker = {},
               QWidget* parent = nullptr);
    ~MainWindow() override;

    // The setup file named on the command line is loaded and applied; without one (or when
    // it cannot be loaded, after saying why) the About window is shown modally and the
    // defaults are filled in.
    void startUp(const std::string& commandLinePath);

    // MainOptions
    bool updateOption() const override;
    bool updateAlways() const override;
    bool showToolbars() const override;
    bool autoNote() const override;

    // Setting an option from the program runs the same handling as the user's change.
    bool panelSwitch(int i) const;
    void setPanelSwitch(int i, bool on);
    void setShowToolbars(bool on);
    void setUpdateOption(bool on);
    void setUpdateAlways(bool on);
    void setAutoNote(bool on);
    bool buttonAreaShown() const;
    void setButtonAreaShown(bool shown);
    int buttonAreaHeight() const { return buttonAreaHeight_; }

    AppState& state() { return state_; }
    MidiPort& port() { return port_; }
    Prompts& prompts() { return prompts_; }
    CopyBoard& copyBoard() { return board_; }
    // File > Recent Setups: what was opened or saved last.
    RecentSetups& recentSetups() { return recentSetups_; }
    PanelWindow& panelWindow(int panelIndex) { return *panels_.at(static_cast<std::size_t>(panelIndex)); }
    PanelEnv& panelEnv() { return env_; }

    // The MIDI device setup dialog: shown modally, or its lists set from the record (see
    // MidiDeviceDialog::selectStored for what is returned).
    MidiDeviceDialog& midiDeviceDialog();
    void showMidiDeviceDialog();
    StoredDeviceNotes selectStoredDevices();
    // Opens the devices the port put off (see MidiPort::deferOpening) from the event loop once
    // the MIDI service is ready.
    void settlePortWhenMidiReady();
    // "All Notes Off" (Settings menu, F12 from any window): lets go of what the PC
    // keys hold, then ends every note ZELK holds and resets the device; the routing stays.
    void allNotesOff();
    // True while a batch of input waits for the next input tick.
    bool midiInputWaiting() const { return inputTick_.isActive(); }
    void showAboutModal();

    // The caption setTitles gives panel i; it is set again whenever the panel is shown, since
    // a panel's first showing sets up the window and with it its own start caption.
    void setPanelCaption(int i, const QString& caption);

    // True once the main window has been closed: the program is ending (a close during
    // start-up, from a signal while the About window is up, ends it before it is shown).
    bool ended() const { return ended_; }

    // The setup file dialog keeps its file name between uses.
    std::string setupDialogFileName = "*.stp";

    // Seams: how the About window is shown modally, and how the program ends.
    std::function<void(QWidget* parent)> showAbout;
    std::function<void()> quitApp;

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void moveEvent(QMoveEvent* e) override;

private:
    void buildButtonArea();
    void buildMenus();
    void connectOptions();
    void applyHeight();
    // Lists the recent setups that are still there, numbered, before "Clear Recent Setups".
    void fillRecentSetupsMenu();
    // An item of `menu` whose tool tip and status tip are `tip`.
    QAction* addMenuAction(QMenu* menu, const QString& name, const QString& text, const QString& tip,
                           bool checkable = false);
    // On the GUI thread, after the MIDI service said that ports went away or the system stopped.
    void midiDevicesChanged();
    // On the GUI thread, after input arrived: applies it now, or at the next input tick when the
    // last batch was applied less than a tick ago, so that a burst costs one batch per tick.
    void midiInputArrived();
    // Hands the batch of input to the panels: each Control Change to a panel learning one, else
    // to every panel; each note to every panel.
    void applyMidiInput();

    AppState& state_;
    MidiPort& port_;
    Prompts& prompts_;
    CopyBoard board_;
    RecentSetups recentSetups_;
    PanelEnv env_;
    std::array<std::unique_ptr<PanelWindow>, kPanelCount> panels_{};
    int buttonAreaHeight_ = 2445;
    std::array<QString, kPanelCount> panelCaptions_{};  // empty until the first setTitles
    bool ended_ = false;

    // The controls of the button area; each one's objectName is its name without the underscore.
    QWidget* buttonArea_ = nullptr;
    QAbstractButton* openSetupButton_ = nullptr;
    QAbstractButton* saveSetupButton_ = nullptr;
    QAbstractButton* midiSetupButton_ = nullptr;
    std::array<QCheckBox*, kPanelCount> panelSwitches_{};  // panelSwitch0 .. panelSwitch8
    QCheckBox* showToolbarsBox_ = nullptr;
    QCheckBox* autoNoteBox_ = nullptr;
    QCheckBox* updateOptionBox_ = nullptr;
    QCheckBox* updateAlwaysBox_ = nullptr;
    QAbstractButton* openBoardButton_ = nullptr;
    QAbstractButton* clearBoardButton_ = nullptr;

    // The menu items, named the same way.
    QAction* openSetupAction_ = nullptr;
    QAction* saveSetupAction_ = nullptr;
    QMenu* recentSetupsMenu_ = nullptr;
    std::vector<QAction*> recentSetupActions_;  // recentSetupAction1 .. recentSetupAction8
    QAction* recentSetupsEnd_ = nullptr;        // the separator before the Clear item
    QAction* clearRecentSetupsAction_ = nullptr;
    QAction* showToolbarsAction_ = nullptr;
    QAction* openBoardAction_ = nullptr;
    QAction* showButtonAreaAction_ = nullptr;
    std::array<QAction*, kPanelCount> panelActions_{};  // panelAction0 .. panelAction8
    QAction* midiSetupAction_ = nullptr;
    QAction* updateOptionAction_ = nullptr;
    QAction* updateAlwaysAction_ = nullptr;
    QAction* updateOnReleaseAction_ = nullptr;
    QAction* autoNoteAction_ = nullptr;
    QAction* allNotesOffAction_ = nullptr;
    QAction* aboutAction_ = nullptr;

    // Made on first use and kept.
    std::unique_ptr<MidiDeviceDialog> midiDeviceDialog_;
    // Set while a midiDevicesChanged is on its way, so that a burst of news runs it once.
    std::shared_ptr<std::atomic<bool>> midiChangePending_ = std::make_shared<std::atomic<bool>>(false);
    QElapsedTimer inputClock_;  // since the last batch of input was applied
    QTimer inputTick_;
};

}  // namespace zelk
