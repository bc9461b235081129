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
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <algorithm>

#include "midi/MidiPort.h"
#include "model/AppState.h"
#include "model/KeyboardDefaults.h"
#include "panels/keyboard/IncomingNotes.h"
#include "panels/keyboard/KeyBed.h"
#include "panels/keyboard/KeyCodes.h"
#include "panels/keyboard/KeyRepeat.h"
#include "panels/sliders/NumberText.h"
#include "ui/ThumbStyle.h"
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

const char* const kNotAssigned = QT_TRANSLATE_NOOP("KeyboardPanel", "not assigned");

// The message types in the order of the type buttons.
const char* const kTypeNames[KeyboardPanel::kTypeCount] = {
    QT_TRANSLATE_NOOP("KeyboardPanel", "note off"),        QT_TRANSLATE_NOOP("KeyboardPanel", "note on"),
    QT_TRANSLATE_NOOP("KeyboardPanel", "poly aftertouch"), QT_TRANSLATE_NOOP("KeyboardPanel", "control change"),
    QT_TRANSLATE_NOOP("KeyboardPanel", "program change"),  QT_TRANSLATE_NOOP("KeyboardPanel", "aftertouch"),
    QT_TRANSLATE_NOOP("KeyboardPanel", "pitch bend")};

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

// A push button that draws everything but its caption: a label on it shows the caption over
// several lines, where the button's own one-line drawing of it would overflow. Its keyboard
// focus shows as a focus frame over the face, inside the highlighted edge.
class WrappedCaptionButton : public QPushButton {
public:
    WrappedCaptionButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
        auto* label = new QLabel(caption, this);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignCenter);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label_ = label;
        setAccessibleName(caption);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        label_->setGeometry(rect().adjusted(4, 2, -4, -2));
        QPushButton::resizeEvent(event);
    }
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        painter.drawControl(QStyle::CE_PushButtonBevel, option);
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.QStyleOption::operator=(option);
            focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
            painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
        }
    }

private:
    QLabel* label_;
};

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

KeyboardPanel::KeyboardPanel(PanelEnv& env, QWidget* parent) : PanelWidget(env, parent) {
    setWindowTitle(QCoreApplication::translate("KeyboardPanel", "Keyboard"));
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
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);

    // A key held while another application takes the keyboard never gets its key-up here.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive) releasePcKeys();
    });
    // On X11 a held key then repeats as key-downs alone, and every key-up is a release.
    askForRepeatsWithoutKeyUps();
    // Inside the program a key-up can land where no panel passes it on.
    keyUpWatch_ = std::make_unique<KeyUpWatch>(*this);
    qApp->installEventFilter(keyUpWatch_.get());
}

KeyboardPanel::~KeyboardPanel() = default;

int KeyboardPanel::panelIndex() const { return kKeyboardPanel; }

