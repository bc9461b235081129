#include "shell/MainWindow.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QIcon>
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
#include "shell/PanelFactory.h"
#include "shell/SetupCommands.h"
#include "ui/Prompts.h"
#include "ui/Twips.h"

#include "shell/MidiDeviceDialog.h"

namespace zelk {

// Made on first use and kept: its lists stay filled between showings.
struct MainWindow::MidiDialog {
    MidiDeviceDialog form;
    MidiDialog(AppState& s, MidiPort& p, Prompts& pr, QWidget* parent) : form(s, p, pr, parent) {}
};

namespace {

constexpr int kButtonAreaShown = 2445;
constexpr int kButtonAreaHidden = 700;

struct SwitchPlace {
    const char* box;
    const char* menu;
    int left, top, width, height;
};
constexpr SwitchPlace kSwitches[9] = {
    {"Sldr1", "Sliders 1", 270, 270, 675, 195},
    {"Sdr2", "Sliders 2", 270, 480, 705, 195},
    {"Sldr3", "Sliders 3", 270, 690, 705, 195},
    {"Sldr4", "Sliders 4", 270, 900, 705, 195},
    {"14bit1", "14 bit Sliders 1", 1200, 420, 795, 195},
    {"14bit2", "14 bit Sliders 2", 1200, 720, 795, 195},
    {"XYin1", "XYin 1", 2160, 420, 795, 195},
    {"XYin2", "XYin 2", 2160, 720, 765, 195},
    {"Keyboard", "Midi Keyboard", 3000, 540, 1035, 195},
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
void place(QCheckBox* w, int left, int top, int width, int height, int maxWidth = 0, int maxHeight = 0) {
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

// The style's icon is made only when the theme has none: making it reads image files.
QIcon themeIcon(const char* name, QStyle::StandardPixmap fallback, const QStyle* style) {
    QIcon icon = QIcon::fromTheme(QString::fromLatin1(name));
    if (icon.isNull() || icon.availableSizes().isEmpty()) icon = style->standardIcon(fallback);
    return icon;
}

}  // namespace

MainWindow::MainWindow(AppState& state, MidiPort& port, Prompts& prompts, const PanelMaker& maker, QWidget* parent)
    : QMainWindow(parent), state_(state), port_(port), prompts_(prompts), board_(state), env_{state,  port,    *this,
                                                                                              board_, nullptr, {}} {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QString::fromStdString(state_.mainCaption));
    setWindowIcon(appIcon());

    // MIDI errors of open and close are shown in a plain box; the operation waits for it.
    port_.onError = [this](const std::string& text) { prompts_.message(text); };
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

MainWindow::~MainWindow() = default;

void MainWindow::buildButtonArea() {
    SSPanel1 = new QWidget(this);
    SSPanel1->setObjectName(QStringLiteral("SSPanel1"));
    QFont f = SSPanel1->font();
    f.setPointSizeF(8.25);
    SSPanel1->setFont(f);
    setCentralWidget(SSPanel1);

    auto pictureButton = [this](const char* name, const char* text, const QIcon& icon) {
        auto* b = new QToolButton(SSPanel1);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QString::fromLatin1(text));
        b->setIcon(icon);
        b->setIconSize(QSize(16, 16));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        return b;
    };
    Command1 = pictureButton("Command1", "load", themeIcon("document-open", QStyle::SP_DialogOpenButton, style()));
    Command1->setGeometry(twipRect(90, 90, 465, 495));
    Command2 = pictureButton("Command2", "save", themeIcon("document-save", QStyle::SP_DialogSaveButton, style()));
    Command2->setGeometry(twipRect(600, 90, 465, 495));
    MIDI_setup_button =
        pictureButton("MIDI_setup_button", "MIDI setup", themeIcon("audio-card", QStyle::SP_DriveNetIcon, style()));
    MIDI_setup_button->setGeometry(twipRect(90, 660, 1005, 615));

    auto* panels = new QGroupBox(QStringLiteral("Panels"), SSPanel1);
    panels->setGeometry(twipRect(1200, 60, 4215, 1215));
    for (int i = 0; i < kPanelCount; ++i) {
        const SwitchPlace& s = kSwitches[i];
        auto* box = new QCheckBox(QString::fromLatin1(s.box), panels);
        box->setObjectName(QStringLiteral("SldrCheck%1").arg(i));
        // The four 7-bit switches stand one above the other, 210 twips apart.
        place(box, s.left, s.top, s.width, s.height, 0, i < kFirst14Bit ? 210 : 0);
        SldrCheck[static_cast<std::size_t>(i)] = box;
    }

    ShowPanelCheck = new QCheckBox(QStringLiteral("Show toolbars"), SSPanel1);
    ShowPanelCheck->setObjectName(QStringLiteral("ShowPanelCheck"));
    ShowPanelCheck->setChecked(true);
    place(ShowPanelCheck, 5520, 300, 1365, 195);
    AutoNote_check = new QCheckBox(QStringLiteral("Auto Note on/off"), SSPanel1);
    AutoNote_check->setObjectName(QStringLiteral("AutoNote_check"));
    // The frame "Update controller values" begins at 7080.
    place(AutoNote_check, 5520, 690, 1575, 195, 7080 - 5520);

    auto* update = new QGroupBox(QStringLiteral("Update controller values"), SSPanel1);
    update->setGeometry(twipRect(7080, 60, 2115, 1095));
    Update_Check = new QCheckBox(QStringLiteral("Update option"), update);
    Update_Check->setObjectName(QStringLiteral("Update_Check"));
    Update_Check->setChecked(true);
    place(Update_Check, 300, 270, 1305, 195);
    AlwaysCheck = new QCheckBox(QStringLiteral("Update Always"), update);
    AlwaysCheck->setObjectName(QStringLiteral("AlwaysCheck"));
    place(AlwaysCheck, 300, 630, 1455, 195);

    auto* copy = new QGroupBox(QStringLiteral("CopyBoard"), SSPanel1);
    copy->setGeometry(twipRect(9360, 60, 1875, 1095));
    OpenBoard_button = new QPushButton(QStringLiteral("Open CopyBoard"), copy);
    OpenBoard_button->setObjectName(QStringLiteral("OpenBoard_button"));
    OpenBoard_button->setGeometry(twipRect(210, 270, 1455, 345));
    ClearCbButton = new QPushButton(QStringLiteral("Clear CopyBoard"), copy);
    ClearCbButton->setObjectName(QStringLiteral("ClearCbButton"));
    ClearCbButton->setGeometry(twipRect(210, 660, 1455, 345));
}

QAction* MainWindow::addItem(QMenu* menu, const QString& name, const QString& text, bool checkable) {
    QAction* a = menu->addAction(text);
    a->setObjectName(name);
    a->setCheckable(checkable);
    return a;
}

void MainWindow::buildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
    MenuOpenSetup = addItem(file, QStringLiteral("MenuOpenSetup"), QStringLiteral("&Open Setup"));
    MenuOpenSetup->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    MenuSaveSetup = addItem(file, QStringLiteral("MenuSaveSetup"), QStringLiteral("&Save Setup"));
    MenuSaveSetup->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));

    QMenu* view = menuBar()->addMenu(QStringLiteral("View"));
    MenuShowToolbars = addItem(view, QStringLiteral("MenuShowToolbars"), QStringLiteral("Show Toolbars"), true);
    MenuShowToolbars->setChecked(true);
    MenuOpenBoard = addItem(view, QStringLiteral("MenuOpenBoard"), QStringLiteral("Open Copy Board"));
    MenuShowButtonArea = addItem(view, QStringLiteral("MenuShowButtonArea"), QStringLiteral("Show button area"), true);
    MenuShowButtonArea->setChecked(true);

    QMenu* windows = menuBar()->addMenu(QStringLiteral("Open/close windows"));
    for (int i = 0; i < kPanelCount; ++i)
        MenuSld[static_cast<std::size_t>(i)] =
            addItem(windows, QStringLiteral("MenuSld%1").arg(i), QString::fromLatin1(kSwitches[i].menu), true);

    QMenu* settings = menuBar()->addMenu(QStringLiteral("Settings"));
    MenuMidiSetup = addItem(settings, QStringLiteral("MenuMidiSetup"), QStringLiteral("&Midi Setup"));
    MenuMidiSetup->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    QMenu* display = settings->addMenu(QStringLiteral("Update Values Display"));
    MenuUpScrollOn = addItem(display, QStringLiteral("MenuUpScrollOn"), QStringLiteral("Off"));
    display->addSeparator();
    MenuScrollTotal = addItem(display, QStringLiteral("MenuScrollTotal"), QStringLiteral("Always"), true);
    MenuScrollPartial = addItem(display, QStringLiteral("MenuScrollPartial"),
                                QStringLiteral("Only when mouse button is releasing"), true);
    MenuScrollPartial->setChecked(true);
    MenuAutoNote = addItem(settings, QStringLiteral("MenuAutoNote"), QStringLiteral("Auto note on"), true);

    QMenu* about = menuBar()->addMenu(QStringLiteral("About"));
    MenuAbZELK = addItem(about, QStringLiteral("MenuAbZELK"), QStringLiteral("About Brondavel"));
}

