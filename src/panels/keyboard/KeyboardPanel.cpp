// SPDX-License-Identifier: GPL-3.0-or-later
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
#include "model/KeyboardDefaults.h"
#include "panels/keyboard/IncomingNotes.h"
#include "panels/keyboard/KeyButton.h"
#include "panels/keyboard/KeyCodes.h"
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

QString fromStd(const std::string& text) { return QString::fromStdString(text); }
std::string toStd(const QString& text) { return text.toStdString(); }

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

long long wholeNumberIn(const QLineEdit* box) { return roundHalfEven(readNumber(toStd(box->text()))); }
double numberIn(const QLineEdit* box) { return readNumber(toStd(box->text())); }

int clampInt(long long value, int lo, int hi) { return static_cast<int>(std::clamp<long long>(value, lo, hi)); }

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
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);

    // A key held while another application takes the keyboard never gets its key-up here.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive) releasePcKeys();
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
            QRect place;
            if (black) {
                x = kRowLeft[row] + (whites - 1) * kWhiteStep + kBlackShift;
                place = twipRect(x, kBlackTop[row], kBlackWidth, kBlackHeight);
            } else {
                place = twipRect(x, kWhiteTop[row], kWhiteWidth, kWhiteHeight);
            }
            auto* key = new KeyButton(k, black, *this, this);
            key->setObjectName(QStringLiteral("key%1").arg(k));
            key->setGeometry(place);
            keys_[static_cast<std::size_t>(k)] = key;
        }
    }
    for (int i = 0; i < 16; ++i) {
        const int row = i / 4, octave = i % 4;
        const int x = kRowLeft[row] + octave * 7 * kWhiteStep + kWhiteWidth / 2 - kOctaveLabelWidth / 2;
        auto* label = new QLabel(QStringLiteral("0"), this);
        label->setObjectName(QStringLiteral("octaveLabel%1").arg(i));
        label->setAlignment(Qt::AlignCenter);
        label->setGeometry(twipRect(x, kWhiteTop[row] + kWhiteHeight, kOctaveLabelWidth, kOctaveLabelHeight));
        octaveLabels_[static_cast<std::size_t>(i)] = label;
    }

    data1OffsetBar_ = new QScrollBar(Qt::Vertical, this);
    data2OffsetBar_ = new QScrollBar(Qt::Vertical, this);
    data1OffsetBar_->setObjectName(QStringLiteral("data1OffsetBar"));
    data2OffsetBar_->setObjectName(QStringLiteral("data2OffsetBar"));
    // A bar's own value runs downwards (-64 at the top) so that its arrows, page clicks, wheel
    // and keys keep their usual sense; the offset is its mirror, 64 at the top.
    for (QScrollBar* bar : {data1OffsetBar_, data2OffsetBar_}) {
        bar->setRange(-kOffsetLimit, kOffsetLimit);
        bar->setPageStep(16);
        bar->setSingleStep(1);
        bar->setValue(0);
    }
    data1OffsetBar_->setGeometry(twipRect(8700, 1680, 315, 5475));
    data2OffsetBar_->setGeometry(twipRect(9270, 1680, 315, 5475));
    data1OffsetBox_ = new QLineEdit(QStringLiteral(" 0"), this);
    data2OffsetBox_ = new QLineEdit(QStringLiteral(" 0"), this);
    data1OffsetBox_->setGeometry(twipRect(8550, 7170, 555, 285));
    data2OffsetBox_->setGeometry(twipRect(9150, 7170, 555, 285));
    data1OffsetBox_->setObjectName(QStringLiteral("data1OffsetBox"));
    data2OffsetBox_->setObjectName(QStringLiteral("data2OffsetBox"));
    auto* data1OffsetCaption = new QLabel(QStringLiteral("data1 offset"), this);
    auto* data2OffsetCaption = new QLabel(QStringLiteral("data2 offset"), this);
    data1OffsetCaption->setGeometry(twipRect(8370, 7470, 735, 405));
    data2OffsetCaption->setGeometry(twipRect(9030, 7470, 735, 405));
    for (QLabel* caption : {data1OffsetCaption, data2OffsetCaption}) {
        caption->setWordWrap(true);
        caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }
}

