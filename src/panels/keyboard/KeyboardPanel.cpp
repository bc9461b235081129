#include "panels/keyboard/KeyboardPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

#include "midi/MidiPort.h"
#include "model/AppState.h"
#include "panels/keyboard/KeyButton.h"
#include "panels/keyboard/KeyCodes.h"
#include "panels/keyboard/KeyboardDefaults.h"
#include "panels/sliders/NumberText.h"
#include "ui/Twips.h"

namespace zelk {

namespace {

constexpr int kKeysPerRow = 48;
constexpr int kWhiteWidth = 280, kWhiteHeight = 1030, kWhiteStep = 300;
constexpr int kBlackWidth = 180, kBlackHeight = 900, kBlackShift = 180;
constexpr int kWhiteTop[4] = {6930, 5310, 3690, 2010};
constexpr int kBlackTop[4] = {6600, 4980, 3360, 1650};
constexpr int kRowLeft[4] = {90, 90, 90, 60};
constexpr bool kIsBlack[12] = {false, true, false, true, false, false, true, false, true, false, true, false};
constexpr int kOctaveLabelHeight = 195;
constexpr int kOctaveLabelWidth = 600;

constexpr int kOffsetLimit = 64;
constexpr int kLastIndex = kKeyboardEventCount - 1;  // 1001
constexpr int kSustainOn = 127;

constexpr std::uint8_t kDefaultTypes[KeyboardPanel::kTypeCount] = {128, 144, 160, 176, 192, 208, 224};
constexpr int kNoteOnType = 144;
constexpr int kNoteOffType = 128;

// Window size: wide and high enough for the offset boxes and the labels under the lowest row.
constexpr int kWindowWidth = 9750, kWindowHeight = 8190;

const char* const kNotAssigned = "not assigned";

QString qs(const std::string& s) { return QString::fromStdString(s); }
std::string ss(const QString& s) { return s.toStdString(); }

// The character whose Windows-1252 code is c (key codes are shown as the character of that code).
QChar cp1252Char(int c) {
    static constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                           0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    if (c >= 0x80 && c <= 0x9F) return QChar(kHigh[c - 0x80]);
    return QChar(static_cast<char16_t>(c & 0xFF));
}

QString keyText(int keyCode) { return QString::number(keyCode) + QStringLiteral(" - ") + cp1252Char(keyCode); }

// The key code a shortcut box text starts with ("65 - A" -> 65), or -1.
int leadingKeyCode(const QString& text) {
    int i = 0;
    while (i < text.size() && text[i] == u' ') ++i;
    long code = -1;
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128) {
        code = (code < 0 ? 0 : code) * 10 + (text[i].unicode() - u'0');
        if (code > 100000) return -1;
        ++i;
    }
    return code;
}

long long boxWhole(const QLineEdit* box) { return roundHalfEven(readNumber(ss(box->text()))); }
double boxValue(const QLineEdit* box) { return readNumber(ss(box->text())); }

int clampInt(long long v, int lo, int hi) { return static_cast<int>(std::clamp<long long>(v, lo, hi)); }

// Tall buttons with long captions show them over several lines; the button keeps its text.
void wrapCaption(QPushButton* button) {
    auto* label = new QLabel(button->text(), button);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setGeometry(button->rect().adjusted(4, 2, -4, -2));
    button->setAccessibleName(button->text());
    // The label draws the caption; the button's own drawing of it would overflow.
    button->setStyleSheet(QStringLiteral("QPushButton { color: transparent; }"));
}

// Sets a box's text only when it differs, so its change handling runs only on a real change.
void setBoxText(QLineEdit* box, const QString& text) {
    if (box->text() != text) box->setText(text);
}

}  // namespace

// Installed on the application: every key event passes here before its receiver sees it.
class KeyUpWatch : public QObject {
public:
    explicit KeyUpWatch(KeyboardPanel& keyboard) : keyboard_(keyboard) {}

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        keyboard_.watchKey(*event);
        return false;
    }

private:
    KeyboardPanel& keyboard_;
};