void KeyboardPanel::buildKeys() {
    // White keys first, so that the black keys lie on top and take the mouse where they overlap;
    // the focus goes through the keys in the same order.
    std::array<QRect, kKeyCount> places;
    std::vector<int> order;
    order.reserve(kKeyCount);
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
            places[static_cast<std::size_t>(k)] = place;
            order.push_back(k);
        }
    }
    // One widget over all the keys; the gaps between them show the window through it.
    QRect all;
    for (const QRect& place : places) all |= place;
    keyBed_ = new KeyBed(this);
    keyBed_->setObjectName(QStringLiteral("keyBed"));
    keyBed_->setAccessibleName(QCoreApplication::translate("KeyboardPanel", "keys"));
    keyBed_->setGeometry(all);
    for (const int k : order) {
        const auto i = static_cast<std::size_t>(k);
        keyBed_->addKey(k, places[i].translated(-all.topLeft()), kIsBlack[k % 12]);
    }
    keyBed_->onPressed = [this](int k, int shift) { keyPressed(k, shift); };
    keyBed_->onReleased = [this](int k, int shift) { keyReleased(k, shift); };
    keyBed_->onPointerMoved = [this](int k, int shift) { pointerMovedOnKey(k, shift); };
    keyBed_->accessibleName = [this](int k) { return keyName(k); };
    keyBed_->accessibleDescription = [this](int k) { return keyDescription(k); };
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
        bar->setStyle(thumbStyle());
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
    auto* data1OffsetCaption = new QLabel(QCoreApplication::translate("KeyboardPanel", "data1 offset"), this);
    auto* data2OffsetCaption = new QLabel(QCoreApplication::translate("KeyboardPanel", "data2 offset"), this);
    data1OffsetCaption->setGeometry(twipRect(8370, 7470, 735, 405));
    data2OffsetCaption->setGeometry(twipRect(9030, 7470, 735, 405));
    for (QLabel* caption : {data1OffsetCaption, data2OffsetCaption}) {
        caption->setWordWrap(true);
        caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }
    // What each offset control does, shown when the pointer rests on it.
    for (QWidget* w : {static_cast<QWidget*>(data1OffsetBar_), static_cast<QWidget*>(data1OffsetBox_)})
        w->setToolTip(QCoreApplication::translate(
            "KeyboardPanel",
            "Added to the first data byte (note or controller) of every event the keys send, -64 to 64"));
    for (QWidget* w : {static_cast<QWidget*>(data2OffsetBar_), static_cast<QWidget*>(data2OffsetBox_)})
        w->setToolTip(QCoreApplication::translate(
            "KeyboardPanel",
            "Added to the second data byte (velocity or value) of every event the keys send, -64 to 64"));
}

