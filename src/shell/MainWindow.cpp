// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/MainWindow.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>

#include "midi/MidiPort.h"
#include "model/AppState.h"
#include "model/SetupDefaults.h"
#include "shell/AboutWindow.h"
#include "shell/AppIcon.h"
#include "shell/MidiDeviceDialog.h"
#include "shell/PanelFactory.h"
#include "shell/SetupCommands.h"
#include "ui/Prompts.h"
#include "ui/Twips.h"

namespace zelk {

namespace {

constexpr int kButtonAreaShown = 2445;
constexpr int kButtonAreaHidden = 700;

// Each panel switch: its caption, its menu item's text and its place in twips.
struct PanelSwitchPlace {
    const char* caption;
    const char* menuText;
    int left, top, width, height;
};
constexpr PanelSwitchPlace kPanelSwitchPlaces[kPanelCount] = {
    {QT_TRANSLATE_NOOP("zelk::MainWindow", "Sldr1"), QT_TRANSLATE_NOOP("zelk::MainWindow", "Sliders 1"), 270, 270, 675,
     195},
    {QT_TRANSLATE_NOOP("zelk::MainWindow", "Sdr2"), QT_TRANSLATE_NOOP("zelk::MainWindow", "Sliders 2"), 270, 480, 705,
     195},
    {QT_TRANSLATE_NOOP("zelk::MainWindow", "Sldr3"), QT_TRANSLATE_NOOP("zelk::MainWindow", "Sliders 3"), 270, 690, 705,
     195},
    {QT_TRANSLATE_NOOP("zelk::MainWindow", "Sldr4"), QT_TRANSLATE_NOOP("zelk::MainWindow", "Sliders 4"), 270, 900, 705,
     195},
    {QT_TRANSLATE_NOOP("zelk::MainWindow", "14bit1"), QT_TRANSLATE_NOOP("zelk::MainWindow", "14 bit Sliders 1"), 1200,
     420, 795, 195},
    {QT_TRANSLATE_NOOP("zelk::MainWindow", "14bit2"), QT_TRANSLATE_NOOP("zelk::MainWindow", "14 bit Sliders 2"), 1200,
     720, 795, 195},
    {QT_TRANSLATE_NOOP("zelk::MainWindow", "XYin1"), QT_TRANSLATE_NOOP("zelk::MainWindow", "XYin 1"), 2160, 420, 795,
     195},
    {QT_TRANSLATE_NOOP("zelk::MainWindow", "XYin2"), QT_TRANSLATE_NOOP("zelk::MainWindow", "XYin 2"), 2160, 720, 765,
     195},
    {QT_TRANSLATE_NOOP("zelk::MainWindow", "Keyboard"), QT_TRANSLATE_NOOP("zelk::MainWindow", "Midi Keyboard"), 3000,
     540, 1035, 195},
};

// The room a check box of `width` pixels leaves for its caption.
int captionRoom(const QCheckBox* box, int width) {
    QStyleOptionButton opt;
    opt.initFrom(box);
    opt.rect = QRect(0, 0, width, box->sizeHint().height());
    opt.text = box->text();
    return box->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, box).width();
}

// Places a check box at its twip rectangle; one whose caption needs more room grows to fit,
// keeping its left edge and its vertical centre, but never beyond `maxWidth` × `maxHeight`
// twips, where its neighbours begin. A caption still too wide for that room is set a little
// smaller so it shows whole.
void placeCheckBox(QCheckBox* w, int left, int top, int width, int height, int maxWidth = 0, int maxHeight = 0) {
    QRect r = twipRect(left, top, width, height);
    const int widest = maxWidth > 0 ? twipsToPx(maxWidth) : QWIDGETSIZE_MAX;
    const int highest = maxHeight > 0 ? twipsToPx(maxHeight) : QWIDGETSIZE_MAX;
    const QSize hint = w->sizeHint();
    r.setWidth(std::min(std::max(hint.width(), r.width()), widest));
    QFont f = w->font();
    while (w->fontMetrics().horizontalAdvance(w->text()) > captionRoom(w, r.width()) && f.pointSizeF() > 6.0) {
        f.setPointSizeF(f.pointSizeF() - 0.25);
        w->setFont(f);
    }
    if (hint.height() > r.height()) {
        const int grow = std::min(hint.height(), highest) - r.height();
        r.adjust(0, -grow / 2, 0, grow - grow / 2);
    }
    w->setGeometry(r);
}

}  // namespace

