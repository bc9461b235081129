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

constexpr int kFormWidth = 4845;  // twips
constexpr int kFormHeight = 1485;

// Names are shown whole: the drop-down list grows to its longest name.
void fitPopup(QComboBox* combo) {
    QAbstractItemView* view = combo->view();
    view->setTextElideMode(Qt::ElideNone);
    const QFontMetrics fm(view->font());
    int widest = 0;
    for (int i = 0; i < combo->count(); ++i) widest = std::max(widest, fm.horizontalAdvance(combo->itemText(i)));
    view->setMinimumWidth(std::max(combo->width(), widest + 2 * view->frameWidth() + 24));
}

// Selects `pos` when the list has that entry, else nothing; the stored value is left alone.
void selectPosition(QComboBox* combo, int pos) { combo->setCurrentIndex(pos >= 0 && pos < combo->count() ? pos : -1); }

}  // namespace

MidiDeviceDialog::MidiDeviceDialog(AppState& state, MidiPort& port, Prompts& prompts, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      app_(state),
      port_(port),
      prompts_(prompts) {
    setObjectName("midiDeviceDialog");
    setWindowTitle("MIDI Setup");
    setModal(true);
    QFont f = QApplication::font();
    f.setPointSizeF(8.25);
    f.setBold(true);
    setFont(f);
    resize(twipsToPx(kFormWidth), twipsToPx(kFormHeight));

    Label1 = new QLabel("MIDI In Device", this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(twipRect(60, 60, 2115, 255));

    ComboMidiIn = new QComboBox(this);
    ComboMidiIn->setObjectName("ComboMidiIn");
    ComboMidiIn->setEditable(false);
    ComboMidiIn->setGeometry(twipRect(60, 300, 3435, 315));

    Label2 = new QLabel("MIDI Out Device", this);
    Label2->setObjectName("Label2");
    Label2->setGeometry(twipRect(60, 840, 2025, 255));

    ComboMidiOut = new QComboBox(this);
    ComboMidiOut->setObjectName("ComboMidiOut");
    ComboMidiOut->setEditable(false);
    ComboMidiOut->setGeometry(twipRect(60, 1080, 3435, 315));

    CmdOk = new QPushButton("Ok", this);
    CmdOk->setObjectName("CmdOk");
    CmdOk->setAutoDefault(false);
    CmdOk->setGeometry(twipRect(3750, 240, 1005, 375));

    CmdCancel = new QPushButton("Cancel", this);
    CmdCancel->setObjectName("CmdCancel");
    CmdCancel->setAutoDefault(false);
    CmdCancel->setGeometry(twipRect(3750, 720, 1005, 375));

    connect(CmdOk, &QPushButton::clicked, this, &MidiDeviceDialog::CmdOk_Click);
    connect(CmdCancel, &QPushButton::clicked, this, &MidiDeviceDialog::CmdCancel_Click);

    // MIDI input is not read; its list is only shown and its position stored.
    ComboMidiIn->setEnabled(false);
}

void MidiDeviceDialog::centreOnScreen() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect s = screen->geometry();
    const int left = (pxToTwips(s.width()) - pxToTwips(width())) / 2;
    const int top = (pxToTwips(s.height()) - pxToTwips(height())) / 2;
    move(s.x() + twipsToPx(left), s.y() + twipsToPx(top));
}

void MidiDeviceDialog::fill() {
    centreOnScreen();
    ComboMidiOut->clear();
    ComboMidiIn->clear();
    MidiService& service = port_.service();
    const int n = service.outCount();
    if (n >= 1) {
        // Every device is listed; a position in the list is the service's device id.
        for (int id = 0; id < n; ++id) ComboMidiOut->addItem(QString::fromStdString(service.outName(id)));
        selectPosition(ComboMidiOut, app_.setup.MidiOutDev);
        const int m = service.inCount();
        for (int id = 0; id < m; ++id) ComboMidiIn->addItem(QString::fromStdString(service.inName(id)));
        selectPosition(ComboMidiIn, app_.setup.MidiInDev);
        fitPopup(ComboMidiOut);
        fitPopup(ComboMidiIn);
    } else {
        prompts_.message(std::string("Unable to find a MIDI device. If you don't have") + kCrLf +
                         "a MIDI card, you must install a virtual loopback device" + kCrLf +
                         "such as 'Parro's Loopback and Parro's Midi Cable");
    }
    ComboMidiIn->setEnabled(false);
    state_ = State::FilledHidden;
}

void MidiDeviceDialog::showModal() {
    if (state_ == State::NotFilled) fill();
    state_ = State::FilledShown;
    exec();
}

void MidiDeviceDialog::selectStored() {
    if (state_ == State::NotFilled) fill();
    selectPosition(ComboMidiOut, app_.setup.MidiOutDev);
    selectPosition(ComboMidiIn, app_.setup.MidiInDev);
}

void MidiDeviceDialog::CmdOk_Click() {
    app_.setup.MidiOutDev = static_cast<std::int16_t>(ComboMidiOut->currentIndex());
    app_.setup.MidiInDev = static_cast<std::int16_t>(ComboMidiIn->currentIndex());
    // Reopens even the device already open: the reset stops every sounding note.
    port_.openOutput(app_.setup.MidiOutDev);
    state_ = State::FilledHidden;
    done(QDialog::Accepted);
}

void MidiDeviceDialog::CmdCancel_Click() {
    // Discarded: nothing stored, the port untouched; the next show fills afresh.
    ComboMidiOut->clear();
    ComboMidiIn->clear();
    state_ = State::NotFilled;
    QDialog::done(QDialog::Rejected);
}

void MidiDeviceDialog::reject() { CmdCancel_Click(); }

}  // namespace zelk