KeyboardPanel::KeyboardPanel(PanelEnv& env, QWidget* parent) : QWidget(parent), env_(env) {
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Keyboard"));
    setObjectName(QStringLiteral("keyboardPanel"));
    // The strip's places are tight: a small UI font keeps every caption readable.
    QFont small = font();
    small.setPixelSize(10);
    setFont(small);
    resize(twipsToPx(kWindowWidth), twipsToPx(kWindowHeight));

    buildStrip();
    buildKeys();
    connectHandlers();

    // Key preview: the panel sees every key before the control that has the focus.
    upTimer_.setSingleShot(true);
    upTimer_.setInterval(kKeyUpGraceMs);
    upTimer_.setTimerType(Qt::PreciseTimer);
    connect(&upTimer_, &QTimer::timeout, this, [this] { flushKeyUp(); });

    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);

    // A key held while another application takes the keyboard never gets its key-up here.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s != Qt::ApplicationActive) releasePcKeys();
    });
    // Inside the program a key-up can land where no panel passes it on.
    watchTimer_.setSingleShot(true);
    watchTimer_.setTimerType(Qt::PreciseTimer);
    connect(&watchTimer_, &QTimer::timeout, this, [this] { checkWatchedUps(); });
    keyUpWatch_ = std::make_unique<KeyUpWatch>(*this);
    qApp->installEventFilter(keyUpWatch_.get());
}

KeyboardPanel::~KeyboardPanel() = default;

int KeyboardPanel::panelIndex() const { return kKeyboardPanel; }

void KeyboardPanel::buildKeys() {
    // White keys first, so that the black keys lie on top and take the mouse where they overlap.
    for (int pass = 0; pass < 2; ++pass) {
        const bool black = pass == 1;
        for (int k = 0; k < kKeyCount; ++k) {
            const int row = k / kKeysPerRow;
            const int inRow = k % kKeysPerRow;
            const int octave = inRow / 12, pos = inRow % 12;
            if (kIsBlack[pos] != black) continue;
            // White keys before this one in the row; a black key stands right of the white before it.
            int whites = octave * 7;
            for (int p = 0; p < pos; ++p) whites += kIsBlack[p] ? 0 : 1;
            int x = kRowLeft[row] + whites * kWhiteStep;
            QRect r;
            if (black) {
                x = kRowLeft[row] + (whites - 1) * kWhiteStep + kBlackShift;
                r = twipRect(x, kBlackTop[row], kBlackWidth, kBlackHeight);
            } else {
                r = twipRect(x, kWhiteTop[row], kWhiteWidth, kWhiteHeight);
            }
            auto* key = new KeyButton(k, black, *this, this);
            key->setObjectName(QStringLiteral("tasto%1").arg(k));
            key->setGeometry(r);
            ui_.tasto[static_cast<std::size_t>(k)] = key;
        }
    }
    for (int i = 0; i < 16; ++i) {
        const int row = i / 4, octave = i % 4;
        const int x = kRowLeft[row] + octave * 7 * kWhiteStep + kWhiteWidth / 2 - kOctaveLabelWidth / 2;
        auto* label = new QLabel(QStringLiteral("0"), this);
        label->setObjectName(QStringLiteral("Label9_%1").arg(i));
        label->setAlignment(Qt::AlignCenter);
        label->setGeometry(twipRect(x, kWhiteTop[row] + kWhiteHeight, kOctaveLabelWidth, kOctaveLabelHeight));
        ui_.Label9[static_cast<std::size_t>(i)] = label;
    }

    ui_.VScroll1 = new QScrollBar(Qt::Vertical, this);
    ui_.VScroll2 = new QScrollBar(Qt::Vertical, this);
    // A bar's own value runs downwards (-64 at the top) so that its arrows, page clicks, wheel
    // and keys keep their usual sense; the offset is its mirror, 64 at the top.
    for (QScrollBar* bar : {ui_.VScroll1, ui_.VScroll2}) {
        bar->setRange(-kOffsetLimit, kOffsetLimit);
        bar->setPageStep(16);
        bar->setSingleStep(1);
        bar->setValue(0);
    }
    ui_.VScroll1->setGeometry(twipRect(8700, 1680, 315, 5475));
    ui_.VScroll2->setGeometry(twipRect(9270, 1680, 315, 5475));
    ui_.Text5 = new QLineEdit(QStringLiteral(" 0"), this);
    ui_.Text6 = new QLineEdit(QStringLiteral(" 0"), this);
    ui_.Text5->setGeometry(twipRect(8550, 7170, 555, 285));
    ui_.Text6->setGeometry(twipRect(9150, 7170, 555, 285));
    auto* label8 = new QLabel(QStringLiteral("data1 offset"), this);
    auto* label7 = new QLabel(QStringLiteral("data2 offset"), this);
    label8->setGeometry(twipRect(8370, 7470, 735, 405));
    label7->setGeometry(twipRect(9030, 7470, 735, 405));
    for (QLabel* l : {label8, label7}) {
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }
}