MainWindow::MainWindow(AppState& state, MidiPort& port, Prompts& prompts, const PanelMaker& maker, QWidget* parent)
    : QMainWindow(parent), state_(state), port_(port), prompts_(prompts), board_(state), env_{state,  port,    *this,
                                                                                              board_, nullptr, {},
                                                                                              {}} {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QString::fromStdString(state_.mainCaption));

    // MIDI errors of open and close are shown in a plain box; the operation waits for it.
    port_.onError = [this](const std::string& text) { prompts_.message(text); };
    // The service's news comes on its own thread; it is looked at here, once per burst.
    port_.service().setChangeHandler([this, pending = midiChangePending_] {
        if (pending->exchange(true)) return;
        QMetaObject::invokeMethod(this, &MainWindow::midiDevicesChanged, Qt::QueuedConnection);
    });
    // Input wakes the window once per batch; the panels never hear from the MIDI thread.
    port_.input().setWake(
        [this] { QMetaObject::invokeMethod(this, &MainWindow::midiInputArrived, Qt::QueuedConnection); });
    inputTick_.setSingleShot(true);
    connect(&inputTick_, &QTimer::timeout, this, &MainWindow::applyMidiInput);
    env_.showMessage = [this](const std::string& text) { prompts_.message(text); };
    showAbout = [](QWidget* p) {
        AboutWindow about(p);
        about.exec();
    };
    // exit, not quit: quit asks every window to close first, and the panels refuse.
    quitApp = [] { QCoreApplication::exit(0); };

    // Start-up: no device open, the height with the button area, the start-up record.
    buttonAreaHeight_ = kButtonAreaShown;
    initStartupSetup(state_.setup);

    buildButtonArea();
    buildMenus();
    connectOptions();

    // A panel closed by the window system turns its switch off like the user would.
    env_.uncheckPanelSwitch = [this](int panelIndex) { setPanelSwitch(panelIndex, false); };
    for (int i = 0; i < kPanelCount; ++i)
        panels_[static_cast<std::size_t>(i)] = maker ? maker(i, env_) : makePanel(i, env_);
    // The other panels hand PC keys to the keyboard panel.
    env_.keys = dynamic_cast<PcKeySink*>(panels_[kKeyboardPanel].get());

    move(twipsToPx(60), twipsToPx(630));
    resize(twipsToPx(11565), twipsToPx(buttonAreaHeight_));
    applyHeight();
}

MainWindow::~MainWindow() {
    // Each waits for a call under way; none comes after.
    port_.service().setChangeHandler({});
    port_.service().whenReady({});
    port_.input().setWake({});
}

