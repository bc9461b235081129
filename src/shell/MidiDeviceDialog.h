// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The MIDI device setup dialog: lists the service's output and input devices, stores the
// chosen positions in the setup and reopens the output port on Ok.
//
// Three states: not filled (at start and after Cancel), filled and hidden (after Ok, or
// after selectStored() without showing), filled and shown (modal). Filling asks the
// service for its devices; a filled dialog is not filled again until a Cancel discards it.
#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

namespace zelk {

struct AppState;
class MidiPort;
class Prompts;

class MidiDeviceDialog : public QDialog {
    Q_OBJECT
public:
    enum class State { NotFilled, FilledHidden, FilledShown };

    MidiDeviceDialog(AppState& state, MidiPort& port, Prompts& prompts, QWidget* parent = nullptr);

    // Fills the dialog if it is not filled, then shows it modally until Ok or Cancel.
    void showModal();
    // After a setup file is loaded: fills the dialog without showing it if it is not filled,
    // then selects the stored MidiOutDev and MidiInDev in the lists.
    void selectStored();

    State state() const { return state_; }

public slots:
    // Esc and a window-manager close discard the dialog like Cancel.
    void reject() override;

private:
    void fill();
    void centreOnScreen();
    // Ok: stores the chosen positions and reopens the output port.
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