void KeyboardPanel::buildStrip() {
    ui_.Picture1 = new QWidget(this);
    ui_.Picture1->setGeometry(0, 0, width(), twipsToPx(1605));

    ui_.Frame2 = new QGroupBox(QStringLiteral("key data"), ui_.Picture1);
    ui_.Frame2->setGeometry(twipRect(30, -30, 7455, 1605));
    static const char* const kTypeNames[kTypeCount] = {
        "note off", "note on", "poly aftertouch", "control change", "program change", "aftertouch", "pitch bend"};
    for (int t = 0; t < kTypeCount; ++t) {
        auto* b = new QRadioButton(QString::fromLatin1(kTypeNames[t]), ui_.Frame2);
        b->setGeometry(twipRect(90, 210 + 180 * t, 1560, 195));
        ui_.Option1[static_cast<std::size_t>(t)] = b;
    }
    ui_.Option1[1]->setChecked(true);

    struct BoxSpec {
        QLineEdit** box;
        const char* label;
        int y;
    };
    const BoxSpec boxes[] = {{&ui_.Text1, "channel", 180},
                             {&ui_.Text2, "data1", 450},
                             {&ui_.Text3, "data2", 720},
                             {&ui_.Text4, "key shortcut", 990},
                             {&ui_.Text7, "index", 1260}};
    for (const BoxSpec& b : boxes) {
        *b.box = new QLineEdit(ui_.Frame2);
        (*b.box)->setGeometry(twipRect(2970, b.y, 1635, 255));
        auto* label = new QLabel(QString::fromLatin1(b.label), ui_.Frame2);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The index label sits left of the "<" ">" buttons.
        if (b.box == &ui_.Text7)
            label->setGeometry(twipRect(1650, b.y, 600, 255));
        else
            label->setGeometry(twipRect(1800, b.y, 1110, 255));
    }
    ui_.Command3[0] = new QPushButton(QStringLiteral("<"), ui_.Frame2);
    ui_.Command3[1] = new QPushButton(QStringLiteral(">"), ui_.Frame2);
    ui_.Command3[0]->setGeometry(twipRect(2280, 1230, 345, 315));
    ui_.Command3[1]->setGeometry(twipRect(2640, 1230, 345, 315));

    ui_.Frame3 = new QGroupBox(QStringLiteral("keyboard modes"), ui_.Frame2);
    ui_.Frame3->setGeometry(twipRect(4680, 150, 1455, 885));
    static const char* const kModeNames[3] = {"play mode", "edit mode", "show mode"};
    for (int m = 0; m < 3; ++m) {
        auto* b = new QRadioButton(QString::fromLatin1(kModeNames[m]), ui_.Frame3);
        b->setGeometry(twipRect(120, 210 + 210 * m, 1290, 210));
        ui_.Option2[static_cast<std::size_t>(m)] = b;
    }
    ui_.Option2[0]->setChecked(true);

    ui_.Command2 = new QPushButton(QStringLiteral("apply values to current index"), ui_.Frame2);
    ui_.Command2->setGeometry(twipRect(4680, 1050, 1425, 495));
    ui_.Command1 = new QPushButton(QStringLiteral("test midi message"), ui_.Frame2);
    ui_.Command1->setGeometry(twipRect(6210, 210, 1125, 735));
    wrapCaption(ui_.Command2);
    wrapCaption(ui_.Command1);
    ui_.Check1 = new QCheckBox(QStringLiteral("sustain"), ui_.Frame2);
    ui_.Check1->setGeometry(twipRect(6330, 1110, 915, 255));

    ui_.Frame4 = new QGroupBox(QStringLiteral("values set"), ui_.Picture1);
    ui_.Frame4->setGeometry(twipRect(7710, 0, 1725, 1575));
    static const char* const kSetNames[kSetCount] = {"0 to 191", "192 to 383", "384 to 575", "576 to 767",
                                                     "768 to 959"};
    for (int k = 0; k < kSetCount; ++k) {
        auto* b = new QRadioButton(QString::fromLatin1(kSetNames[k]), ui_.Frame4);
        b->setGeometry(twipRect(150, 210 + 180 * k, 1500, 195));
        ui_.Option3[static_cast<std::size_t>(k)] = b;
    }
    ui_.Option3[0]->setChecked(true);
    auto* label2 = new QLabel(QStringLiteral("index offset"), ui_.Frame4);
    label2->setGeometry(twipRect(60, 1170, 540, 315));
    label2->setWordWrap(true);
    ui_.Text8 = new QLineEdit(QStringLiteral(" 0"), ui_.Frame4);
    ui_.Text8->setGeometry(twipRect(600, 1170, 1005, 315));
}