void MainWindow::buildButtonArea() {
    buttonArea_ = new QWidget(this);
    buttonArea_->setObjectName(QStringLiteral("buttonArea"));
    QFont f = buttonArea_->font();
    f.setPointSizeF(8.25);
    buttonArea_->setFont(f);
    setCentralWidget(buttonArea_);

    auto iconButton = [this](const char* name, const QString& text, const QIcon& icon) {
        auto* b = new QToolButton(buttonArea_);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setIcon(icon);
        b->setIconSize(QSize(16, 16));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        return b;
    };
    openSetupButton_ = iconButton("openSetupButton", tr("load"), resourceIcon("document-open"));
    openSetupButton_->setToolTip(tr("Open a setup file (Ctrl+O)"));
    openSetupButton_->setGeometry(twipRect(90, 90, 465, 495));
    saveSetupButton_ = iconButton("saveSetupButton", tr("save"), resourceIcon("document-save"));
    saveSetupButton_->setToolTip(tr("Save the setup to a file (Ctrl+S)"));
    saveSetupButton_->setGeometry(twipRect(600, 90, 465, 495));
    midiSetupButton_ = iconButton("midiSetupButton", tr("MIDI setup"), resourceIcon("midi-setup"));
    midiSetupButton_->setToolTip(tr("Choose the MIDI output and input devices (Ctrl+M)"));
    midiSetupButton_->setGeometry(twipRect(90, 660, 1005, 615));

    auto* panelsGroup = new QGroupBox(tr("Panels"), buttonArea_);
    panelsGroup->setObjectName(QStringLiteral("panelsGroup"));
    panelsGroup->setGeometry(twipRect(1200, 60, 4215, 1215));
    for (int i = 0; i < kPanelCount; ++i) {
        const PanelSwitchPlace& s = kPanelSwitchPlaces[i];
        auto* box = new QCheckBox(tr(s.caption), panelsGroup);
        box->setObjectName(QStringLiteral("panelSwitch%1").arg(i));
        box->setToolTip(tr("Open or close the %1 window").arg(tr(s.menuText)));
        // The four 7-bit switches stand one above the other, 210 twips apart.
        placeCheckBox(box, s.left, s.top, s.width, s.height, 0, i < kFirst14Bit ? 210 : 0);
        panelSwitches_[static_cast<std::size_t>(i)] = box;
    }

    showToolbarsBox_ = new QCheckBox(tr("Show toolbars"), buttonArea_);
    showToolbarsBox_->setObjectName(QStringLiteral("showToolbarsBox"));
    showToolbarsBox_->setToolTip(tr("Show the tool strips above the sliders"));
    showToolbarsBox_->setChecked(true);
    placeCheckBox(showToolbarsBox_, 5520, 300, 1365, 195);
    autoNoteBox_ = new QCheckBox(tr("Auto Note on/off"), buttonArea_);
    autoNoteBox_->setObjectName(QStringLiteral("autoNoteBox"));
    autoNoteBox_->setToolTip(tr("Send a note-on before and a note-off after the controllers a slider or pad sends"));
    // The frame "Update controller values" begins at 7080.
    placeCheckBox(autoNoteBox_, 5520, 690, 1575, 195, 7080 - 5520);

    auto* updateGroup = new QGroupBox(tr("Update controller values"), buttonArea_);
    updateGroup->setObjectName(QStringLiteral("updateGroup"));
    updateGroup->setGeometry(twipRect(7080, 60, 2115, 1095));
    updateOptionBox_ = new QCheckBox(tr("Update option"), updateGroup);
    updateOptionBox_->setObjectName(QStringLiteral("updateOptionBox"));
    updateOptionBox_->setToolTip(tr("Show the values of moved controls and the settings of the chosen one"));
    updateOptionBox_->setChecked(true);
    placeCheckBox(updateOptionBox_, 300, 270, 1305, 195);
    updateAlwaysBox_ = new QCheckBox(tr("Update Always"), updateGroup);
    updateAlwaysBox_->setObjectName(QStringLiteral("updateAlwaysBox"));
    updateAlwaysBox_->setToolTip(tr("Show values while a control is dragged, not only when it is let go"));
    placeCheckBox(updateAlwaysBox_, 300, 630, 1455, 195);

    auto* boardGroup = new QGroupBox(tr("CopyBoard"), buttonArea_);
    boardGroup->setObjectName(QStringLiteral("boardGroup"));
    boardGroup->setGeometry(twipRect(9360, 60, 1875, 1095));
    openBoardButton_ = new QPushButton(tr("Open CopyBoard"), boardGroup);
    openBoardButton_->setObjectName(QStringLiteral("openBoardButton"));
    openBoardButton_->setToolTip(tr("Show the Copy Board with the texts the panels exported"));
    openBoardButton_->setGeometry(twipRect(210, 270, 1455, 345));
    clearBoardButton_ = new QPushButton(tr("Clear CopyBoard"), boardGroup);
    clearBoardButton_->setObjectName(QStringLiteral("clearBoardButton"));
    clearBoardButton_->setToolTip(tr("Empty the Copy Board"));
    clearBoardButton_->setGeometry(twipRect(210, 660, 1455, 345));
}

QAction* MainWindow::addMenuAction(QMenu* menu, const QString& name, const QString& text, const QString& tip,
                                   bool checkable) {
    QAction* a = menu->addAction(text);
    a->setObjectName(name);
    a->setCheckable(checkable);
    a->setToolTip(tip);
    a->setStatusTip(tip);
    // A menu shows its items' tool tips only when asked to.
    menu->setToolTipsVisible(true);
    return a;
}

