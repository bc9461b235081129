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

    QLabel* Label1 = nullptr;
    QComboBox* ComboMidiIn = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* ComboMidiOut = nullptr;
    QPushButton* CmdOk = nullptr;
    QPushButton* CmdCancel = nullptr;

public slots:
    // Esc and a window-manager close discard the dialog like Cancel.
    void reject() override;

private:
    void fill();
    void centreOnScreen();
    void CmdOk_Click();
    void CmdCancel_Click();

    AppState& app_;
    MidiPort& port_;
    Prompts& prompts_;
    State state_ = State::NotFilled;
};

}  // namespace zelk