void KeyboardPanel::connectHandlers() {
    connect(ui_.Text1, &QLineEdit::textChanged, this, [this] { Text1_Change(); });
    connect(ui_.Text2, &QLineEdit::textChanged, this, [this] { DataBox_Change(ui_.Text2); });
    connect(ui_.Text3, &QLineEdit::textChanged, this, [this] { DataBox_Change(ui_.Text3); });
    connect(ui_.Text7, &QLineEdit::textChanged, this, [this] { Text7_Change(); });
    connect(ui_.Text8, &QLineEdit::textChanged, this, [this] { Text8_Change(); });
    connect(ui_.Text5, &QLineEdit::textChanged, this, [this] { OffsetBox_Change(ui_.Text5, ui_.VScroll1); });
    connect(ui_.Text6, &QLineEdit::textChanged, this, [this] { OffsetBox_Change(ui_.Text6, ui_.VScroll2); });
    connect(ui_.VScroll1, &QScrollBar::valueChanged, this, [this](int bar) {
        ui_.Text5->setText(qs(plainText(-bar)));
        Data1Offset_ = -bar;
    });
    connect(ui_.VScroll2, &QScrollBar::valueChanged, this, [this](int bar) {
        ui_.Text6->setText(qs(plainText(-bar)));
        Data2Offset_ = -bar;
    });
    connect(ui_.Check1, &QCheckBox::toggled, this, [this](bool on) { Check1_Click(on); });
    connect(ui_.Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(ui_.Command3[0], &QPushButton::clicked, this, [this] { Command3_Click(0); });
    connect(ui_.Command3[1], &QPushButton::clicked, this, [this] { Command3_Click(1); });
    for (int k = 0; k < kSetCount; ++k)
        connect(ui_.Option3[static_cast<std::size_t>(k)], &QRadioButton::toggled, this, [this, k](bool on) {
            if (on) Option3_Click(k);
        });
}

// Filled when first shown, first updated or first reached by a key: by then a loaded setup is in.
void KeyboardPanel::Form_Load() {
    loaded_ = true;
    std::copy(std::begin(kDefaultTypes), std::end(kDefaultTypes), MsgTypes_.begin());
    for (int i = 0; i < 16; ++i) ui_.Label9[static_cast<std::size_t>(i)]->setText(qs(plainText(12 * i)));
    ui_.Text1->setText(QStringLiteral("1"));
    ui_.Text2->setText(QStringLiteral("60"));
    ui_.Text3->setText(QStringLiteral("64"));
    ui_.Text7->setText(QStringLiteral("0"));
    ui_.Text8->setText(qs(signedText(env_.state.setup.KbdSetBase)));
    ui_.VScroll1->setValue(0);
    ui_.VScroll2->setValue(0);
    Data1Offset_ = Data2Offset_ = 0;
}

void KeyboardPanel::loadFromRecord() {
    ensureLoaded();
    setBoxText(ui_.Text8, qs(signedText(env_.state.setup.KbdSetBase)));
}

void KeyboardPanel::showEvent(QShowEvent* event) {
    ensureLoaded();
    QWidget::showEvent(event);
}

void KeyboardPanel::resizeEvent(QResizeEvent* event) {
    ui_.Picture1->setGeometry(0, 0, width(), twipsToPx(1605));
    QWidget::resizeEvent(event);
}

KeyboardPanel::Mode KeyboardPanel::mode() const {
    if (ui_.Option2[1]->isChecked()) return Mode::Edit;
    if (ui_.Option2[2]->isChecked()) return Mode::Show;
    return Mode::Play;
}

int KeyboardPanel::selectedType() const {
    for (int t = 0; t < kTypeCount; ++t)
        if (ui_.Option1[static_cast<std::size_t>(t)]->isChecked()) return MsgTypes_[static_cast<std::size_t>(t)];
    return MsgTypes_[1];
}

// ---- sending -------------------------------------------------------------------------------

void KeyboardPanel::sendEvent(int status, int data1, int data2) {
    env_.port.sendShortMessage(status, std::clamp(data1 + Data1Offset_, 0, 127),
                               std::clamp(data2 + Data2Offset_, 0, 127));
}

void KeyboardPanel::keyDown(int index, int /*shift*/) {
    if (index < 0 || index > kLastIndex) return;
    const KeyboardEvent& e = env_.state.setup.KbdEvents[static_cast<std::size_t>(index)];
    sendEvent(e.msg_type + e.chan, e.data1, e.data2);
}

// A note-on is released by a note-off with the event's velocity (plus the offset as it is now).
void KeyboardPanel::releaseEvent(int index) {
    if (index < 0 || index > kLastIndex) return;
    const KeyboardEvent& e = env_.state.setup.KbdEvents[static_cast<std::size_t>(index)];
    if (e.msg_type == kNoteOnType) sendEvent(kNoteOffType + e.chan, e.data1, e.data2);
}

bool KeyboardPanel::isHeld(int chan, int data1) const {
    return std::any_of(HeldNotes_.begin(), HeldNotes_.end(),
                       [&](const HeldNote& h) { return h.chan == chan && h.data1 == data1; });
}

void KeyboardPanel::setHeld(int chan, int data1, int data2, int keyCode) {
    if (!isHeld(chan, data1)) HeldNotes_.push_back({chan, data1, data2, keyCode});
}

void KeyboardPanel::clearHeld(int chan, int data1) {
    std::erase_if(HeldNotes_, [&](const HeldNote& h) { return h.chan == chan && h.data1 == data1; });
}

void KeyboardPanel::releasePcKeys() {
    flushKeyUp();
    const std::vector<HeldNote> held = std::move(HeldNotes_);
    HeldNotes_.clear();
    for (const HeldNote& h : held) sendEvent(kNoteOffType + h.chan, h.data1, h.data2);
    if (CtrlHeld_) {
        CtrlHeld_ = false;
        tastoMouseUp(LastKey_, 0);
    }
    if (sustainByAlt_) ui_.Check1->setChecked(false);
}

// ---- on-screen keys ------------------------------------------------------------------------

void KeyboardPanel::tastoMouseDown(int k, int /*shift*/) {
    flushKeyUp();
    ensureLoaded();
    const int index = k + env_.state.setup.KbdSetBase;
    if (mode() == Mode::Play) {
        keyDown(index, 0);
        return;
    }
    if (index >= 0 && index <= kLastIndex) showIndex(index);
    setIndexBox(index);
}

void KeyboardPanel::tastoMouseUp(int k, int /*shift*/) {
    flushKeyUp();
    ensureLoaded();
    if (mode() == Mode::Play) releaseEvent(k + env_.state.setup.KbdSetBase);
}

void KeyboardPanel::tastoMouseMove(int k, int shift) {
    flushKeyUp();
    if ((k != LastKey_ || shift != LastShift_) && (shift & 2)) {
        ui_.tasto[static_cast<std::size_t>(k)]->setFocus();
        const int left = LastKey_;
        tastoMouseDown(k, shift);
        tastoMouseUp(left, shift);
    } else if (shift != LastShift_ && shift == 0) {
        tastoMouseUp(k, shift);
    }
    LastShift_ = shift;
    LastKey_ = k;
}

// ---- PC keys -------------------------------------------------------------------------------

void KeyboardPanel::pcKeyDown(int keyCode, int shift) {
    ensureLoaded();
    std::erase_if(watchedUps_, [&](const WatchedUp& w) { return w.keyCode == keyCode; });
    if (pendingUp_ && pendingUp_->keyCode == keyCode) {
        // Up and down again in one go: the key never went up, the keyboard repeated it.
        pendingUp_.reset();
        upTimer_.stop();
    } else {
        flushKeyUp();
    }
    if (!CtrlHeld_ && (shift & 2)) {
        tastoMouseDown(LastKey_, shift);
        CtrlHeld_ = true;
    }
    const SetupRecord& setup = env_.state.setup;
    const Mode m = mode();
    if (m == Mode::Play) {
        if (shift & 4) {
            if (!ui_.Check1->isChecked()) {
                ui_.Check1->setChecked(true);
                sustainByAlt_ = true;
            }
        }
        if (keyCode < 0 || keyCode > 255) return;
        // A key that holds a note is repeating, also when the set or its event changed since
        // it went down: playing the new event would leave a second note that no key-up ends.
        if (holdsNote(keyCode)) return;
        const int slot = setup.KeyMap[static_cast<std::size_t>(keyCode)];
        if (slot == kNoKey) return;
        const auto index = eventIndex(setup, slot);
        if (!index) return;
        const KeyboardEvent& e = setup.KbdEvents[static_cast<std::size_t>(*index)];
        // A held note-on key's auto-repeat plays nothing more.
        if (e.msg_type == kNoteOnType && isHeld(e.chan, e.data1)) return;
        keyDown(*index, shift);
        if (e.msg_type == kNoteOnType) setHeld(e.chan, e.data1, e.data2, keyCode);
    } else if (m == Mode::Show && !IndexBoxFocus_) {
        showModeKey(keyCode);
    }
}

// X servers repeat a held key as key-up and key-down pairs that arrive together, and Qt does
// not always see them as a repeat. A key-up therefore takes effect a moment later (or at once
// when another key comes first); a key-down of the same key within that moment cancels it.
void KeyboardPanel::pcKeyUp(int keyCode, int shift) {
    ensureLoaded();
    for (WatchedUp& w : watchedUps_)
        if (w.keyCode == keyCode) w.passedOn = true;
    flushKeyUp();
    pendingUp_ = PendingUp{keyCode, shift};
    upTimer_.start();
}

void KeyboardPanel::flushKeyUp() {
    if (!pendingUp_) return;
    const PendingUp up = *pendingUp_;
    pendingUp_.reset();
    upTimer_.stop();
    keyUpNow(up.keyCode, up.shift);
}

void KeyboardPanel::keyUpNow(int keyCode, int shift) {
    if (shift == 0 && CtrlHeld_) {
        tastoMouseUp(LastKey_, shift);
        CtrlHeld_ = false;
    }
    if (!(shift & 4)) ui_.Check1->setChecked(false);
    // The note this key started ends, even when the mode, the set or the key's event changed
    // while it was down: looking the key up again would leave that note sounding and the key
    // blocked by its held flag.
    if (releaseOwnNote(keyCode)) return;
    const SetupRecord& setup = env_.state.setup;
    if (mode() != Mode::Play || keyCode < 0 || keyCode > 255) return;
    const int slot = setup.KeyMap[static_cast<std::size_t>(keyCode)];
    if (slot == kNoKey) return;
    const auto index = eventIndex(setup, slot);
    if (!index) return;
    const KeyboardEvent& e = setup.KbdEvents[static_cast<std::size_t>(*index)];
    if (e.msg_type == kNoteOnType) {
        releaseEvent(*index);
        clearHeld(e.chan, e.data1);
    }
}

bool KeyboardPanel::holdsNote(int keyCode) const {
    return std::any_of(HeldNotes_.begin(), HeldNotes_.end(), [&](const HeldNote& h) { return h.keyCode == keyCode; });
}

bool KeyboardPanel::releaseOwnNote(int keyCode) {
    const auto own =
        std::find_if(HeldNotes_.begin(), HeldNotes_.end(), [&](const HeldNote& h) { return h.keyCode == keyCode; });
    if (own == HeldNotes_.end()) return false;
    const HeldNote h = *own;
    HeldNotes_.erase(own);
    sendEvent(kNoteOffType + h.chan, h.data1, h.data2);
    return true;
}

// A key-up seen here comes before the panel that receives it passes it on (if it does): the
// check waits the same grace moment as a passed-on key-up, so that the X server's repeat
// (up and down together) is not taken for a release either.
void KeyboardPanel::watchKey(const QEvent& event) {
    const QEvent::Type type = event.type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return;
    const int code = virtualKeyCode(static_cast<const QKeyEvent&>(event));  // 0 for a marked repeat's key-up
    if (code == 0) return;
    const auto watched = [&](const WatchedUp& w) { return w.keyCode == code; };
    if (type == QEvent::KeyPress) {
        std::erase_if(watchedUps_, watched);
        return;
    }
    // One key-up is seen again on each widget it climbs through: it is watched once.
    const int shift = shiftState(static_cast<const QKeyEvent&>(event));
    if (!keyUpLetsGo(code, shift) || std::any_of(watchedUps_.begin(), watchedUps_.end(), watched)) return;
    watchedUps_.push_back(
        {code, shift, std::chrono::steady_clock::now() + std::chrono::milliseconds(kKeyUpGraceMs), false});
    if (!watchTimer_.isActive()) watchTimer_.start(kKeyUpGraceMs);
}

// Only what PC keys hold: a sustain ticked by a click stays for the user to lift.
bool KeyboardPanel::keyUpLetsGo(int keyCode, int shift) const {
    return holdsNote(keyCode) || (shift == 0 && CtrlHeld_) || (!(shift & 4) && sustainByAlt_);
}

void KeyboardPanel::checkWatchedUps() {
    const auto now = std::chrono::steady_clock::now();
    std::vector<WatchedUp> unanswered;
    std::erase_if(watchedUps_, [&](const WatchedUp& w) {
        if (w.due > now) return false;
        if (!w.passedOn) unanswered.push_back(w);
        return true;
    });
    // Key-ups passed on act first, in the order they came: the steps below then see what those
    // let go of (the Ctrl-played key is released once, not by both).
    if (!unanswered.empty()) flushKeyUp();
    for (const WatchedUp& w : unanswered) {
        // The steps of a key-up that came through, each only while it still holds something:
        // a key-up passed on meanwhile may have let go already.
        if (w.shift == 0 && CtrlHeld_) {
            tastoMouseUp(LastKey_, w.shift);
            CtrlHeld_ = false;
        }
        if (!(w.shift & 4) && sustainByAlt_) ui_.Check1->setChecked(false);
        releaseOwnNote(w.keyCode);
    }
    if (watchedUps_.empty()) return;
    const auto next =
        std::min_element(watchedUps_.begin(), watchedUps_.end(), [](const WatchedUp& a, const WatchedUp& b) {
            return a.due < b.due;
        })->due;
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - now).count();
    watchTimer_.start(static_cast<int>(std::max<long long>(wait, 1)));
}