void MainWindow::buildMenus() {
    QMenu* file = menuBar()->addMenu(tr("File"));
    openSetupAction_ =
        addMenuAction(file, QStringLiteral("openSetupAction"), tr("&Open Setup"), tr("Open a setup file (Ctrl+O)"));
    openSetupAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    saveSetupAction_ = addMenuAction(file, QStringLiteral("saveSetupAction"), tr("&Save Setup"),
                                     tr("Save the setup to a file (Ctrl+S)"));
    saveSetupAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    file->addSeparator();
    recentSetupsMenu_ = file->addMenu(tr("Recent Setups"));
    recentSetupsMenu_->setObjectName(QStringLiteral("recentSetupsMenu"));
    recentSetupsMenu_->menuAction()->setToolTip(tr("Open one of the setups opened or saved last"));
    recentSetupsMenu_->menuAction()->setStatusTip(recentSetupsMenu_->menuAction()->toolTip());
    recentSetupsEnd_ = recentSetupsMenu_->addSeparator();
    clearRecentSetupsAction_ = addMenuAction(recentSetupsMenu_, QStringLiteral("clearRecentSetupsAction"),
                                             tr("Clear Recent Setups"), tr("Empty the list of recent setups"));

    QMenu* view = menuBar()->addMenu(tr("View"));
    showToolbarsAction_ = addMenuAction(view, QStringLiteral("showToolbarsAction"), tr("Show Toolbars"),
                                        tr("Show the tool strips above the sliders"), true);
    showToolbarsAction_->setChecked(true);
    openBoardAction_ = addMenuAction(view, QStringLiteral("openBoardAction"), tr("Open Copy Board"),
                                     tr("Show the Copy Board with the texts the panels exported"));
    showButtonAreaAction_ = addMenuAction(view, QStringLiteral("showButtonAreaAction"), tr("Show button area"),
                                          tr("Show the buttons and switches under the menu bar"), true);
    showButtonAreaAction_->setChecked(true);

    QMenu* windows = menuBar()->addMenu(tr("Open/close windows"));
    for (int i = 0; i < kPanelCount; ++i) {
        const QString name = tr(kPanelSwitchPlaces[i].menuText);
        panelActions_[static_cast<std::size_t>(i)] = addMenuAction(
            windows, QStringLiteral("panelAction%1").arg(i), name, tr("Open or close the %1 window").arg(name), true);
    }

    QMenu* settings = menuBar()->addMenu(tr("Settings"));
    midiSetupAction_ = addMenuAction(settings, QStringLiteral("midiSetupAction"), tr("&Midi Setup"),
                                     tr("Choose the MIDI output and input devices (Ctrl+M)"));
    midiSetupAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    QMenu* display = settings->addMenu(tr("Update Values Display"));
    display->menuAction()->setToolTip(tr("When the panels show the values of moved controls"));
    display->menuAction()->setStatusTip(display->menuAction()->toolTip());
    updateOptionAction_ = addMenuAction(display, QStringLiteral("updateOptionAction"), tr("Off"),
                                        tr("Turn the showing of controller values off or on"));
    display->addSeparator();
    updateAlwaysAction_ = addMenuAction(display, QStringLiteral("updateAlwaysAction"), tr("Always"),
                                        tr("Show values while a control is dragged"), true);
    updateOnReleaseAction_ =
        addMenuAction(display, QStringLiteral("updateOnReleaseAction"), tr("Only when mouse button is releasing"),
                      tr("Show values only when the mouse button lets a control go"), true);
    updateOnReleaseAction_->setChecked(true);
    autoNoteAction_ =
        addMenuAction(settings, QStringLiteral("autoNoteAction"), tr("Auto note on"),
                      tr("Send a note-on before and a note-off after the controllers a slider or pad sends"), true);
    settings->addSeparator();
    // From every window, the panels' too. F12 is a key no default key map plays, and it needs
    // no modifier: Ctrl and Alt play and hold on the keyboard panel.
    allNotesOffAction_ = addMenuAction(
        settings, QStringLiteral("allNotesOffAction"), tr("All Notes Off"),
        tr("End every note ZELK holds and reset all 16 channels, without touching the connections (F12)"));
    allNotesOffAction_->setShortcut(QKeySequence(Qt::Key_F12));
    allNotesOffAction_->setShortcutContext(Qt::ApplicationShortcut);

    QMenu* about = menuBar()->addMenu(tr("About"));
    aboutAction_ = addMenuAction(about, QStringLiteral("aboutAction"), tr("About Brondavel"),
                                 tr("Show the program's name and version"));
}