void KeyboardPanel::buildStrip() {
    editStrip_ = new QWidget(this);
    editStrip_->setObjectName(QStringLiteral("editStrip"));
    editStrip_->setGeometry(0, 0, width(), twipsToPx(1605));

    keyDataFrame_ = new QGroupBox(QStringLiteral("key data"), editStrip_);
    keyDataFrame_->setObjectName(QStringLiteral("keyDataFrame"));
    keyDataFrame_->setGeometry(twipRect(30, -30, 7455, 1605));
    static const char* const kTypeNames[kTypeCount] = {
        "note off", "note on", "poly aftertouch", "control change", "program change", "aftertouch", "pitch bend"};
    for (int type = 0; type < kTypeCount; ++type) {
        auto* button = new QRadioButton(QString::fromLatin1(kTypeNames[type]), keyDataFrame_);
        button->setObjectName(QStringLiteral("typeButton%1").arg(type));
        button->setGeometry(twipRect(90, 210 + 180 * type, 1560, 195));
        typeButtons_[static_cast<std::size_t>(type)] = button;
    }
    typeButtons_[1]->setChecked(true);

    struct BoxSpec {
        QLineEdit** box;
        const char* objectName;
        const char* caption;
        int y;
    };
    const BoxSpec boxes[] = {{&channelBox_, "channelBox", "channel", 180},
                             {&data1Box_, "data1Box", "data1", 450},
                             {&data2Box_, "data2Box", "data2", 720},
                             {&shortcutBox_, "shortcutBox", "key shortcut", 990},
                             {&indexBox_, "indexBox", "index", 1260}};
    for (const BoxSpec& spec : boxes) {
        *spec.box = new QLineEdit(keyDataFrame_);
        (*spec.box)->setObjectName(QString::fromLatin1(spec.objectName));
        (*spec.box)->setGeometry(twipRect(2970, spec.y, 1635, 255));
        auto* caption = new QLabel(QString::fromLatin1(spec.caption), keyDataFrame_);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The index caption sits left of the "<" ">" buttons.
        if (spec.box == &indexBox_)
            caption->setGeometry(twipRect(1650, spec.y, 600, 255));
        else
            caption->setGeometry(twipRect(1800, spec.y, 1110, 255));
    }
    previousButton_ = new QPushButton(QStringLiteral("<"), keyDataFrame_);
    nextButton_ = new QPushButton(QStringLiteral(">"), keyDataFrame_);
    previousButton_->setObjectName(QStringLiteral("previousButton"));
    nextButton_->setObjectName(QStringLiteral("nextButton"));
    previousButton_->setGeometry(twipRect(2280, 1230, 345, 315));
    nextButton_->setGeometry(twipRect(2640, 1230, 345, 315));

    modeFrame_ = new QGroupBox(QStringLiteral("keyboard modes"), keyDataFrame_);
    modeFrame_->setObjectName(QStringLiteral("modeFrame"));
    modeFrame_->setGeometry(twipRect(4680, 150, 1455, 885));
    static const char* const kModeNames[3] = {"play mode", "edit mode", "show mode"};
    for (int mode = 0; mode < 3; ++mode) {
        auto* button = new QRadioButton(QString::fromLatin1(kModeNames[mode]), modeFrame_);
        button->setObjectName(QStringLiteral("modeButton%1").arg(mode));
        button->setGeometry(twipRect(120, 210 + 210 * mode, 1290, 210));
        modeButtons_[static_cast<std::size_t>(mode)] = button;
    }
    modeButtons_[0]->setChecked(true);

    applyButton_ = new QPushButton(QStringLiteral("apply values to current index"), keyDataFrame_);
    applyButton_->setObjectName(QStringLiteral("applyButton"));
    applyButton_->setGeometry(twipRect(4680, 1050, 1425, 495));
    testButton_ = new QPushButton(QStringLiteral("test midi message"), keyDataFrame_);
    testButton_->setObjectName(QStringLiteral("testButton"));
    testButton_->setGeometry(twipRect(6210, 210, 1125, 735));
    wrapCaption(applyButton_);
    wrapCaption(testButton_);
    sustainBox_ = new QCheckBox(QStringLiteral("sustain"), keyDataFrame_);
    sustainBox_->setObjectName(QStringLiteral("sustainBox"));
    sustainBox_->setGeometry(twipRect(6330, 1110, 915, 255));

    setFrame_ = new QGroupBox(QStringLiteral("values set"), editStrip_);
    setFrame_->setObjectName(QStringLiteral("setFrame"));
    setFrame_->setGeometry(twipRect(7710, 0, 1725, 1575));
    static const char* const kSetNames[kSetCount] = {"0 to 191", "192 to 383", "384 to 575", "576 to 767",
                                                     "768 to 959"};
    for (int set = 0; set < kSetCount; ++set) {
        auto* button = new QRadioButton(QString::fromLatin1(kSetNames[set]), setFrame_);
        button->setObjectName(QStringLiteral("setButton%1").arg(set));
        button->setGeometry(twipRect(150, 210 + 180 * set, 1500, 195));
        setButtons_[static_cast<std::size_t>(set)] = button;
    }
    setButtons_[0]->setChecked(true);
    auto* indexOffsetCaption = new QLabel(QStringLiteral("index offset"), setFrame_);
    indexOffsetCaption->setGeometry(twipRect(60, 1170, 540, 315));
    indexOffsetCaption->setWordWrap(true);
    indexOffsetBox_ = new QLineEdit(QStringLiteral(" 0"), setFrame_);
    indexOffsetBox_->setObjectName(QStringLiteral("indexOffsetBox"));
    indexOffsetBox_->setGeometry(twipRect(600, 1170, 1005, 315));
}