void KeyboardPanel::showModeKey(int keyCode) {
    const SetupRecord& setup = env_.state.setup;
    const int slot = keyCode >= 0 && keyCode <= 255 ? setup.KeyMap[static_cast<std::size_t>(keyCode)] : kNoKey;
    if (slot == kNoKey) {
        ui_.Text4->setText(QString::fromLatin1(kNotAssigned));
        return;
    }
    if (const auto index = eventIndex(setup, slot)) {
        const KeyboardEvent& e = setup.KbdEvents[static_cast<std::size_t>(*index)];
        ui_.Text1->setText(qs(plainText(e.chan + 1)));
        ui_.Text2->setText(qs(plainText(e.data1)));
        ui_.Text3->setText(qs(plainText(e.data2)));
        setIndexBox(*index);
    }
    showKeyInShortcutBox(keyCode);
}

void KeyboardPanel::showKeyInShortcutBox(int keyCode) { ui_.Text4->setText(keyText(keyCode)); }

bool KeyboardPanel::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == ui_.Text7) {
        if (type == QEvent::FocusIn) IndexBoxFocus_ = true;
        if (type == QEvent::FocusOut) IndexBoxFocus_ = false;
    }
    if (watched == ui_.Command1) {
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) Command1_MouseDown();
        if (type == QEvent::MouseButtonRelease) Command1_MouseUp();
    }
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || forwardingKey_) return false;

    auto* key = static_cast<QKeyEvent*>(event);
    const int code = virtualKeyCode(*key);
    const int shift = shiftState(*key);
    if (code != 0) {
        if (type == QEvent::KeyPress)
            pcKeyDown(code, shift);
        else
            pcKeyUp(code, shift);
    }
    // The control still gets its key, once. The parents (which preview keys too) never see it
    // again, so a key a control ignores is not played twice on its way up.
    forwardingKey_ = true;
    static_cast<QObject*>(watched)->event(event);
    forwardingKey_ = false;
    if (type == QEvent::KeyRelease && watched == ui_.Text4 && code != 0) showKeyInShortcutBox(code);
    event->accept();
    return true;
}