void MainWindow::connectOptions() {
    // Commands.
    connect(openSetupButton_, &QAbstractButton::clicked, this, [this] { openSetup(*this); });
    connect(openSetupAction_, &QAction::triggered, this, [this] { openSetup(*this); });
    connect(saveSetupButton_, &QAbstractButton::clicked, this, [this] { saveSetup(*this); });
    connect(saveSetupAction_, &QAction::triggered, this, [this] { saveSetup(*this); });
    connect(recentSetupsMenu_, &QMenu::aboutToShow, this, &MainWindow::fillRecentSetupsMenu);
    connect(clearRecentSetupsAction_, &QAction::triggered, this, [this] {
        recentSetups_.clear();
        fillRecentSetupsMenu();
    });
    connect(midiSetupButton_, &QAbstractButton::clicked, this, &MainWindow::showMidiDeviceDialog);
    connect(midiSetupAction_, &QAction::triggered, this, &MainWindow::showMidiDeviceDialog);
    connect(openBoardButton_, &QAbstractButton::clicked, this, [this] { board_.open(); });
    connect(openBoardAction_, &QAction::triggered, this, [this] { board_.open(); });
    connect(clearBoardButton_, &QAbstractButton::clicked, this, [this] { board_.clear(); });
    connect(aboutAction_, &QAction::triggered, this, &MainWindow::showAboutModal);
    connect(allNotesOffAction_, &QAction::triggered, this, &MainWindow::allNotesOff);

    // Panel switches: the check box is the state; the menu mark, the record and the window follow.
    for (int i = 0; i < kPanelCount; ++i) {
        const auto k = static_cast<std::size_t>(i);
        connect(panelSwitches_[k], &QCheckBox::toggled, this, [this, i, k](bool on) {
            panelActions_[k]->setChecked(on);
            state_.panel(i).is_open = on ? kTrue : kFalse;
            QWidget* w = panels_[k]->widget();
            if (!on) {
                w->hide();
                return;
            }
            w->show();
            if (!panelCaptions_[k].isEmpty()) w->setWindowTitle(panelCaptions_[k]);
        });
        connect(panelActions_[k], &QAction::triggered, this, [this, i, k] {
            setPanelSwitch(i, !panelSwitches_[k]->isChecked());
            panelActions_[k]->setChecked(panelSwitches_[k]->isChecked());
        });
    }

    connect(showToolbarsBox_, &QCheckBox::toggled, this, [this](bool on) {
        state_.setup.ShowPanels = on ? 1 : 0;
        showToolbarsAction_->setChecked(on);
        for (int i = kFirst7Bit; i < kFirstXY; ++i) {
            if (!isTrue(state_.panel(i).is_open)) continue;
            PanelWindow& p = panelWindow(i);
            p.setToolStripVisible(on);
            p.layoutPanel();
            if (on) p.widget()->show();
        }
    });
    connect(showToolbarsAction_, &QAction::triggered, this, [this] {
        setShowToolbars(!showToolbarsBox_->isChecked());
        showToolbarsAction_->setChecked(showToolbarsBox_->isChecked());
    });

    // The menu item names the action that choosing it performs.
    connect(updateOptionBox_, &QCheckBox::toggled, this,
            [this](bool on) { updateOptionAction_->setText(on ? tr("Off") : tr("On")); });
    connect(updateOptionAction_, &QAction::triggered, this,
            [this] { setUpdateOption(!updateOptionBox_->isChecked()); });

    connect(updateAlwaysBox_, &QCheckBox::toggled, this, [this](bool on) {
        updateAlwaysAction_->setChecked(on);
        updateOnReleaseAction_->setChecked(!on);
    });
    connect(updateAlwaysAction_, &QAction::triggered, this, [this] {
        updateAlwaysAction_->setChecked(true);
        updateOnReleaseAction_->setChecked(false);
        updateAlwaysBox_->setChecked(true);
    });
    connect(updateOnReleaseAction_, &QAction::triggered, this, [this] {
        updateOnReleaseAction_->setChecked(true);
        updateAlwaysAction_->setChecked(false);
        updateAlwaysBox_->setChecked(false);
    });

    connect(autoNoteBox_, &QCheckBox::toggled, this, [this](bool on) { autoNoteAction_->setChecked(on); });
    connect(autoNoteAction_, &QAction::triggered, this, [this] {
        setAutoNote(!autoNoteBox_->isChecked());
        autoNoteAction_->setChecked(autoNoteBox_->isChecked());
    });

    connect(showButtonAreaAction_, &QAction::triggered, this,
            [this] { setButtonAreaShown(!buttonArea_->isVisibleTo(this)); });
}