void KeyboardPanel::connectHandlers() {
    connect(channelBox_, &QLineEdit::textChanged, this, [this] { limitChannel(); });
    connect(data1Box_, &QLineEdit::textChanged, this, [this] { limitDataByte(data1Box_); });
    connect(data2Box_, &QLineEdit::textChanged, this, [this] { limitDataByte(data2Box_); });
    connect(indexBox_, &QLineEdit::textChanged, this, [this] { showTypedIndex(); });
    connect(indexOffsetBox_, &QLineEdit::textChanged, this, [this] { storeIndexOffset(); });
    connect(data1OffsetBox_, &QLineEdit::textChanged, this,
            [this] { moveOffsetBar(data1OffsetBox_, data1OffsetBar_); });
    connect(data2OffsetBox_, &QLineEdit::textChanged, this,
            [this] { moveOffsetBar(data2OffsetBox_, data2OffsetBar_); });
    connect(data1OffsetBar_, &QScrollBar::valueChanged, this, [this](int barValue) {
        data1OffsetBox_->setText(fromStd(plainText(-barValue)));
        data1Offset_ = -barValue;
    });
    connect(data2OffsetBar_, &QScrollBar::valueChanged, this, [this](int barValue) {
        data2OffsetBox_->setText(fromStd(plainText(-barValue)));
        data2Offset_ = -barValue;
    });
    connect(sustainBox_, &QCheckBox::toggled, this, [this](bool on) { setSustain(on); });
    connect(applyButton_, &QPushButton::clicked, this, [this] { applyEventToIndex(); });
    connect(previousButton_, &QPushButton::clicked, this, [this] { applyAndStep(-1); });
    connect(nextButton_, &QPushButton::clicked, this, [this] { applyAndStep(+1); });
    for (int set = 0; set < kSetCount; ++set)
        connect(setButtons_[static_cast<std::size_t>(set)], &QRadioButton::toggled, this, [this, set](bool on) {
            if (on) chooseSet(set);
        });
}