// ---- key data strip ------------------------------------------------------------------------

void KeyboardPanel::showIndex(int index) {
    const SetupRecord& setup = env_.state.setup;
    const KeyboardEvent& e = setup.KbdEvents[static_cast<std::size_t>(index)];
    ui_.Text1->setText(qs(plainText(e.chan + 1)));
    ui_.Text2->setText(qs(plainText(e.data1)));
    ui_.Text3->setText(qs(plainText(e.data2)));
    const int slot = index - setup.KbdSetBase;
    if (slot >= 0 && slot < kNoKey) {
        for (int code = 0; code <= 255; ++code)
            if (setup.KeyMap[static_cast<std::size_t>(code)] == slot) {
                ui_.Text4->setText(keyText(code));
                return;
            }
    }
    ui_.Text4->setText(QString::fromLatin1(kNotAssigned));
}

void KeyboardPanel::setIndexBox(int index) { ui_.Text7->setText(qs(plainText(index))); }

void KeyboardPanel::Text1_Change() {
    const double v = boxValue(ui_.Text1);
    if (v < 1)
        ui_.Text1->setText(QStringLiteral(" 1"));
    else if (v > 16)
        ui_.Text1->setText(QStringLiteral("16"));
}

void KeyboardPanel::DataBox_Change(QLineEdit* box) {
    const double v = boxValue(box);
    if (v < 0)
        box->setText(QStringLiteral("0"));
    else if (v > 127)
        box->setText(QStringLiteral("127"));
}