void MainWindow::startUp(const std::string& commandLinePath) {
    // The setup named on the command line joins the recent setups at once; the settings file
    // is written once the windows are up.
    recentSetups_.holdWrites();
    QMetaObject::invokeMethod(
        this, [this] { recentSetups_.releaseWrites(); }, Qt::QueuedConnection);
    state_.fileName = commandLinePath;
    if (!commandLinePath.empty()) {
        std::string error;
        // The windows come up while ZELK's MIDI client starts; the setup's devices open once it is ready.
        if (loadSetupFile(*this, commandLinePath, error, DeviceOpening::WhenMidiReady)) return;
        prompts_.message(tr("The setup file \"%1\" could not be loaded: %2\nZELK starts with the default setup.")
                             .arg(QString::fromStdString(commandLinePath), QString::fromStdString(error))
                             .toStdString());
        state_.fileName.clear();
    }
    showAbout(nullptr);
    fillDefaultSetup(state_.setup);
    setUpdateAlways(false);
}

void MainWindow::fillRecentSetupsMenu() {
    recentSetups_.forgetMissing();
    for (QAction* a : recentSetupActions_) delete a;
    recentSetupActions_.clear();
    int n = 0;
    for (const std::string& path : recentSetups_.paths()) {
        ++n;
        QString shown = QString::fromStdString(path);
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
        auto* a = new QAction(QStringLiteral("&%1 %2").arg(n).arg(shown), recentSetupsMenu_);
        a->setObjectName(QStringLiteral("recentSetupAction%1").arg(n));
        a->setToolTip(tr("Open this setup"));
        a->setStatusTip(a->toolTip());
        recentSetupsMenu_->insertAction(recentSetupsEnd_, a);
        connect(a, &QAction::triggered, this, [this, path] { openRecentSetup(*this, path); });
        recentSetupActions_.push_back(a);
    }
    clearRecentSetupsAction_->setEnabled(n > 0);
}

bool MainWindow::updateOption() const { return updateOptionBox_->isChecked(); }
bool MainWindow::updateAlways() const { return updateAlwaysAction_->isChecked(); }
bool MainWindow::showToolbars() const { return showToolbarsBox_->isChecked(); }
bool MainWindow::autoNote() const { return autoNoteBox_->isChecked(); }

bool MainWindow::panelSwitch(int i) const { return panelSwitches_.at(static_cast<std::size_t>(i))->isChecked(); }
void MainWindow::setPanelSwitch(int i, bool on) { panelSwitches_.at(static_cast<std::size_t>(i))->setChecked(on); }
void MainWindow::setShowToolbars(bool on) { showToolbarsBox_->setChecked(on); }
void MainWindow::setUpdateOption(bool on) { updateOptionBox_->setChecked(on); }
void MainWindow::setUpdateAlways(bool on) {
    // The marks follow the box; set them too, since an unchanged box runs no handling.
    updateAlwaysBox_->setChecked(on);
    updateAlwaysAction_->setChecked(on);
    updateOnReleaseAction_->setChecked(!on);
}
void MainWindow::setAutoNote(bool on) { autoNoteBox_->setChecked(on); }