void MainWindow::connectOptions() {
    // Commands.
    connect(Command1, &QAbstractButton::clicked, this, [this] { openSetup(*this); });
    connect(MenuOpenSetup, &QAction::triggered, this, [this] { openSetup(*this); });
    connect(Command2, &QAbstractButton::clicked, this, [this] { saveSetup(*this); });
    connect(MenuSaveSetup, &QAction::triggered, this, [this] { saveSetup(*this); });
    connect(MIDI_setup_button, &QAbstractButton::clicked, this, &MainWindow::showMidiDeviceDialog);
    connect(MenuMidiSetup, &QAction::triggered, this, &MainWindow::showMidiDeviceDialog);
    connect(OpenBoard_button, &QAbstractButton::clicked, this, [this] { board_.open(); });
    connect(MenuOpenBoard, &QAction::triggered, this, [this] { board_.open(); });
    connect(ClearCbButton, &QAbstractButton::clicked, this, [this] { board_.clear(); });
    connect(MenuAbZELK, &QAction::triggered, this, &MainWindow::showAboutModal);

    // Panel switches: the check box is the state; the menu mark, the record and the window follow.
    for (int i = 0; i < kPanelCount; ++i) {
        const auto k = static_cast<std::size_t>(i);
        connect(SldrCheck[k], &QCheckBox::toggled, this, [this, i, k](bool on) {
            MenuSld[k]->setChecked(on);
            state_.panel(i).is_open = on ? kTrue : kFalse;
            QWidget* w = panels_[k]->widget();
            if (!on) {
                w->hide();
                return;
            }
            w->show();
            if (!panelCaption_[k].isEmpty()) w->setWindowTitle(panelCaption_[k]);
        });
        connect(MenuSld[k], &QAction::triggered, this, [this, i, k] {
            setPanelSwitch(i, !SldrCheck[k]->isChecked());
            MenuSld[k]->setChecked(SldrCheck[k]->isChecked());
        });
    }

    connect(ShowPanelCheck, &QCheckBox::toggled, this, [this](bool on) {
        state_.setup.ShowPanels = on ? 1 : 0;
        MenuShowToolbars->setChecked(on);
        for (int i = kFirst7Bit; i < kFirstXY; ++i) {
            if (!isTrue(state_.panel(i).is_open)) continue;
            PanelWindow& p = panelWindow(i);
            p.setToolStripVisible(on);
            p.layoutPanel();
            if (on) p.widget()->show();
        }
    });
    connect(MenuShowToolbars, &QAction::triggered, this, [this] {
        setShowToolbars(!ShowPanelCheck->isChecked());
        MenuShowToolbars->setChecked(ShowPanelCheck->isChecked());
    });

    // The menu item names the action that choosing it performs.
    connect(Update_Check, &QCheckBox::toggled, this,
            [this](bool on) { MenuUpScrollOn->setText(on ? QStringLiteral("Off") : QStringLiteral("On")); });
    connect(MenuUpScrollOn, &QAction::triggered, this, [this] { setUpdateOption(!Update_Check->isChecked()); });

    connect(AlwaysCheck, &QCheckBox::toggled, this, [this](bool on) {
        MenuScrollTotal->setChecked(on);
        MenuScrollPartial->setChecked(!on);
    });
    connect(MenuScrollTotal, &QAction::triggered, this, [this] {
        MenuScrollTotal->setChecked(true);
        MenuScrollPartial->setChecked(false);
        AlwaysCheck->setChecked(true);
    });
    connect(MenuScrollPartial, &QAction::triggered, this, [this] {
        MenuScrollPartial->setChecked(true);
        MenuScrollTotal->setChecked(false);
        AlwaysCheck->setChecked(false);
    });

    connect(AutoNote_check, &QCheckBox::toggled, this, [this](bool on) { MenuAutoNote->setChecked(on); });
    connect(MenuAutoNote, &QAction::triggered, this, [this] {
        setAutoNote(!AutoNote_check->isChecked());
        MenuAutoNote->setChecked(AutoNote_check->isChecked());
    });

    connect(MenuShowButtonArea, &QAction::triggered, this,
            [this] { setButtonAreaShown(!SSPanel1->isVisibleTo(this)); });
}