// The index box holds 0..1001, the whole table; a value outside is pulled in and shown there.
void KeyboardPanel::Text7_Change() {
    const long long i = boxWhole(ui_.Text7);
    const int index = clampInt(i, 0, kLastIndex);
    CurIndex_ = index;
    if (index != i) {
        ui_.Text7->setText(index == 0 ? QStringLiteral(" 0") : qs(plainText(index)));
        return;  // the change above showed the index
    }
    showIndex(index);
}

// The offset is stored in 16 bits: a typed value beyond is held at the limit, which the box shows.
void KeyboardPanel::Text8_Change() {
    const long long typed = boxWhole(ui_.Text8);
    const int v = clampInt(typed, INT16_MIN, INT16_MAX);
    env_.state.setup.KbdSetBase = static_cast<std::int16_t>(v);
    if (v != typed) setBoxText(ui_.Text8, qs(plainText(v)));
}

void KeyboardPanel::OffsetBox_Change(QLineEdit* box, QScrollBar* bar) {
    const long long typed = boxWhole(box);
    const int v = clampInt(typed, -kOffsetLimit, kOffsetLimit);
    bar->setValue(-v);
    // A value beyond the limit shows the limit, also when the bar was there already.
    if (v != typed) setBoxText(box, qs(plainText(v)));
}