// Filled when first shown, first updated or first reached by a key: by then a loaded setup is in.
void KeyboardPanel::fillControls() {
    loaded_ = true;
    std::copy(std::begin(kDefaultTypes), std::end(kDefaultTypes), messageTypes_.begin());
    for (int i = 0; i < 16; ++i) octaveLabels_[static_cast<std::size_t>(i)]->setText(fromStd(plainText(12 * i)));
    channelBox_->setText(QStringLiteral("1"));
    data1Box_->setText(QStringLiteral("60"));
    data2Box_->setText(QStringLiteral("64"));
    indexBox_->setText(QStringLiteral("0"));
    indexOffsetBox_->setText(fromStd(signedText(env_.state.setup.KbdSetBase)));
    data1OffsetBar_->setValue(0);
    data2OffsetBar_->setValue(0);
    data1Offset_ = data2Offset_ = 0;
}

void KeyboardPanel::loadFromRecord() {
    ensureLoaded();
    setBoxText(indexOffsetBox_, fromStd(signedText(env_.state.setup.KbdSetBase)));
}

void KeyboardPanel::showEvent(QShowEvent* event) {
    ensureLoaded();
    QWidget::showEvent(event);
}

void KeyboardPanel::resizeEvent(QResizeEvent* event) {
    editStrip_->setGeometry(0, 0, width(), twipsToPx(1605));
    QWidget::resizeEvent(event);
}

KeyboardPanel::Mode KeyboardPanel::mode() const {
    if (modeButtons_[1]->isChecked()) return Mode::Edit;
    if (modeButtons_[2]->isChecked()) return Mode::Show;
    return Mode::Play;
}

int KeyboardPanel::selectedType() const {
    for (int type = 0; type < kTypeCount; ++type)
        if (typeButtons_[static_cast<std::size_t>(type)]->isChecked())
            return messageTypes_[static_cast<std::size_t>(type)];
    return messageTypes_[1];
}

// ---- sending -------------------------------------------------------------------------------

void KeyboardPanel::sendEvent(int status, int data1, int data2) {
    env_.port.sendShortMessage(status, std::clamp(data1 + data1Offset_, 0, 127),
                               std::clamp(data2 + data2Offset_, 0, 127));
}

void KeyboardPanel::keyDown(int index, int /*shift*/) {
    if (index < 0 || index > kLastIndex) return;
    const KeyboardEvent& event = env_.state.setup.KbdEvents[static_cast<std::size_t>(index)];
    sendEvent(event.msg_type + event.chan, event.data1, event.data2);
}

// A note-on is released by a note-off with the event's velocity (plus the offset as it is now).
void KeyboardPanel::releaseEvent(int index) {
    if (index < 0 || index > kLastIndex) return;
    const KeyboardEvent& event = env_.state.setup.KbdEvents[static_cast<std::size_t>(index)];
    if (event.msg_type == kNoteOnType) sendEvent(kNoteOffType + event.chan, event.data1, event.data2);
}

bool KeyboardPanel::isHeld(int chan, int data1) const {
    return std::any_of(heldNotes_.begin(), heldNotes_.end(),
                       [&](const HeldNote& note) { return note.chan == chan && note.data1 == data1; });
}

void KeyboardPanel::setHeld(int chan, int data1, int data2, int keyCode) {
    if (!isHeld(chan, data1)) heldNotes_.push_back({chan, data1, data2, keyCode});
}

void KeyboardPanel::clearHeld(int chan, int data1) {
    std::erase_if(heldNotes_, [&](const HeldNote& note) { return note.chan == chan && note.data1 == data1; });
}

void KeyboardPanel::releasePcKeys() {
    flushKeyUp();
    const std::vector<HeldNote> held = std::move(heldNotes_);
    heldNotes_.clear();
    for (const HeldNote& note : held) sendEvent(kNoteOffType + note.chan, note.data1, note.data2);
    if (ctrlHeld_) {
        ctrlHeld_ = false;
        keyReleased(lastPointerKey_, 0);
    }
    if (sustainByAlt_) sustainBox_->setChecked(false);
}

// ---- on-screen keys ------------------------------------------------------------------------