void KeyboardPanel::buildStrip() {
    editStrip_ = new QWidget(this);
    editStrip_->setObjectName(QStringLiteral("editStrip"));
    editStrip_->setGeometry(0, 0, width(), twipsToPx(1605));

    keyDataFrame_ = new QGroupBox(QCoreApplication::translate("KeyboardPanel", "key data"), editStrip_);
    keyDataFrame_->setObjectName(QStringLiteral("keyDataFrame"));
    keyDataFrame_->setGeometry(twipRect(30, -30, 7455, 1605));
    for (int type = 0; type < kTypeCount; ++type) {
        auto* button = new QRadioButton(QCoreApplication::translate("KeyboardPanel", kTypeNames[type]), keyDataFrame_);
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
    const BoxSpec boxes[] = {{&channelBox_, "channelBox", QT_TRANSLATE_NOOP("KeyboardPanel", "channel"), 180},
                             {&data1Box_, "data1Box", QT_TRANSLATE_NOOP("KeyboardPanel", "data1"), 450},
                             {&data2Box_, "data2Box", QT_TRANSLATE_NOOP("KeyboardPanel", "data2"), 720},
                             {&shortcutBox_, "shortcutBox", QT_TRANSLATE_NOOP("KeyboardPanel", "key shortcut"), 990},
                             {&indexBox_, "indexBox", QT_TRANSLATE_NOOP("KeyboardPanel", "index"), 1260}};
    for (const BoxSpec& spec : boxes) {
        *spec.box = new QLineEdit(keyDataFrame_);
        (*spec.box)->setObjectName(QString::fromLatin1(spec.objectName));
        (*spec.box)->setGeometry(twipRect(2970, spec.y, 1635, 255));
        auto* caption = new QLabel(QCoreApplication::translate("KeyboardPanel", spec.caption), keyDataFrame_);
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

    modeFrame_ = new QGroupBox(QCoreApplication::translate("KeyboardPanel", "keyboard modes"), keyDataFrame_);
    modeFrame_->setObjectName(QStringLiteral("modeFrame"));
    modeFrame_->setGeometry(twipRect(4680, 150, 1455, 885));
    static const char* const kModeNames[3] = {QT_TRANSLATE_NOOP("KeyboardPanel", "play mode"),
                                              QT_TRANSLATE_NOOP("KeyboardPanel", "edit mode"),
                                              QT_TRANSLATE_NOOP("KeyboardPanel", "show mode")};
    for (int mode = 0; mode < 3; ++mode) {
        auto* button = new QRadioButton(QCoreApplication::translate("KeyboardPanel", kModeNames[mode]), modeFrame_);
        button->setObjectName(QStringLiteral("modeButton%1").arg(mode));
        button->setGeometry(twipRect(120, 210 + 210 * mode, 1290, 210));
        modeButtons_[static_cast<std::size_t>(mode)] = button;
    }
    modeButtons_[0]->setChecked(true);

    applyButton_ = new WrappedCaptionButton(
        QCoreApplication::translate("KeyboardPanel", "apply values to current index"), keyDataFrame_);
    applyButton_->setObjectName(QStringLiteral("applyButton"));
    applyButton_->setGeometry(twipRect(4680, 1050, 1425, 495));
    testButton_ =
        new WrappedCaptionButton(QCoreApplication::translate("KeyboardPanel", "test midi message"), keyDataFrame_);
    testButton_->setObjectName(QStringLiteral("testButton"));
    testButton_->setGeometry(twipRect(6210, 210, 1125, 735));
    sustainBox_ = new QCheckBox(QCoreApplication::translate("KeyboardPanel", "sustain"), keyDataFrame_);
    sustainBox_->setObjectName(QStringLiteral("sustainBox"));
    sustainBox_->setGeometry(twipRect(6330, 1110, 915, 255));

    setFrame_ = new QGroupBox(QCoreApplication::translate("KeyboardPanel", "values set"), editStrip_);
    setFrame_->setObjectName(QStringLiteral("setFrame"));
    setFrame_->setGeometry(twipRect(7710, 0, 1725, 1575));
    static const char* const kSetNames[kSetCount] = {
        QT_TRANSLATE_NOOP("KeyboardPanel", "0 to 191"), QT_TRANSLATE_NOOP("KeyboardPanel", "192 to 383"),
        QT_TRANSLATE_NOOP("KeyboardPanel", "384 to 575"), QT_TRANSLATE_NOOP("KeyboardPanel", "576 to 767"),
        QT_TRANSLATE_NOOP("KeyboardPanel", "768 to 959")};
    for (int set = 0; set < kSetCount; ++set) {
        auto* button = new QRadioButton(QCoreApplication::translate("KeyboardPanel", kSetNames[set]), setFrame_);
        button->setObjectName(QStringLiteral("setButton%1").arg(set));
        button->setGeometry(twipRect(150, 210 + 180 * set, 1500, 195));
        setButtons_[static_cast<std::size_t>(set)] = button;
    }
    setButtons_[0]->setChecked(true);
    auto* indexOffsetCaption = new QLabel(QCoreApplication::translate("KeyboardPanel", "index offset"), setFrame_);
    indexOffsetCaption->setGeometry(twipRect(60, 1170, 540, 315));
    indexOffsetCaption->setWordWrap(true);
    indexOffsetBox_ = new QLineEdit(QStringLiteral(" 0"), setFrame_);
    indexOffsetBox_->setObjectName(QStringLiteral("indexOffsetBox"));
    indexOffsetBox_->setGeometry(twipRect(600, 1170, 1005, 315));

    // What each control of the strip does, shown when the pointer rests on it.
    auto tip = [](QWidget* w, const char* text) { w->setToolTip(QCoreApplication::translate("KeyboardPanel", text)); };
    for (QRadioButton* button : typeButtons_)
        tip(button, QT_TRANSLATE_NOOP("KeyboardPanel",
                                      "The kind of message of the event at the index, and of the test message"));
    tip(channelBox_, QT_TRANSLATE_NOOP("KeyboardPanel", "Channel of the event, 1 to 16"));
    tip(data1Box_,
        QT_TRANSLATE_NOOP("KeyboardPanel", "First data byte of the event (note or controller number), 0 to 127"));
    tip(data2Box_, QT_TRANSLATE_NOOP("KeyboardPanel", "Second data byte of the event (velocity or value), 0 to 127"));
    tip(shortcutBox_, QT_TRANSLATE_NOOP("KeyboardPanel",
                                        "The PC key that plays the event: press a key here to choose it, then apply"));
    tip(indexBox_, QT_TRANSLATE_NOOP("KeyboardPanel", "Number of the event shown and edited here, 0 to 1001"));
    tip(previousButton_,
        QT_TRANSLATE_NOOP("KeyboardPanel",
                          "Apply the values to the event at the index, then go to the event before it"));
    tip(nextButton_, QT_TRANSLATE_NOOP("KeyboardPanel",
                                       "Apply the values to the event at the index, then go to the event after it"));
    tip(modeButtons_[0], QT_TRANSLATE_NOOP("KeyboardPanel", "On-screen and PC keys play their events"));
    tip(modeButtons_[1],
        QT_TRANSLATE_NOOP("KeyboardPanel", "A click on a key shows its event here to edit it; nothing is sent"));
    tip(modeButtons_[2],
        QT_TRANSLATE_NOOP("KeyboardPanel",
                          "A PC key or a click on a key shows its event and its key shortcut; nothing is sent"));
    tip(applyButton_,
        QT_TRANSLATE_NOOP("KeyboardPanel", "Store the type, channel, data and key shortcut in the event at the index"));
    tip(testButton_,
        QT_TRANSLATE_NOOP("KeyboardPanel",
                          "Send the message in the boxes; a note-on ends with its note-off when the button is let go"));
    tip(sustainBox_,
        QT_TRANSLATE_NOOP("KeyboardPanel",
                          "Hold the sustain pedal (controller 64) on all 16 channels; Alt holds it in play mode"));
    for (int set = 0; set < kSetCount; ++set)
        setButtons_[static_cast<std::size_t>(set)]->setToolTip(
            QCoreApplication::translate("KeyboardPanel", "The keys play the events %1")
                .arg(QCoreApplication::translate("KeyboardPanel", kSetNames[set])));
    tip(indexOffsetBox_,
        QT_TRANSLATE_NOOP("KeyboardPanel", "Number of the event the first key plays; the set buttons set it too"));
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
    // Every click applies its set, also on the button already chosen: the index offset may have
    // been typed since.
    for (int set = 0; set < kSetCount; ++set)
        connect(setButtons_[static_cast<std::size_t>(set)], &QRadioButton::clicked, this,
                [this, set] { chooseSet(set); });
}

// Filled when first shown, first updated or first reached by a key: by then a loaded setup is in.
void KeyboardPanel::fillControls() {
    loaded_ = true;
    std::copy(std::begin(kDefaultTypes), std::end(kDefaultTypes), messageTypes_.begin());
    showSetOf(env_.state.setup.KbdSetBase);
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
    showSetOf(env_.state.setup.KbdSetBase);
}

// The set buttons and octave labels as the set whose first index is `setBase`; no button is
// chosen for an offset that starts no set, and the labels then count from 0.
void KeyboardPanel::showSetOf(int setBase) {
    const bool isSet = setBase >= 0 && setBase % kSetSize == 0 && setBase / kSetSize < kSetCount;
    const int chosen = isSet ? setBase / kSetSize : -1;
    for (int set = 0; set < kSetCount; ++set) {
        QRadioButton* button = setButtons_[static_cast<std::size_t>(set)];
        // An exclusive button cannot be unchecked while it is the one checked.
        button->setAutoExclusive(false);
        button->setChecked(set == chosen);
        button->setAutoExclusive(true);
    }
    const int firstIndex = isSet ? setBase : 0;
    for (int i = 0; i < 16; ++i)
        octaveLabels_[static_cast<std::size_t>(i)]->setText(fromStd(plainText(12 * i + firstIndex)));
}

void KeyboardPanel::showEvent(QShowEvent* event) {
    ensureLoaded();
    PanelWidget::showEvent(event);
}

void KeyboardPanel::resizeEvent(QResizeEvent* event) {
    editStrip_->setGeometry(0, 0, width(), twipsToPx(1605));
    QWidget::resizeEvent(event);
}

QRect KeyboardPanel::keyRect(int k) const { return keyBed_->keyRect(k).translated(keyBed_->pos()); }

// What assistive technology says of key k: its number and the message it plays in the chosen
// set, with the data offsets as they are now.
QString KeyboardPanel::keyName(int k) const {
    const int index = k + env_.state.setup.KbdSetBase;
    if (index < 0 || index > kLastIndex) return QCoreApplication::translate("KeyboardPanel", "key %1: no event").arg(k);
    const KeyboardEvent& event = env_.state.setup.KbdEvents[static_cast<std::size_t>(index)];
    const auto* known = std::find(std::begin(kDefaultTypes), std::end(kDefaultTypes), event.msg_type);
    const QString type =
        known != std::end(kDefaultTypes)
            ? QCoreApplication::translate("KeyboardPanel", kTypeNames[known - std::begin(kDefaultTypes)])
            : QCoreApplication::translate("KeyboardPanel", "type %1").arg(event.msg_type);
    return QCoreApplication::translate("KeyboardPanel", "key %1: %2, channel %3, data1 %4, data2 %5")
        .arg(k)
        .arg(type)
        .arg(event.chan + 1)
        .arg(std::clamp(event.data1 + data1Offset_, 0, 127))
        .arg(std::clamp(event.data2 + data2Offset_, 0, 127));
}

QString KeyboardPanel::keyDescription(int k) const {
    return QCoreApplication::translate("KeyboardPanel", "index %1").arg(k + env_.state.setup.KbdSetBase);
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
        const bool inTable = index >= 0 && index <= kLastIndex;
        playedKeys_.push_back(
            {k, inTable ? env_.state.setup.KbdEvents[static_cast<std::size_t>(index)] : KeyboardEvent{}});
        return;
    }
    if (index >= 0 && index <= kLastIndex) showIndex(index);
    setIndexBox(index);
}

// A key that played ends what it played (with the offsets as they are now), whatever changed
// since: the set, the index offset, the table or the mode. A key that played nothing (the key
// Ctrl leaves when it came there without playing) releases its slot's event of the moment.
void KeyboardPanel::keyReleased(int k, int /*shift*/) {
    flushKeyUp();
    ensureLoaded();
    const auto played =
        std::find_if(playedKeys_.rbegin(), playedKeys_.rend(), [&](const PlayedKey& p) { return p.key == k; });
    if (played != playedKeys_.rend()) {
        const KeyboardEvent event = played->event;
        playedKeys_.erase(std::next(played).base());
        if (event.msg_type == kNoteOnType) sendEvent(kNoteOffType + event.chan, event.data1, event.data2);
        return;
    }
    if (mode() == Mode::Play) releaseEvent(k + env_.state.setup.KbdSetBase);
}

void KeyboardPanel::pointerMovedOnKey(int k, int shift) {
    flushKeyUp();
    if ((k != lastPointerKey_ || shift != lastPointerShift_) && (shift & 2)) {
        keyBed_->giveFocusTo(k);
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
    keyEventComes(true, keyCode, timeOfSeenKey(QEvent::KeyPress, keyCode));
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

// Where a held key's repeat still comes as a key-up and a key-down with the same time stamp (an
// X server that cannot leave the key-up out, and Qt does not always mark the pair), a key-up
// acts only once the key events already queued behind it are handled (or when another key or a
// pointer event comes first); the key-down of its repeat, right behind it, cancels it. A person
// never strikes a key again within the millisecond of its release; where the window system
// leaves the key-ups out of repeats, every key-up acts, also one that a key-down follows so soon.
void KeyboardPanel::pcKeyUp(int keyCode, int shift) {
    ensureLoaded();
    const quint64 time = timeOfSeenKey(QEvent::KeyRelease, keyCode);
    keyEventComes(false, keyCode, time);
    if (pendingUp_) {
        // The watcher noted this key-up on its way here: it now acts in full.
        pendingUp_->passedOn = true;
        pendingUp_->shift = shift;
        return;
    }
    pendingUp_ = PendingUp{keyCode, shift, time, true};
    settleKeyUpLater();
}

// A key event comes: the pending key-up is either this same key-up seen again, or the first
// half of an auto-repeat when this is the key-down with its time stamp, or else a real release
// that acts now, before the new event. Where every key-up is a release, a key-down with the
// key-up's time stamp is the key struck again within the millisecond.
void KeyboardPanel::keyEventComes(bool down, int keyCode, quint64 time) {
    if (!pendingUp_) return;
    if (pendingUp_->keyCode == keyCode && pendingUp_->time == time) {
        if (!down) return;
        if (!keyUpsAreReleases()) {
            pendingUp_.reset();  // the key never went up: the keyboard repeated it
            return;
        }
    }
    flushKeyUp();
}

// Queued behind the events that are waiting now: a repeat's key-down sent together with the
// key-up comes first. Whatever key-up is pending when it runs had its followers handled.
void KeyboardPanel::settleKeyUpLater() {
    if (settlePosted_) return;
    settlePosted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            settlePosted_ = false;
            flushKeyUp();
        },
        Qt::QueuedConnection);
}

quint64 KeyboardPanel::timeOfSeenKey(QEvent::Type type, int keyCode) const {
    return seenKey_ && seenKey_->type == type && seenKey_->keyCode == keyCode ? seenKey_->time : 0;
}

void KeyboardPanel::flushKeyUp() {
    if (!pendingUp_) return;
    const PendingUp up = *pendingUp_;
    pendingUp_.reset();
    if (up.passedOn)
        keyUpNow(up.keyCode, up.shift);
    else
        keyUpElsewhere(up.keyCode, up.shift);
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

// Every key event passes here before its receiver, once on each widget it climbs through.
void KeyboardPanel::watchKey(const QEvent& event) {
    const QEvent::Type type = event.type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return;
    const auto& key = static_cast<const QKeyEvent&>(event);
    const int code = virtualKeyCode(key);  // 0 for a marked repeat's key-up
    if (code == 0) return;
    const quint64 time = key.timestamp();
    seenKey_ = SeenKey{type, code, time};
    keyEventComes(type == QEvent::KeyPress, code, time);
    // A key-up still pending now is this one, seen again on its way up.
    if (type == QEvent::KeyPress || pendingUp_) return;
    pendingUp_ = PendingUp{code, shiftState(key), time, false};
    settleKeyUpLater();
}

// A key-up that no panel passed on: the steps of a key-up that came through, each only while
// the PC keys still hold what it lets go of. A sustain ticked by a click stays for the user to lift.
void KeyboardPanel::keyUpElsewhere(int keyCode, int shift) {
    if (shift == 0 && ctrlHeld_) {
        keyReleased(lastPointerKey_, shift);
        ctrlHeld_ = false;
    }
    if (!(shift & 4) && sustainByAlt_) sustainBox_->setChecked(false);
    releaseOwnNote(keyCode);
}

void KeyboardPanel::showModeKey(int keyCode) {
    const SetupRecord& setup = env_.state.setup;
    const int slot = keyCode >= 0 && keyCode <= 255 ? setup.KeyMap[static_cast<std::size_t>(keyCode)] : kNoKey;
    if (slot == kNoKey) {
        shortcutBox_->setText(QCoreApplication::translate("KeyboardPanel", kNotAssigned));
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
    shortcutBox_->setText(QCoreApplication::translate("KeyboardPanel", kNotAssigned));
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
    showSetOf(setup.KbdSetBase);
}

// ---- incoming notes ----------------------------------------------------------------------

void KeyboardPanel::receiveNote(int channel, int note, bool on) {
    if (!incomingNotes_) incomingNotes_ = std::make_unique<IncomingNotes>(*this, env_.state);
    incomingNotes_->noteChanged(channel, note, on);
}

bool KeyboardPanel::isLitByInput(int k) const { return incomingNotes_ && incomingNotes_->isLit(k); }

}  // namespace zelk