void MainWindow::startUp(const std::string& commandLinePath) {
    state_.fileName = commandLinePath;
    if (!commandLinePath.empty()) {
        std::string error;
        if (loadSetupFile(*this, commandLinePath, error)) return;
        prompts_.message("The setup file \"" + commandLinePath + "\" could not be loaded: " + error +
                         "\nZELK starts with the default setup.");
        state_.fileName.clear();
    }
    showAbout(nullptr);
    fillDefaultSetup(state_.setup);
    setUpdateAlways(false);
}

bool MainWindow::updateOption() const { return Update_Check->isChecked(); }
bool MainWindow::updateAlways() const { return MenuScrollTotal->isChecked(); }
bool MainWindow::showToolbars() const { return ShowPanelCheck->isChecked(); }
bool MainWindow::autoNote() const { return AutoNote_check->isChecked(); }

bool MainWindow::panelSwitch(int i) const { return SldrCheck.at(static_cast<std::size_t>(i))->isChecked(); }
void MainWindow::setPanelSwitch(int i, bool on) { SldrCheck.at(static_cast<std::size_t>(i))->setChecked(on); }
void MainWindow::setShowToolbars(bool on) { ShowPanelCheck->setChecked(on); }
void MainWindow::setUpdateOption(bool on) { Update_Check->setChecked(on); }
void MainWindow::setUpdateAlways(bool on) {
    // The marks follow the box; set them too, since an unchanged box runs no handling.
    AlwaysCheck->setChecked(on);
    MenuScrollTotal->setChecked(on);
    MenuScrollPartial->setChecked(!on);
}
void MainWindow::setAutoNote(bool on) { AutoNote_check->setChecked(on); }

bool MainWindow::buttonAreaShown() const { return MenuShowButtonArea->isChecked(); }

void MainWindow::setButtonAreaShown(bool shown) {
    MenuShowButtonArea->setChecked(shown);
    SSPanel1->setVisible(shown);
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
    if (!midi_) midi_ = std::make_unique<MidiDialog>(state_, port_, prompts_, this);
    return midi_->form;
}

void MainWindow::showMidiDeviceDialog() { midiDeviceDialog().showModal(); }

void MainWindow::selectStoredDevices() { midiDeviceDialog().selectStored(); }

void MainWindow::showAboutModal() { showAbout(this); }

void MainWindow::setPanelCaption(int i, const QString& caption) {
    panelCaption_.at(static_cast<std::size_t>(i)) = caption;
    panelWindow(i).widget()->setWindowTitle(caption);
}

void MainWindow::closeEvent(QCloseEvent* e) {
    // Nothing is saved and nothing is asked: the output is reset and closed, and the program ends.
    port_.closeOutput();
    ended_ = true;
    e->accept();
    quitApp();
}

}  // namespace zelk