bool MainWindow::buttonAreaShown() const { return showButtonAreaAction_->isChecked(); }

void MainWindow::setButtonAreaShown(bool shown) {
    showButtonAreaAction_->setChecked(shown);
    buttonArea_->setVisible(shown);
    buttonAreaHeight_ = shown ? kButtonAreaShown : kButtonAreaHidden;
    applyHeight();
}

// The width stays the user's; the height is always buttonAreaHeight, the window's outer
// height with its frame, as the panels keep theirs. The frame is known only once the window
// manager has framed the window, so the height is set again when it moves or is shown.
// Without the button area the window is its menu bar and frame: 700 twips on a framed window,
// and never an empty strip under the menu bar where the frame is thinner or absent.
void MainWindow::applyHeight() {
    const int frame = frameGeometry().height() - geometry().height();
    const int menu = menuBar()->sizeHint().height();
    int h = twipsToPx(buttonAreaHeight_) - frame;
    if (!buttonAreaShown()) h = menu;
    setFixedHeight(std::max(h, menu));
}

void MainWindow::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    applyHeight();
}

void MainWindow::moveEvent(QMoveEvent* e) {
    QMainWindow::moveEvent(e);
    applyHeight();
}

MidiDeviceDialog& MainWindow::midiDeviceDialog() {
    if (!midiDeviceDialog_) midiDeviceDialog_ = std::make_unique<MidiDeviceDialog>(state_, port_, prompts_, this);
    return *midiDeviceDialog_;
}

void MainWindow::showMidiDeviceDialog() {
    // The dialog shows the devices that are open, so a pending opening happens first.
    port_.settle();
    midiDeviceDialog().showModal();
}

void MainWindow::settlePortWhenMidiReady() {
    port_.service().whenReady([this] {
        QMetaObject::invokeMethod(
            this, [this] { port_.settle(); }, Qt::QueuedConnection);
    });
}

StoredDeviceNotes MainWindow::selectStoredDevices() { return midiDeviceDialog().selectStored(); }

void MainWindow::allNotesOff() {
    // The keyboard's own note-offs first, so that it holds nothing afterwards either.
    if (env_.keys) env_.keys->releasePcKeys();
    port_.allNotesOff();
}

namespace {
// The input tick: at most this many milliseconds between batches of a burst (about one paint).
constexpr qint64 kInputTickMs = 10;
}  // namespace

void MainWindow::midiInputArrived() {
    if (inputTick_.isActive()) return;
    const qint64 since = inputClock_.isValid() ? inputClock_.elapsed() : kInputTickMs;
    if (since >= kInputTickMs)
        applyMidiInput();
    else
        inputTick_.start(static_cast<int>(kInputTickMs - since));
}

void MainWindow::applyMidiInput() {
    inputClock_.start();
    const MidiInput::Batch batch = port_.input().take();
    for (const MidiInput::ControlChange& c : batch.controls) {
        const bool learned = std::any_of(panels_.begin(), panels_.end(), [&](const auto& panel) {
            return panel->learnControlChange(c.channel, c.controller);
        });
        if (learned) continue;
        for (const auto& panel : panels_) panel->receiveControlChange(c.channel, c.controller, c.value);
    }
    for (const MidiInput::Note& n : batch.notes)
        for (const auto& panel : panels_) panel->receiveNote(n.channel, n.note, n.on);
}

void MainWindow::midiDevicesChanged() {
    midiChangePending_->store(false);
    port_.checkDevices();
    if (midiDeviceDialog_) midiDeviceDialog_->refreshLists();
}

void MainWindow::showAboutModal() { showAbout(this); }

void MainWindow::setPanelCaption(int i, const QString& caption) {
    panelCaptions_.at(static_cast<std::size_t>(i)) = caption;
    panelWindow(i).widget()->setWindowTitle(caption);
}

void MainWindow::closeEvent(QCloseEvent* e) {
    // Nothing is saved and nothing is asked: the output is reset and closed, and the program ends.
    // Devices that were still to open stay closed.
    port_.deferOpening({});
    port_.closeOutput();
    port_.closeInput();
    ended_ = true;
    e->accept();
    quitApp();
}

}  // namespace zelk