void KeyboardPanel::Check1_Click(bool ticked) {
    if (!ticked) sustainByAlt_ = false;
    for (int ch = 0; ch < 16; ++ch)
        env_.port.sendShortMessage(kControlChange + ch, kSustainPedal, ticked ? kSustainOn : 0);
}

void KeyboardPanel::Command2_Click() {
    SetupRecord& setup = env_.state.setup;
    const int index = clampInt(boxWhole(ui_.Text7), 0, kLastIndex);
    KeyboardEvent& e = setup.KbdEvents[static_cast<std::size_t>(index)];
    e.msg_type = static_cast<std::uint8_t>(selectedType());
    e.chan = static_cast<std::uint8_t>(clampInt(boxWhole(ui_.Text1), 1, 16) - 1);
    e.data1 = static_cast<std::uint8_t>(clampInt(boxWhole(ui_.Text2), 0, 127));
    e.data2 = static_cast<std::uint8_t>(clampInt(boxWhole(ui_.Text3), 0, 127));

    // The key map holds slots 0..254 only: an index outside the set's reach gets no key.
    const int slot = index - setup.KbdSetBase;
    if (slot < 0 || slot >= kNoKey) return;
    // Key codes are 0..255; the map's last entry has no key and keeps what the setup holds.
    for (int code = 0; code <= 255; ++code)
        if (setup.KeyMap[static_cast<std::size_t>(code)] == slot) setup.KeyMap[static_cast<std::size_t>(code)] = kNoKey;
    const int code = leadingKeyCode(ui_.Text4->text());
    if (code >= 0 && code <= 255) setup.KeyMap[static_cast<std::size_t>(code)] = static_cast<std::uint8_t>(slot);
}

void KeyboardPanel::Command3_Click(int which) {
    CurIndex_ = which == 0 ? std::max(CurIndex_ - 1, 0) : std::min(CurIndex_ + 1, kLastSetIndex);
    Command2_Click();
    setIndexBox(CurIndex_);
}

// No offsets here: the test button sends exactly what the boxes say.
void KeyboardPanel::Command1_MouseDown() { testMessage(selectedType()); }

void KeyboardPanel::Command1_MouseUp() {
    if (selectedType() == kNoteOnType) testMessage(kNoteOffType);
}

void KeyboardPanel::testMessage(int type) {
    const auto whole = [](const QLineEdit* box) { return clampInt(boxWhole(box), -1000, 1000); };
    env_.port.sendShortMessage(whole(ui_.Text1) - 1 + type, whole(ui_.Text2), whole(ui_.Text3));
}

void KeyboardPanel::Option3_Click(int k) {
    ensureLoaded();
    SetupRecord& setup = env_.state.setup;
    setup.KbdSetBase = static_cast<std::int16_t>(kSetSize * k);
    ui_.Text8->setText(qs(signedText(setup.KbdSetBase)));
    for (int i = 0; i < 16; ++i)
        ui_.Label9[static_cast<std::size_t>(i)]->setText(qs(plainText(12 * i + setup.KbdSetBase)));
}

}  // namespace zelk
