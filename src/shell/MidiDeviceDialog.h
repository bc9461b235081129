// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The MIDI device setup dialog: lists the service's output and input devices, stores the
// chosen positions and names in the setup and routes the output port on Ok.
//
// Three states: not filled (at start and after Cancel), filled and hidden (after Ok, or
// after selectStored() without showing), filled and shown (modal). Every showing and every
// selectStored() fills the lists afresh from the service, so that ports that came or went
// since show as they are; the selection follows the chosen device's name, not its position.
#include <QDialog>
#include <string>

class QComboBox;
class QLabel;
class QPushButton;

namespace zelk {

// What the user is to be told after a setup's devices are opened: which port took a missing
// one's place, for the output and for the input ("" for nothing to tell).
struct StoredDeviceNotes {
    std::string output;
    std::string input;
};

struct AppState;
class MidiPort;
class Prompts;

class MidiDeviceDialog : public QDialog {
    Q_OBJECT
public:
    enum class State { NotFilled, FilledHidden, FilledShown };

    MidiDeviceDialog(AppState& state, MidiPort& port, Prompts& prompts, QWidget* parent = nullptr);

    // Fills the dialog, then shows it modally until Ok or Cancel. With no device at all, says so.
    void showModal();
    // When a setup is applied: fills the dialog without showing it and selects the stored
    // devices, each by its stored name when the list has it (the stored position then follows
    // it), else by the stored position (a stored name then follows what is there, and the user
    // is to be told once the device is open). A setup without names gets none.
    StoredDeviceNotes selectStored();
    // While shown: reads the lists again, keeping the selection by name (a device that has
    // gone leaves nothing selected).
    void refreshLists();

    State state() const { return state_; }

public slots:
    // Esc and a window-manager close discard the dialog like Cancel.
    void reject() override;

private:
    // Reads both lists from the service; `tellWhenEmpty`: say so when there is no device.
    void fill(bool tellWhenEmpty);
    void centreOnScreen();
    // Ok: stores the chosen positions and names and routes the output and the input.
    void applyChoice();
    // Cancel: stores nothing, leaves the port alone and empties the lists.
    void discardChoice();

    AppState& appState_;
    MidiPort& port_;
    Prompts& prompts_;
    State state_ = State::NotFilled;

    // Each control's objectName is its name without the underscore.
    QLabel* inputLabel_ = nullptr;
    QComboBox* inputList_ = nullptr;
    QLabel* outputLabel_ = nullptr;
    QComboBox* outputList_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};

}  // namespace zelk