void KeyboardPanel::keyPressed(int k, int /*shift*/) {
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

void KeyboardPanel::keyReleased(int k, int /*shift*/) {
    flushKeyUp();
    ensureLoaded();
    if (mode() == Mode::Play) releaseEvent(k + env_.state.setup.KbdSetBase);
}

void KeyboardPanel::pointerMovedOnKey(int k, int shift) {
    flushKeyUp();
    if ((k != lastPointerKey_ || shift != lastPointerShift_) && (shift & 2)) {
        keys_[static_cast<std::size_t>(k)]->setFocus();
        const int previousKey = lastPointerKey_;
        keyPressed(k, shift);
        keyReleased(previousKey, shift);
    } else if (shift != lastPointerShift_ && shift == 0) {
        keyReleased(k, shift);
    }
    lastPointerShift_ = shift;
    lastPointerKey_ = k;
}

// ---- PC keys -------------------------------------------------------------------------------

void KeyboardPanel::pcKeyDown(int keyCode, int shift) {
    ensureLoaded();
    std::erase_if(watchedUps_, [&](const WatchedUp& up) { return up.keyCode == keyCode; });
    if (pendingUp_ && pendingUp_->keyCode == keyCode) {
        // Up and down again in one go: the key never went up, the keyboard repeated it.
        pendingUp_.reset();
        upTimer_.stop();
    } else {
        flushKeyUp();
    }
    if (!ctrlHeld_ && (shift & 2)) {
        keyPressed(lastPointerKey_, shift);
        ctrlHeld_ = true;
    }
    const SetupRecord& setup = env_.state.setup;
    const Mode current = mode();
    if (current == Mode::Play) {
        if (shift & 4) {
            if (!sustainBox_->isChecked()) {
                sustainBox_->setChecked(true);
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
        const KeyboardEvent& event = setup.KbdEvents[static_cast<std::size_t>(*index)];
        // A held note-on key's auto-repeat plays nothing more.
        if (event.msg_type == kNoteOnType && isHeld(event.chan, event.data1)) return;
        keyDown(*index, shift);
        if (event.msg_type == kNoteOnType) setHeld(event.chan, event.data1, event.data2, keyCode);
    } else if (current == Mode::Show && !indexBoxHasFocus_) {
        showModeKey(keyCode);
    }
}

// X servers repeat a held key as key-up and key-down pairs that arrive together, and Qt does
// not always see them as a repeat. A key-up therefore takes effect a moment later (or at once
// when another key comes first); a key-down of the same key within that moment cancels it.
void KeyboardPanel::pcKeyUp(int keyCode, int shift) {
    ensureLoaded();
    for (WatchedUp& up : watchedUps_)
        if (up.keyCode == keyCode) up.passedOn = true;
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
    if (shift == 0 && ctrlHeld_) {
        keyReleased(lastPointerKey_, shift);
        ctrlHeld_ = false;
    }
    if (!(shift & 4)) sustainBox_->setChecked(false);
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
    const KeyboardEvent& event = setup.KbdEvents[static_cast<std::size_t>(*index)];
    if (event.msg_type == kNoteOnType) {
        releaseEvent(*index);
        clearHeld(event.chan, event.data1);
    }
}

bool KeyboardPanel::holdsNote(int keyCode) const {
    return std::any_of(heldNotes_.begin(), heldNotes_.end(),
                       [&](const HeldNote& note) { return note.keyCode == keyCode; });
}

bool KeyboardPanel::releaseOwnNote(int keyCode) {
    const auto own = std::find_if(heldNotes_.begin(), heldNotes_.end(),
                                  [&](const HeldNote& note) { return note.keyCode == keyCode; });
    if (own == heldNotes_.end()) return false;
    const HeldNote note = *own;
    heldNotes_.erase(own);
    sendEvent(kNoteOffType + note.chan, note.data1, note.data2);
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
    const auto watched = [&](const WatchedUp& up) { return up.keyCode == code; };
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
    return holdsNote(keyCode) || (shift == 0 && ctrlHeld_) || (!(shift & 4) && sustainByAlt_);
}

void KeyboardPanel::checkWatchedUps() {
    const auto now = std::chrono::steady_clock::now();
    std::vector<WatchedUp> unanswered;
    std::erase_if(watchedUps_, [&](const WatchedUp& up) {
        if (up.due > now) return false;
        if (!up.passedOn) unanswered.push_back(up);
        return true;
    });
    // Key-ups passed on act first, in the order they came: the steps below then see what those
    // let go of (the Ctrl-played key is released once, not by both).
    if (!unanswered.empty()) flushKeyUp();
    for (const WatchedUp& up : unanswered) {
        // The steps of a key-up that came through, each only while it still holds something:
        // a key-up passed on meanwhile may have let go already.
        if (up.shift == 0 && ctrlHeld_) {
            keyReleased(lastPointerKey_, up.shift);
            ctrlHeld_ = false;
        }
        if (!(up.shift & 4) && sustainByAlt_) sustainBox_->setChecked(false);
        releaseOwnNote(up.keyCode);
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
        shortcutBox_->setText(QString::fromLatin1(kNotAssigned));
        return;
    }
    if (const auto index = eventIndex(setup, slot)) {
        const KeyboardEvent& event = setup.KbdEvents[static_cast<std::size_t>(*index)];
        channelBox_->setText(fromStd(plainText(event.chan + 1)));
        data1Box_->setText(fromStd(plainText(event.data1)));
        data2Box_->setText(fromStd(plainText(event.data2)));
        setIndexBox(*index);
    }
    showKeyInShortcutBox(keyCode);
}

void KeyboardPanel::showKeyInShortcutBox(int keyCode) { shortcutBox_->setText(keyText(keyCode)); }

bool KeyboardPanel::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == indexBox_) {
        if (type == QEvent::FocusIn) indexBoxHasFocus_ = true;
        if (type == QEvent::FocusOut) indexBoxHasFocus_ = false;
    }
    if (watched == testButton_) {
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) testPressed();
        if (type == QEvent::MouseButtonRelease) testReleased();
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
    if (type == QEvent::KeyRelease && watched == shortcutBox_ && code != 0) showKeyInShortcutBox(code);
    event->accept();
    return true;
}

// ---- key data strip ------------------------------------------------------------------------

void KeyboardPanel::showIndex(int index) {
    const SetupRecord& setup = env_.state.setup;
    const KeyboardEvent& event = setup.KbdEvents[static_cast<std::size_t>(index)];
    channelBox_->setText(fromStd(plainText(event.chan + 1)));
    data1Box_->setText(fromStd(plainText(event.data1)));
    data2Box_->setText(fromStd(plainText(event.data2)));
    const int slot = index - setup.KbdSetBase;
    if (slot >= 0 && slot < kNoKey) {
        for (int code = 0; code <= 255; ++code)
            if (setup.KeyMap[static_cast<std::size_t>(code)] == slot) {
                shortcutBox_->setText(keyText(code));
                return;
            }
    }
    shortcutBox_->setText(QString::fromLatin1(kNotAssigned));
}

void KeyboardPanel::setIndexBox(int index) { indexBox_->setText(fromStd(plainText(index))); }

void KeyboardPanel::limitChannel() {
    const double channel = numberIn(channelBox_);
    if (channel < 1)
        channelBox_->setText(QStringLiteral(" 1"));
    else if (channel > 16)
        channelBox_->setText(QStringLiteral("16"));
}

void KeyboardPanel::limitDataByte(QLineEdit* box) {
    const double byte = numberIn(box);
    if (byte < 0)
        box->setText(QStringLiteral("0"));
    else if (byte > 127)
        box->setText(QStringLiteral("127"));
}

// The index box holds 0..1001, the whole table; a value outside is pulled in and shown there.
void KeyboardPanel::showTypedIndex() {
    const long long typed = wholeNumberIn(indexBox_);
    const int index = clampInt(typed, 0, kLastIndex);
    currentIndex_ = index;
    if (index != typed) {
        indexBox_->setText(index == 0 ? QStringLiteral(" 0") : fromStd(plainText(index)));
        return;  // the change above showed the index
    }
    showIndex(index);
}

// The offset is stored in 16 bits: a typed value beyond is held at the limit, which the box shows.
void KeyboardPanel::storeIndexOffset() {
    const long long typed = wholeNumberIn(indexOffsetBox_);
    const int offset = clampInt(typed, INT16_MIN, INT16_MAX);
    env_.state.setup.KbdSetBase = static_cast<std::int16_t>(offset);
    if (offset != typed) setBoxText(indexOffsetBox_, fromStd(plainText(offset)));
}

void KeyboardPanel::moveOffsetBar(QLineEdit* box, QScrollBar* bar) {
    const long long typed = wholeNumberIn(box);
    const int offset = clampInt(typed, -kOffsetLimit, kOffsetLimit);
    bar->setValue(-offset);
    // A value beyond the limit shows the limit, also when the bar was there already.
    if (offset != typed) setBoxText(box, fromStd(plainText(offset)));
}

void KeyboardPanel::setSustain(bool down) {
    if (!down) sustainByAlt_ = false;
    for (int channel = 0; channel < 16; ++channel)
        env_.port.sendShortMessage(kControlChange + channel, kSustainPedal, down ? kSustainOn : 0);
}

void KeyboardPanel::applyEventToIndex() {
    SetupRecord& setup = env_.state.setup;
    const int index = clampInt(wholeNumberIn(indexBox_), 0, kLastIndex);
    KeyboardEvent& event = setup.KbdEvents[static_cast<std::size_t>(index)];
    event.msg_type = static_cast<std::uint8_t>(selectedType());
    event.chan = static_cast<std::uint8_t>(clampInt(wholeNumberIn(channelBox_), 1, 16) - 1);
    event.data1 = static_cast<std::uint8_t>(clampInt(wholeNumberIn(data1Box_), 0, 127));
    event.data2 = static_cast<std::uint8_t>(clampInt(wholeNumberIn(data2Box_), 0, 127));

    // The key map holds slots 0..254 only: an index outside the set's reach gets no key.
    const int slot = index - setup.KbdSetBase;
    if (slot < 0 || slot >= kNoKey) return;
    // Key codes are 0..255; the map's last entry has no key and keeps what the setup holds.
    for (int code = 0; code <= 255; ++code)
        if (setup.KeyMap[static_cast<std::size_t>(code)] == slot) setup.KeyMap[static_cast<std::size_t>(code)] = kNoKey;
    const int code = leadingKeyCode(shortcutBox_->text());
    if (code >= 0 && code <= 255) setup.KeyMap[static_cast<std::size_t>(code)] = static_cast<std::uint8_t>(slot);
}

// The step buttons apply the boxes to the index in the index box, then move it by one within the sets.
void KeyboardPanel::applyAndStep(int step) {
    currentIndex_ = step < 0 ? std::max(currentIndex_ - 1, 0) : std::min(currentIndex_ + 1, kLastSetIndex);
    applyEventToIndex();
    setIndexBox(currentIndex_);
}

// No offsets here: the test button sends exactly what the boxes say.
void KeyboardPanel::testPressed() { sendTestMessage(selectedType()); }

void KeyboardPanel::testReleased() {
    if (selectedType() == kNoteOnType) sendTestMessage(kNoteOffType);
}

void KeyboardPanel::sendTestMessage(int type) {
    const auto whole = [](const QLineEdit* box) { return clampInt(wholeNumberIn(box), -1000, 1000); };
    env_.port.sendShortMessage(whole(channelBox_) - 1 + type, whole(data1Box_), whole(data2Box_));
}

void KeyboardPanel::chooseSet(int set) {
    ensureLoaded();
    SetupRecord& setup = env_.state.setup;
    setup.KbdSetBase = static_cast<std::int16_t>(kSetSize * set);
    indexOffsetBox_->setText(fromStd(signedText(setup.KbdSetBase)));
    for (int i = 0; i < 16; ++i)
        octaveLabels_[static_cast<std::size_t>(i)]->setText(fromStd(plainText(12 * i + setup.KbdSetBase)));
}

// ---- incoming notes ----------------------------------------------------------------------

void KeyboardPanel::receiveNote(int channel, int note, bool on) {
    if (!incomingNotes_) incomingNotes_ = std::make_unique<IncomingNotes>(*this, env_.state);
    incomingNotes_->noteChanged(channel, note, on);
}

bool KeyboardPanel::isLitByInput(int k) const { return incomingNotes_ && incomingNotes_->isLit(k); }

}  // namespace zelk
