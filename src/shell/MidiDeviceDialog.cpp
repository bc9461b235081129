// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/MidiDeviceDialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <string>

#include "midi/MidiPort.h"
#include "model/AppState.h"
#include "ui/Prompts.h"
#include "ui/Twips.h"

namespace zelk {

namespace {

// The dialog's size in twips; the constructor turns it into pixels with twipsToPx, and every child
// geometry below is in twips as well.
constexpr int kDialogWidth = 4845;  // twips
constexpr int kDialogHeight = 1485;

// Names are shown whole: the drop-down list grows to its longest name.
void fitPopup(QComboBox* combo) {
    QAbstractItemView* view = combo->view();
    view->setTextElideMode(Qt::ElideNone);
    const QFontMetrics fm(view->font());
    int widest = 0;
    for (int i = 0; i < combo->count(); ++i) widest = std::max(widest, fm.horizontalAdvance(combo->itemText(i)));
    // The popup is never narrower than the combo box itself. Otherwise it fits the widest text,
    // both frame sides and 24 pixels of room: a widest name of 200 pixels with a 1-pixel frame
    // gives 226.
    view->setMinimumWidth(std::max(combo->width(), widest + 2 * view->frameWidth() + 24));
}

// Selects `pos` when the list has that entry, else nothing; the stored value is left alone.
void selectPosition(QComboBox* combo, int pos) { combo->setCurrentIndex(pos >= 0 && pos < combo->count() ? pos : -1); }

// Matches exactly and case-sensitively; a name no entry has gives -1, which setCurrentIndex takes
// as no selection.
int positionOf(const QComboBox* combo, const std::string& name) {
    return combo->findText(QString::fromStdString(name), Qt::MatchExactly | Qt::MatchCaseSensitive);
}

// Selects the device called `name` when there is one; a list without it shows nothing chosen.
// Without a name, the position decides.
void selectByName(QComboBox* combo, const std::string& name, int pos) {
    // An empty name means the setup stored none, so the stored position decides. A name missing
    // from the list gets -1 from positionOf and leaves nothing selected.
    if (name.empty())
        selectPosition(combo, pos);
    else
        combo->setCurrentIndex(positionOf(combo, name));
}

// Empty when nothing is selected, so storing from an unselected list keeps no name.
std::string chosenName(const QComboBox* combo) {
    return combo->currentIndex() >= 0 ? combo->currentText().toStdString() : std::string();
}

// The stored device of one list, by name first: see selectStored. Returns the note for the user.
std::string selectStoredDevice(QComboBox* combo, std::int16_t& position, std::string& name, const char* kind) {
    // A name found in the list wins, and the stored position is rewritten to follow it through the
    // reference.
    const int found = name.empty() ? -1 : positionOf(combo, name);
    if (found >= 0) {
        position = static_cast<std::int16_t>(found);
        combo->setCurrentIndex(found);
        return {};
    }
    // A setup without names keeps none: saved again, it is the same file.
    selectPosition(combo, position);
    // There is nothing to tell when the stored position is outside the list (nothing is selected)
    // or the setup has no name.
    if (combo->currentIndex() < 0 || name.empty()) return {};
    const std::string there = chosenName(combo);
    // Both names are cut to 80 characters. Example: stored "A" at position 2 is gone and "B" now
    // sits at 2, so B is selected, the name becomes "B" and this note says so.
    std::string note = std::string("The MIDI ") + kind + " device \"" + name.substr(0, 80) +
                       "\" of this setup is not there; \"" + there.substr(0, 80) +
                       "\", at its place in the list, was opened instead.";
    // The stored name follows the device now at that place, so saving the setup again records what
    // is really open.
    name = there;
    return note;
}

}  // namespace

// CustomizeWindowHint with only WindowTitleHint gives a title bar without the usual window
// buttons.
MidiDeviceDialog::MidiDeviceDialog(AppState& state, MidiPort& port, Prompts& prompts, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      appState_(state),
      port_(port),
      prompts_(prompts) {
    setObjectName("midiDeviceDialog");
    setWindowTitle(tr("MIDI Setup"));
    setModal(true);
    QFont f = QApplication::font();
    f.setPointSizeF(8.25);
    f.setBold(true);
    setFont(f);
    resize(twipsToPx(kDialogWidth), twipsToPx(kDialogHeight));

    inputLabel_ = new QLabel(tr("MIDI In Device"), this);
    inputLabel_->setObjectName("inputLabel");
    inputLabel_->setGeometry(twipRect(60, 60, 2115, 255));

    inputList_ = new QComboBox(this);
    inputList_->setObjectName("inputList");
    inputList_->setToolTip(tr("The MIDI input device, kept with the setup"));
    // Not editable, so a choice is always one of the service's listed devices or nothing.
    inputList_->setEditable(false);
    inputList_->setGeometry(twipRect(60, 300, 3435, 315));

    outputLabel_ = new QLabel(tr("MIDI Out Device"), this);
    outputLabel_->setObjectName("outputLabel");
    outputLabel_->setGeometry(twipRect(60, 840, 2025, 255));

    outputList_ = new QComboBox(this);
    outputList_->setObjectName("outputList");
    outputList_->setToolTip(tr("The device ZELK sends to; device 0 is ZELK's own port, ZELK Out"));
    outputList_->setEditable(false);
    outputList_->setGeometry(twipRect(60, 1080, 3435, 315));

    okButton_ = new QPushButton(tr("Ok"), this);
    okButton_->setObjectName("okButton");
    okButton_->setToolTip(tr("Keep the chosen devices and open the output device"));
    // With auto-default off, Enter does not press Ok on its own.
    okButton_->setAutoDefault(false);
    okButton_->setGeometry(twipRect(3750, 240, 1005, 375));

    cancelButton_ = new QPushButton(tr("Cancel"), this);
    cancelButton_->setObjectName("cancelButton");
    cancelButton_->setToolTip(tr("Close without changing the devices (Esc)"));
    cancelButton_->setAutoDefault(false);
    cancelButton_->setGeometry(twipRect(3750, 720, 1005, 375));

    // Esc and a window-manager close reach discardChoice through reject.
    connect(okButton_, &QPushButton::clicked, this, &MidiDeviceDialog::applyChoice);
    connect(cancelButton_, &QPushButton::clicked, this, &MidiDeviceDialog::discardChoice);
}

void MidiDeviceDialog::centreOnScreen() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect s = screen->geometry();
    // The centre is worked out in twips from the screen and dialog sizes, then turned back into
    // pixels. Without a primary screen the dialog stays where it is.
    const int left = (pxToTwips(s.width()) - pxToTwips(width())) / 2;
    const int top = (pxToTwips(s.height()) - pxToTwips(height())) / 2;
    move(s.x() + twipsToPx(left), s.y() + twipsToPx(top));
}

void MidiDeviceDialog::fill(bool tellWhenEmpty) {
    centreOnScreen();
    outputList_->clear();
    inputList_->clear();
    MidiService& service = port_.service();
    const int n = service.outCount();
    // With no output device the input list is not read either, so both lists stay empty.
    if (n >= 1) {
        // Every device is listed; a position in the list is the service's device id.
        for (int id = 0; id < n; ++id) outputList_->addItem(QString::fromStdString(service.outName(id)));
        selectByName(outputList_, appState_.devices.output, appState_.setup.MidiOutDev);
        const int m = service.inCount();
        for (int id = 0; id < m; ++id) inputList_->addItem(QString::fromStdString(service.inName(id)));
        selectByName(inputList_, appState_.devices.input, appState_.setup.MidiInDev);
        fitPopup(outputList_);
        fitPopup(inputList_);
    } else if (tellWhenEmpty) {
        prompts_.message(tr("Unable to find a MIDI device. If you don't have%1a MIDI card, you must install a virtual "
                            "loopback device%1such as 'Parro's Loopback and Parro's Midi Cable")
                             .arg(QLatin1String(kCrLf))
                             .toStdString());
    }
    // fill always leaves FilledHidden; showModal and refreshLists set FilledShown afterwards.
    state_ = State::FilledHidden;
}

void MidiDeviceDialog::showModal() {
    // Every showing fills with the message enabled. exec blocks until applyChoice or discardChoice
    // calls done.
    fill(true);
    state_ = State::FilledShown;
    exec();
}

StoredDeviceNotes MidiDeviceDialog::selectStored() {
    // A dialog already filled has said once that there is no device.
    fill(state_ == State::NotFilled);
    SetupRecord& setup = appState_.setup;
    StoredDeviceNotes notes;
    // The position and name in the setup are updated in place through the references.
    notes.output = selectStoredDevice(outputList_, setup.MidiOutDev, appState_.devices.output, "output");
    notes.input = selectStoredDevice(inputList_, setup.MidiInDev, appState_.devices.input, "input");
    return notes;
}

void MidiDeviceDialog::refreshLists() {
    // Only a shown dialog is refreshed; a hidden one is filled afresh at its next use.
    if (state_ != State::FilledShown) return;
    // The selection is read before fill clears the lists.
    const std::string output = chosenName(outputList_), input = chosenName(inputList_);
    const int outputAt = outputList_->currentIndex(), inputAt = inputList_->currentIndex();
    fill(false);
    // Unnamed entries keep their place; named ones are looked up.
    selectByName(outputList_, output, outputAt);
    selectByName(inputList_, input, inputAt);
    // Set again because fill left FilledHidden.
    state_ = State::FilledShown;
}

void MidiDeviceDialog::applyChoice() {
    // A list with nothing selected stores -1 as its position.
    appState_.setup.MidiOutDev = static_cast<std::int16_t>(outputList_->currentIndex());
    appState_.setup.MidiInDev = static_cast<std::int16_t>(inputList_->currentIndex());
    appState_.devices.output = chosenName(outputList_);
    appState_.devices.input = chosenName(inputList_);
    // Routes even to the device already open: the reset stops every sounding note.
    port_.openOutput(appState_.setup.MidiOutDev);
    port_.openInput(appState_.setup.MidiInDev);
    // FilledHidden, so a later selectStored does not repeat the no-device message.
    state_ = State::FilledHidden;
    done(QDialog::Accepted);
}

void MidiDeviceDialog::discardChoice() {
    // Discarded: nothing stored, the port untouched; the next show fills afresh.
    outputList_->clear();
    inputList_->clear();
    // NotFilled again, so the next selectStored reports a missing device once more.
    state_ = State::NotFilled;
    QDialog::done(QDialog::Rejected);
}

// Keeps Esc and close on the same path as Cancel: nothing stored, the lists emptied.
void MidiDeviceDialog::reject() { discardChoice(); }

}  // namespace zelk
