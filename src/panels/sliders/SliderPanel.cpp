// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/sliders/SliderPanel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <algorithm>
#include <climits>

#include "midi/MidiPort.h"
#include "model/AppState.h"
#include "panels/keyboard/KeyCodes.h"
#include "panels/sliders/NumberText.h"
#include "panels/sliders/SliderBank.h"
#include "panels/sliders/SliderLayout.h"
#include "panels/sliders/TextExports.h"
#include "panels/sliders/ValueMap.h"
#include "ui/Contrast.h"
#include "ui/LearnMenu.h"
#include "ui/PendingEvents.h"
#include "ui/TextFit.h"
#include "ui/ThumbStyle.h"
#include "ui/Twips.h"
#include "ui/WaitCursor.h"

namespace zelk {

// The kind is built once on its first call and returned by reference, so every panel of a kind
// shares one instance.
const SliderKind& SliderKind::sevenBit() {
    static const SliderKind k{false, 64, 127, kInverse127, 10200, 10020, 7680};
    return k;
}
const SliderKind& SliderKind::fourteen() {
    static const SliderKind k{true, 32, 16383, kInverse16383, 10300, 10065, 4710};
    return k;
}
// Only indexes in [kFirst14Bit, kFirstXY) are 14-bit; every other index, including those at or
// above kFirstXY, gets the 7-bit kind.
const SliderKind& SliderKind::forPanel(int panelIndex) {
    return panelIndex >= kFirst14Bit && panelIndex < kFirstXY ? fourteen() : sevenBit();
}

namespace {

// The strip is drawn 1215 twips high, while the layouts keep kToolStripRoom twips free above the
// sliders when it shows.
constexpr int kToolStripHeight = 1215;
// This is the highest value a MIDI data byte carries. It bounds controller numbers, the CC offset,
// and the test note's number and velocity.
constexpr int kMaxDataByte = 127;

QString toQString(const std::string& text) { return QString::fromStdString(text); }

// Stored comments end their lines with CR LF; the box shows plain line breaks.
QString commentToBox(const std::string& comment) {
    QString text = toQString(comment);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}
// CR LF is first collapsed to LF, so pasted CR LF text does not become CR CR LF. For example,
// "a\r\nb\nc" becomes "a\nb\nc" and then "a\r\nb\r\nc".
std::string commentFromBox(const QString& boxText) {
    QString text = boxText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text.toStdString();
}

double readBox(const QLineEdit* box) { return readNumber(box->text().toStdString()); }

// Clamping before the cast stores the nearest end instead of a wrapped value. For example, 40000
// becomes 32767 and -40000 becomes -32768.
std::int16_t toInt16(long long v) { return static_cast<std::int16_t>(std::clamp<long long>(v, SHRT_MIN, SHRT_MAX)); }

// A named control placed in twips.
template <class W>
W* placed(QWidget* parent, const char* name, int left, int top, int width, int height) {
    // The widget gets its parent here, so Qt deletes it with that parent.
    auto* widget = new W(parent);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(twipRect(left, top, width, height));
    return widget;
}

QLabel* caption(QWidget* parent, const char* text, int left, int top, int width = 1000, int height = 195) {
    // The text is translated in the "SliderPanel" context, the same context the QT_TRANSLATE_NOOP
    // marks at the call sites use.
    auto* label = new QLabel(QCoreApplication::translate("SliderPanel", text), parent);
    label->setGeometry(twipRect(left, top, width, height));
    return label;
}

QLineEdit* lineBox(QWidget* parent, const char* name, const char* text, int left, int top, int width, int height) {
    auto* box = placed<QLineEdit>(parent, name, left, top, width, height);
    box->setText(QLatin1String(text));
    return box;
}

// Colour and weight set as palette and font, not as a style sheet: a style sheet puts the
// widget on Qt's slow style-sheet path for every polish and paint. Each text role takes the
// colour as near as it reads on its own background (a caption on the window, a box's text on
// the box), so the colour holds in a dark theme too.
template <class W>
W* tint(W* widget, const QColor& color, int pointSize = 0) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, readableOn(color, palette.color(QPalette::Window)));
    palette.setColor(QPalette::Text, readableOn(color, palette.color(QPalette::Base)));
    palette.setColor(QPalette::ButtonText, readableOn(color, palette.color(QPalette::Button)));
    widget->setPalette(palette);
    QFont bold;  // only what is set here; the rest comes from the parent
    bold.setBold(true);
    if (pointSize > 0) bold.setPointSize(pointSize);
    widget->setFont(bold);
    return widget;
}
const QColor kRed(0xc0, 0, 0);

QPushButton* button(QWidget* parent, const char* name, const char* text, int left, int top, int width, int height) {
    auto* pushButton = placed<QPushButton>(parent, name, left, top, width, height);
    pushButton->setText(QCoreApplication::translate("SliderPanel", text));
    return pushButton;
}

}  // namespace

// The order matters. The small font is set before the children are built so they inherit it, and
// the resize comes before building because buildSliders sizes the bank to rect() and
// buildToolStrip takes width().
SliderPanel::SliderPanel(int panelIndex, PanelEnv& env, QWidget* parent)
    : PanelWidget(env, parent), kind_(SliderKind::forPanel(panelIndex)), panelIndex_(panelIndex) {
    setObjectName(QLatin1String(kind_.fourteenBit ? "sliderPanel14" : "sliderPanel7"));
    // The tool strip's places are tight: a small UI font keeps every caption readable.
    QFont small = font();
    small.setPixelSize(10);
    setFont(small);
    resize(twipsToPx(kind_.designWidth), twipsToPx(kind_.designHeight));
    buildSliders();
    buildToolStrip();
    // This must follow both builds, because it finds the controls with findChildren and only
    // controls that already exist are found.
    installKeyPreview();
    // The first focus is on the window itself, where keys play the keyboard and move no
    // slider; the tool strip keeps its start texts until a slider is chosen.
    setFocus();
}

SliderPanel::~SliderPanel() = default;

// The bank counts from the other end. On a 7-bit panel, a bank value of 127 is position 0 and a
// bank value of 27 is position 100.
int SliderPanel::position(int i) const { return kind_.maxPosition - bank_->value(i); }

void SliderPanel::setPosition(int i, int v) {
    // Out-of-range values are held first. On a 7-bit panel, -5 becomes position 0 and 200 becomes
    // position 127.
    bank_->setValue(i, kind_.maxPosition - std::clamp(v, 0, kind_.maxPosition));
}

PanelRecord& SliderPanel::panelRecord() { return env_.state.panel(panelIndex_); }

// The record keeps the channel 0-based, and any stored value above 15 is read as 15 so it stays
// within the channel range.
int SliderPanel::channel() { return std::min<int>(panelRecord().chan, 15); }

void SliderPanel::buildSliders() {
    const int count = kind_.count;
    bank_ = new SliderBank(count, kind_.maxPosition, this);
    bank_->setObjectName(QStringLiteral("sliderBank"));
    bank_->setGeometry(rect());
    QFont small = bank_->font();
    small.setPointSizeF(6.5);
    bank_->setFont(small);
    bank_->setNumberColor(readableOn(QColor(0x80, 0, 0), palette().color(QPalette::Window)));
    // Each bar starts at the bottom end, as a position of 0.
    for (int i = 0; i < count; ++i) bank_->setValueQuietly(i, kind_.maxPosition);
    // Labels lie under the sliders, so a slider takes every click on itself. The number labels
    // of the row that the 32 view hides are hidden with it; they keep their places from the
    // 64 view at the designed size until a 64 layout moves them.
    const SliderLayout designed = kind_.fourteenBit ? layout14(kind_.designHeight, kToolStripRoom)
                                                    : layout7(kind_.designHeight, kToolStripRoom, true);
    for (int i = 0; i < count; ++i) {
        // Sliders 32..63 share the x of 0..31; layoutPanel moves them into the second row
        // vertically.
        const int column = i % 32;
        const int left = kind_.fourteenBit ? sliderLeft14(column) : sliderLeft7(column);
        // The 180 top and 1900 height are only a start; every layoutPanel call sets each bar's y
        // and height from the layout.
        bank_->setBarGeometry(i, twipRect(left, 180, kSliderWidth, 1900));
        // A 7-bit label is as wide as a value label and centred on its slider, so that a
        // three-digit number shows whole (the top row's 16..31 stand 30 further left).
        const int numberLeft = kind_.fourteenBit ? left : i >= 16 && i < 32 ? left - 60 : left - 30;
        const QRect number = twipRect(numberLeft, 0, kind_.fourteenBit ? 360 : 315, 255);
        bank_->setNumberGeometry(i, QRect(number.x(), twipsToPx(designed.places[static_cast<std::size_t>(i)].labelY),
                                          number.width(), number.height()));
        if (kind_.fourteenBit)
            bank_->setValueGeometry(i, twipRect(left + kSliderWidth / 2 - 300, 2100, 600, 195));
        else
            bank_->setValueGeometry(i, twipRect(left - 60, 2100, 315, 195));
    }
    // Scroll movements send while the thumb moves; every other movement counts as a settled move.
    bank_->onMoved = [this](int i, SliderBank::Movement movement) {
        if (movement == SliderBank::Movement::Scroll)
            sliderDragged(i);
        else
            sliderSettled(i);
    };
    bank_->onFocused = [this](int i) { selectSlider(i); };
    bank_->onContextMenu = [this](int i, const QPoint& globalPos) { showLearnMenu(i, globalPos); };
    bank_->accessibleName = [this](int i) { return sliderName(i); };
    // The bank's key events reach eventFilter too, so on a 7-bit panel keys pressed while a slider
    // has focus are forwarded.
    bank_->installEventFilter(this);
    centreDivider_ = new QFrame(this);
    centreDivider_->setObjectName(QStringLiteral("centreDivider"));
    centreDivider_->setFrameShape(QFrame::VLine);
    // The 1000-twip height is temporary: layoutPanel keeps this x and width and sets the top and
    // height from the layout.
    centreDivider_->setGeometry(twipRect(kind_.fourteenBit ? 5010 : 4980, 0, 15, 1000));
    // Only 7-bit panels have a row divider; layoutPanel checks for null before placing it.
    if (!kind_.fourteenBit) {
        rowDivider_ = new QFrame(this);
        rowDivider_->setObjectName(QStringLiteral("rowDivider"));
        rowDivider_->setFrameShape(QFrame::HLine);
    }
}

void SliderPanel::buildToolStrip() {
    const bool fourteenBit = kind_.fourteenBit;
    toolStrip_ = new QWidget(this);
    toolStrip_->setObjectName(QStringLiteral("toolStrip"));
    toolStrip_->setAutoFillBackground(true);
    // This geometry fits the design width; layoutPanel sets the strip's width again on every
    // layout.
    toolStrip_->setGeometry(0, 0, width(), twipsToPx(kToolStripHeight));
    QWidget* strip = toolStrip_;
    // Buttons are used only for the connections below, so they are not kept as members. Boxes that
    // only one kind builds (the LSB box, and the view buttons) stay null on the other kind.
    QPushButton* valuesListButton = nullptr;
    QPushButton* ccCallButton = nullptr;
    QPushButton* pFieldsButton = nullptr;
    QPushButton* sendCurrentButton = nullptr;

    if (fourteenBit) {
        tint(caption(strip, QT_TRANSLATE_NOOP("SliderPanel", "CC msb:"), 30, 30, 1000, 300), kRed);
        controllerBox_ = lineBox(strip, "controllerBox", "11", 1050, 30, 465, 345);
        tint(caption(strip, QT_TRANSLATE_NOOP("SliderPanel", "CC  lsb:"), 30, 360, 1000, 300), kRed);
        lsbControllerBox_ = lineBox(strip, "lsbControllerBox", "12", 1050, 330, 465, 345);
        tint(lsbControllerBox_, kRed);
        caption(strip, QT_TRANSLATE_NOOP("SliderPanel", "Current Value"), 1740, 0, 1300, 180);
        currentValueBox_ = lineBox(strip, "currentValueBox", "", 1710, 180, 1305, 345);
        caption(strip, QT_TRANSLATE_NOOP("SliderPanel", "Control Comment"), 1710, 510, 1400, 180);
        commentBox_ = placed<QPlainTextEdit>(strip, "commentBox", 120, 690, 5355, 525);
        commentBox_->setPlainText(QStringLiteral("text3"));
        valuesListButton =
            button(strip, "valuesListButton", QT_TRANSLATE_NOOP("SliderPanel", "Values List"), 3120, 30, 975, 285);
        ccCallButton =
            button(strip, "ccCallButton", QT_TRANSLATE_NOOP("SliderPanel", "CCs Instr Call"), 3120, 330, 1095, 285);
        pFieldsButton =
            button(strip, "pFieldsButton", QT_TRANSLATE_NOOP("SliderPanel", "P-fields"), 4290, 30, 705, 285);
        sendCurrentButton = button(strip, "sendCurrentButton", QT_TRANSLATE_NOOP("SliderPanel", "Send Current CCs"),
                                   4290, 330, 1455, 285);
    } else {
        tint(caption(strip, QT_TRANSLATE_NOOP("SliderPanel", "CC:"), 60, 30, 825, 495), kRed, 18);
        controllerBox_ = lineBox(strip, "controllerBox", "11", 870, 30, 735, 495);
        caption(strip, QT_TRANSLATE_NOOP("SliderPanel", "Current Value"), 1770, 0, 1300, 210);
        currentValueBox_ = lineBox(strip, "currentValueBox", "", 1770, 210, 1305, 345);
        caption(strip, QT_TRANSLATE_NOOP("SliderPanel", "Control Comment"), 90, 540, 1400, 180);
        commentBox_ = placed<QPlainTextEdit>(strip, "commentBox", 60, 720, 5535, 495);
        commentBox_->setPlainText(QStringLiteral("Text3"));
        valuesListButton =
            button(strip, "valuesListButton", QT_TRANSLATE_NOOP("SliderPanel", "Values List"), 3120, 0, 975, 285);
        ccCallButton =
            button(strip, "ccCallButton", QT_TRANSLATE_NOOP("SliderPanel", "CCs Instr Call"), 3120, 300, 1095, 285);
        pFieldsButton = button(strip, "pFieldsButton", QT_TRANSLATE_NOOP("SliderPanel", "P-fields"), 4260, 0, 705, 285);
        sendCurrentButton = button(strip, "sendCurrentButton", QT_TRANSLATE_NOOP("SliderPanel", "Send Current CCs"),
                                   4260, 300, 1455, 285);
    }
    // The 7-bit CC box is as large as its caption; the 14-bit one is of ordinary size.
    tint(controllerBox_, kRed, fourteenBit ? 0 : 18);
    tint(currentValueBox_, kRed);
    currentValueBox_->setAlignment(Qt::AlignCenter);
    tint(commentBox_, QColor(0x80, 0, 0));
    // Tab moves on to the next field: a tab typed into a comment would show in every export.
    commentBox_->setTabChangesFocus(true);

    auto* testNoteBox = placed<QFrame>(strip, "testNoteBox", 5760, fourteenBit ? -30 : 30, 1515, 1185);
    testNoteBox->setFrameShape(QFrame::StyledPanel);
    caption(testNoteBox, QT_TRANSLATE_NOOP("SliderPanel", "Send Note-On"), 60, 0, 1300);
    caption(testNoteBox, QT_TRANSLATE_NOOP("SliderPanel", "Chan."), 450, 240, 500);
    noteChannelBox_ = lineBox(testNoteBox, "noteChannelBox", "1", 990, 210, 435, 255);
    caption(testNoteBox, QT_TRANSLATE_NOOP("SliderPanel", "Num."), 60, 480, 480);
    noteNumberBox_ = lineBox(testNoteBox, "noteNumberBox", "60", 540, 450, 435, 255);
    caption(testNoteBox, QT_TRANSLATE_NOOP("SliderPanel", "Vel."), 450, 690, 500);
    noteVelocityBox_ = lineBox(testNoteBox, "noteVelocityBox", "96", 990, 660, 435, 255);
    activateNoteBox_ = placed<QCheckBox>(testNoteBox, "activateNoteBox", 90, 930, 1380, 225);
    activateNoteBox_->setText(QCoreApplication::translate("SliderPanel", "Activate Note"));

    auto* rangeBox = placed<QFrame>(strip, "rangeBox", 7320, fourteenBit ? 360 : 420, 1275, 765);
    rangeBox->setFrameShape(QFrame::StyledPanel);
    QLabel* rangeCaption = caption(rangeBox, QT_TRANSLATE_NOOP("SliderPanel", "Ctrl Range"), 60, 0, 1100);
    QPalette blue = rangeCaption->palette();
    blue.setColor(QPalette::WindowText, readableOn(Qt::blue, blue.color(QPalette::Window)));
    rangeCaption->setPalette(blue);
    caption(rangeBox, QT_TRANSLATE_NOOP("SliderPanel", "Min:"), 60, 210, 360);
    // These start texts are set before storeMinimum and storeMaximum are connected, so the
    // record's range is untouched by them.
    minimumBox_ = lineBox(rangeBox, "minimumBox", "Text4", 420, 180, 795, 255);
    caption(rangeBox, QT_TRANSLATE_NOOP("SliderPanel", "Max:"), 60, 480, 360);
    maximumBox_ = lineBox(rangeBox, "maximumBox", "Text5", 420, 450, 795, 255);

    if (fourteenBit) {
        caption(strip, QT_TRANSLATE_NOOP("SliderPanel", "CC offset"), 7290, 90, 780);
        ccOffsetBox_ = lineBox(strip, "ccOffsetBox", "0", 8070, 30, 435, 285);
        caption(strip, QT_TRANSLATE_NOOP("SliderPanel", "Chan"), 8880, 120, 480);
        channelBox_ = lineBox(strip, "channelBox", "1", 9360, 90, 435, 285);
        caption(strip, QT_TRANSLATE_NOOP("SliderPanel", "Expon Curve"), 8820, 600, 1065);
        curveBox_ = lineBox(strip, "curveBox", "Linear", 8820, 780, 1065, 315);
    } else {
        view32Button_ = placed<QRadioButton>(strip, "view32Button", 7470, 30, 1000, 195);
        view32Button_->setText(QCoreApplication::translate("SliderPanel", "view32"));
        view64Button_ = placed<QRadioButton>(strip, "view64Button", 7470, 210, 1000, 195);
        view64Button_->setText(QCoreApplication::translate("SliderPanel", "view64"));
        // The 64 view is checked before the toggled connections exist, so building the strip
        // starts no layout.
        view64Button_->setChecked(true);
        caption(strip, QT_TRANSLATE_NOOP("SliderPanel", "Chan"), 8550, 60, 480);
        channelBox_ = lineBox(strip, "channelBox", "1", 8640, 240, 435, 285);
        caption(strip, QT_TRANSLATE_NOOP("SliderPanel", "CC offset"), 9060, 60, 780);
        ccOffsetBox_ = lineBox(strip, "ccOffsetBox", "0", 9270, 240, 435, 285);
        caption(strip, QT_TRANSLATE_NOOP("SliderPanel", "Expon Curve"), 8670, 630, 1065);
        curveBox_ = lineBox(strip, "curveBox", "Linear", 8670, 840, 1065, 315);
    }

    // What each box and button does, shown when the pointer rests on it.
    auto tip = [](QWidget* w, const char* text) { w->setToolTip(QCoreApplication::translate("SliderPanel", text)); };
    if (fourteenBit) {
        tip(controllerBox_, QT_TRANSLATE_NOOP("SliderPanel",
                                              "Controller number of the selected slider's high half "
                                              "(MSB), CC offset included; taken when you leave the box"));
        tip(lsbControllerBox_, QT_TRANSLATE_NOOP("SliderPanel",
                                                 "Controller number of the selected slider's low half "
                                                 "(LSB), CC offset included; taken when you leave the box"));
    } else {
        tip(controllerBox_, QT_TRANSLATE_NOOP("SliderPanel",
                                              "Controller number the selected slider sends, CC offset "
                                              "included; taken when you leave the box"));
        tip(view32Button_, QT_TRANSLATE_NOOP("SliderPanel", "Show the first 32 sliders in one row"));
        tip(view64Button_, QT_TRANSLATE_NOOP("SliderPanel", "Show all 64 sliders in two rows"));
    }
    tip(currentValueBox_, QT_TRANSLATE_NOOP("SliderPanel", "The selected slider's value within its Min to Max range"));
    tip(commentBox_, QT_TRANSLATE_NOOP("SliderPanel",
                                       "Comment of the selected slider, saved with the setup and "
                                       "written after its line in the exports"));
    tip(valuesListButton, QT_TRANSLATE_NOOP("SliderPanel", "Add the current value of every slider to the Copy Board"));
    tip(ccCallButton, QT_TRANSLATE_NOOP("SliderPanel",
                                        "Add an instrument call with every slider's controller, range "
                                        "and value to the Copy Board"));
    tip(pFieldsButton,
        QT_TRANSLATE_NOOP("SliderPanel", "Add every slider's value as p-fields of a score line to the Copy Board"));
    tip(sendCurrentButton, QT_TRANSLATE_NOOP("SliderPanel", "Send every slider's controller at its present value"));
    tip(noteChannelBox_, QT_TRANSLATE_NOOP("SliderPanel", "Channel of the test note, 1 to 16"));
    tip(noteNumberBox_, QT_TRANSLATE_NOOP("SliderPanel", "Note number of the test note, 0 to 127"));
    tip(noteVelocityBox_, QT_TRANSLATE_NOOP("SliderPanel", "Velocity of the test note, 0 to 127"));
    tip(activateNoteBox_,
        QT_TRANSLATE_NOOP("SliderPanel", "Tick to send the test note's note-on, untick to send its note-off"));
    tip(minimumBox_, QT_TRANSLATE_NOOP("SliderPanel", "The value the selected slider's bottom stands for"));
    tip(maximumBox_, QT_TRANSLATE_NOOP("SliderPanel", "The value the selected slider's top stands for"));
    tip(ccOffsetBox_, QT_TRANSLATE_NOOP("SliderPanel",
                                        "Added to the controller number of every slider of this "
                                        "panel; taken when you leave the box"));
    tip(channelBox_, QT_TRANSLATE_NOOP("SliderPanel", "MIDI channel the sliders send on, 1 to 16"));
    tip(curveBox_, QT_TRANSLATE_NOOP("SliderPanel",
                                     "Exponent of the selected slider's response curve, 0 to 0.99; "
                                     "Linear or 0 for a straight line"));
    // Each number box gets the largest font, from its design size down, in which the longest
    // text the program puts into it shows whole: a current value of five integer digits and
    // seven decimals, range ends of seven significant digits, an exponent below 1,
    // three-digit numbers and two-digit channels.
    fitBoxFont(*currentValueBox_, longestTexts({"-00000.0000000"}));
    for (QLineEdit* box : {minimumBox_, maximumBox_}) fitBoxFont(*box, longestTexts({"-0.0000000", "-0000000."}));
    fitBoxFont(*curveBox_, longestTexts({"0.0000000"}));
    // lsbControllerBox_ is null on 7-bit panels, hence the null check.
    for (QLineEdit* box : {controllerBox_, lsbControllerBox_, ccOffsetBox_, noteNumberBox_, noteVelocityBox_})
        if (box) fitBoxFont(*box, longestTexts({"000"}));
    for (QLineEdit* box : {channelBox_, noteChannelBox_}) fitBoxFont(*box, longestTexts({"00"}));

    // Setting a box's text runs its handler, as the user's typing does. Handlers connect after
    // the initial texts: a designed text is no edit.
    connect(channelBox_, &QLineEdit::textChanged, this, [this] { storeChannel(); });
    // Each store handler writes into selectedSlider_. When selectSlider or loadFromRecord sets
    // these texts, the value read back from the shown text is stored again.
    connect(commentBox_, &QPlainTextEdit::textChanged, this, [this] { storeComment(); });
    connect(minimumBox_, &QLineEdit::textChanged, this, [this] { storeMinimum(); });
    connect(maximumBox_, &QLineEdit::textChanged, this, [this] { storeMaximum(); });
    connect(curveBox_, &QLineEdit::textChanged, this, [this] { storeCurve(); });
    // These three boxes have no textChanged handler. Their numbers are taken only in eventFilter
    // when focus leaves them, so a half-typed number changes no controller.
    controllerBox_->installEventFilter(this);
    ccOffsetBox_->installEventFilter(this);
    if (lsbControllerBox_) lsbControllerBox_->installEventFilter(this);
    connect(activateNoteBox_, &QCheckBox::toggled, this, [this] { sendTestNote(); });
    if (view32Button_) {
        // Switching views emits toggled for both buttons, one unchecked and one checked. The on
        // check lets a switch lay the panel out once.
        connect(view32Button_, &QRadioButton::toggled, this, [this](bool on) {
            if (on) layoutPanel();
        });
        connect(view64Button_, &QRadioButton::toggled, this, [this](bool on) {
            if (on) layoutPanel();
        });
    }
    connect(sendCurrentButton, &QPushButton::clicked, this, [this] { sendCurrentControllers(); });
    connect(ccCallButton, &QPushButton::clicked, this, [this] { exportBlock(ExportBlock::CcCall); });
    connect(pFieldsButton, &QPushButton::clicked, this, [this] { exportBlock(ExportBlock::PFields); });
    connect(valuesListButton, &QPushButton::clicked, this, [this] { exportBlock(ExportBlock::ValuesList); });
}

// The 7-bit window sees every key before its controls do: each focusable control passes its
// keys on first and then handles them as usual.
void SliderPanel::installKeyPreview() {
    if (kind_.fourteenBit) return;
    // QAbstractButton covers the push buttons, the check box and the radio buttons. The comment
    // box, a QPlainTextEdit, is added separately below.
    for (QLineEdit* box : findChildren<QLineEdit*>()) box->installEventFilter(this);
    for (QAbstractButton* control : findChildren<QAbstractButton*>()) control->installEventFilter(this);
    commentBox_->installEventFilter(this);
}

// True when a descendant other than the panel itself holds focus. On a 7-bit panel, that child's
// filter has already forwarded the key, so a key that then propagates to the panel is not
// forwarded twice. On a 14-bit panel, keys typed into a child are never forwarded.
bool SliderPanel::childHasFocus() const {
    const QWidget* focused = QApplication::focusWidget();
    return focused && focused != this && isAncestorOf(focused);
}

void SliderPanel::forwardKey(QKeyEvent* event, bool down) {
    // env_.keys may be null; keys are then not passed on at all.
    if (!env_.keys) return;
    if (!down && event->isAutoRepeat()) return;  // a held key goes up once
    const int code = virtualKeyCode(*event);
    // A key for which virtualKeyCode gives 0 is not passed on.
    if (code == 0) return;
    if (down)
        env_.keys->pcKeyDown(code, shiftState(*event));
    else
        env_.keys->pcKeyUp(code, shiftState(*event));
}

void SliderPanel::keyPressEvent(QKeyEvent* event) {
    if (!childHasFocus()) forwardKey(event, true);
    QWidget::keyPressEvent(event);
}

void SliderPanel::keyReleaseEvent(QKeyEvent* event) {
    if (!childHasFocus()) forwardKey(event, false);
    QWidget::keyReleaseEvent(event);
}

bool SliderPanel::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // The panel's own keys go through keyPressEvent instead. Returning false lets the control
    // still handle its key.
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && !kind_.fourteenBit && watched != this) {
        forwardKey(static_cast<QKeyEvent*>(event), type == QEvent::KeyPress);
        return false;
    }
    if (type == QEvent::FocusOut) {
        // A focus loss to a popup, such as the box's own context menu, stores nothing; the number
        // is taken when focus really leaves.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
            if (watched == controllerBox_)
                storeControllerNumber();
            else if (watched == ccOffsetBox_)
                storeCcOffset();
            else if (lsbControllerBox_ && watched == lsbControllerBox_)
                storeLsbControllerNumber();
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- slider events ----

void SliderPanel::showPosition(int i, int v) {
    bank_->setValueText(i, toQString(signedText(v)));
    // The exponent is read from the box text, not from the record. Above 0 it uses the curved
    // scale cut to seven digits; otherwise the value is scaled linearly between the slider's Min
    // and Max.
    const double exponent = readBox(curveBox_);
    const PanelRecord& record = panelRecord();
    if (exponent > 0)
        showFromStart(
            *currentValueBox_,
            toQString(fmtValue(cut7(scaleCurve(v, kind_.fullScale, record.min_val[i], record.max_val[i], exponent)))));
    else
        showFromStart(*currentValueBox_,
                      toQString(fmtValue(scaleLinear(v, kind_.fullScale, record.min_val[i], record.max_val[i]))));
}

void SliderPanel::sendController(int i, int v) {
    const int status = kControlChange + channel();
    const PanelRecord& record = panelRecord();
    // A 7-bit slider sends one control change with its position as the value.
    if (!kind_.fourteenBit) {
        env_.port.sendShortMessage(status, ccNumber(record, i), v);
        return;
    }
    const MsbLsb pair = split14(v);
    // The MSB goes out only when it differs from the last one sent or received for this slider.
    // ensureLoaded fills lastMsb_ with -1, so each slider's first move sends it.
    if (pair.msb != lastMsb_[i]) {
        env_.port.sendShortMessage(status, ccNumber(record, i), pair.msb);
        lastMsb_[i] = pair.msb;
    }
    // The LSB is sent every time, on the controller number of slider i + 32.
    env_.port.sendShortMessage(status, ccNumber(record, i + 32), pair.lsb);
}

void SliderPanel::sliderSettled(int i) {
    const int v = position(i);
    if (env_.options.updateOption()) showPosition(i, v);
    // channel() is read again for each message, so the note-on, the controller and the note-off
    // each take the channel of their moment.
    if (env_.options.autoNote()) {
        env_.port.sendShortMessage(kNoteOn + channel(), kAutoNote, kAutoNoteVelocity);
        processPendingEvents();
        sendController(i, v);
        processPendingEvents();
        env_.port.sendShortMessage(kNoteOff + channel(), kAutoNote, 0);
    } else {
        sendController(i, v);
    }
}

void SliderPanel::sliderDragged(int i) {
    const int v = position(i);
    // While dragging, the value is shown only when both update options are on; it is sent every
    // time.
    if (env_.options.updateOption() && env_.options.updateAlways()) showPosition(i, v);
    sendController(i, v);
}

void SliderPanel::selectSlider(int i) {
    // With the update option off, selectedSlider_ keeps the earlier slider, and the tool strip's
    // handlers keep writing into that slider.
    if (!env_.options.updateOption()) return;
    selectedSlider_ = i;
    const PanelRecord& record = panelRecord();
    showFromStart(*controllerBox_, toQString(plainText(ccNumber(record, i))));
    // The controller boxes have no textChanged handler, so showing their numbers stores nothing.
    if (lsbControllerBox_) showFromStart(*lsbControllerBox_, toQString(plainText(ccNumber(record, i + 32))));
    // Each box's own handler stores its text back into slider i.
    commentBox_->setPlainText(commentToBox(panelRecord().comments[i]));
    showFromStart(*minimumBox_, toQString(fmtValue(cut7(panelRecord().min_val[i]))));
    showFromStart(*maximumBox_, toQString(fmtValue(cut7(panelRecord().max_val[i]))));
    // The current value here is always scaled linearly, whatever the slider's exponent.
    showFromStart(*currentValueBox_,
                  toQString(fmtValue(
                      scaleLinear(position(i), kind_.fullScale, panelRecord().min_val[i], panelRecord().max_val[i]))));
    showFromStart(*curveBox_, panelRecord().curve[i] > 0 ? toQString(fmtValue(cut7(panelRecord().curve[i])))
                                                         : QStringLiteral("Linear"));
}

void SliderPanel::showControllerNumber(int i) {
    // The label shows the number ccNumber gives for slider i, the one that is sent.
    bank_->setNumberText(i, toQString(signedText(ccNumber(panelRecord(), i))));
}

QString SliderPanel::sliderName(int i) {
    const PanelRecord& record = panelRecord();
    QString name = kind_.fourteenBit ? QCoreApplication::translate("SliderPanel", "CC %1 and %2")
                                           .arg(ccNumber(record, i))
                                           .arg(ccNumber(record, i + 32))
                                     : QCoreApplication::translate("SliderPanel", "CC %1").arg(ccNumber(record, i));
    // simplified() folds the comment's line breaks and runs of spaces into single spaces. A
    // two-line comment therefore reads as one line after "CC n: ".
    const QString comment = commentToBox(record.comments[static_cast<std::size_t>(i)]).simplified();
    if (!comment.isEmpty()) name += QStringLiteral(": ") + comment;
    return name;
}

// ---- tool strip handlers ----

void SliderPanel::storeControllerNumber() {
    PanelRecord& record = panelRecord();
    const int selected = selectedSlider_;
    // The sum with the offset stays a MIDI controller number.
    const long long room = std::max(0, kMaxDataByte - int(record.cc_offset));
    const long long typed = roundHalfEven(readBox(controllerBox_) - record.cc_offset);
    // With an offset of 20, typing 150 gives 130 and is held to 107, so the box then shows 127.
    // Typing 10 gives -10 and is held to 0, so the box shows 20. Typing 30 stores 10 and the box
    // stays as typed.
    const long long number = std::clamp<long long>(typed, 0, room);
    record.ctlr[selected] = static_cast<std::uint8_t>(number);
    // A number held within the range shows as it is stored and sent.
    if (number != typed) showFromStart(*controllerBox_, toQString(plainText(ccNumber(record, selected))));
    showControllerNumber(selected);
}

void SliderPanel::storeLsbControllerNumber() {
    PanelRecord& record = panelRecord();
    const long long room = std::max(0, kMaxDataByte - int(record.cc_offset));
    const long long typed = roundHalfEven(readBox(lsbControllerBox_) - record.cc_offset);
    const long long number = std::clamp<long long>(typed, 0, room);
    // The LSB controller number of slider i is kept at index i + 32. No bank label shows it, so
    // only the box is corrected.
    record.ctlr[selectedSlider_ + 32] = static_cast<std::uint8_t>(number);
    if (number != typed)
        showFromStart(*lsbControllerBox_, toQString(plainText(ccNumber(record, selectedSlider_ + 32))));
}

void SliderPanel::storeCcOffset() {
    PanelRecord& record = panelRecord();
    const long long typed = roundHalfEven(readBox(ccOffsetBox_));
    // The offset is held to 0..127. A held value is shown back, and then every label is redrawn,
    // since each label's number includes the offset.
    record.cc_offset = static_cast<std::uint8_t>(std::clamp<long long>(typed, 0, kMaxDataByte));
    if (record.cc_offset != typed) showFromStart(*ccOffsetBox_, toQString(plainText(record.cc_offset)));
    for (int i = 0; i < kind_.count; ++i) showControllerNumber(i);
}

void SliderPanel::storeChannel() {
    // An empty box while retyping reads as channel 1.
    panelRecord().chan =
        static_cast<std::uint8_t>(std::clamp<long long>(roundHalfEven(readBox(channelBox_) - 1), 0, 15));
}

void SliderPanel::storeComment() {
    panelRecord().comments[selectedSlider_] = commentFromBox(commentBox_->toPlainText());
}

void SliderPanel::storeMinimum() {
    panelRecord().min_val[selectedSlider_] = readSingle(minimumBox_->text().toStdString());
}

void SliderPanel::storeMaximum() {
    panelRecord().max_val[selectedSlider_] = readSingle(maximumBox_->text().toStdString());
}

void SliderPanel::storeCurve() {
    float exponent = readSingle(curveBox_->text().toStdString());
    // The exponent is held to 0..0.99. Typing 1.5 stores 0.99, and typing -2 stores 0.
    if (exponent >= 1.0f) exponent = 0.99f;
    if (exponent < 0.0f) exponent = 0.0f;
    panelRecord().curve[selectedSlider_] = exponent;
}

void SliderPanel::sendTestNote() {
    // Typing -3 gives -4, which is shown back as 1 and sent on channel 0. Typing 20 gives 19,
    // which is shown as 16 and sent on channel 15.
    long long noteChannel = roundHalfEven(readBox(noteChannelBox_) - 1);
    // Note and velocity are held to what a data byte carries; a held number shows as sent.
    const auto dataByte = [](QLineEdit* box) {
        const long long typed = roundHalfEven(readBox(box));
        const int sent = static_cast<int>(std::clamp<long long>(typed, 0, kMaxDataByte));
        if (sent != typed) showFromStart(*box, toQString(plainText(sent)));
        return sent;
    };
    const int note = dataByte(noteNumberBox_);
    const int velocity = dataByte(noteVelocityBox_);
    if (noteChannel < 0) {
        showFromStart(*noteChannelBox_, QStringLiteral("1"));
        noteChannel = 0;
    } else if (noteChannel > 15) {
        showFromStart(*noteChannelBox_, QStringLiteral("16"));
        noteChannel = 15;
    }
    PanelRecord& record = panelRecord();
    record.note_chan = static_cast<std::uint8_t>(noteChannel);
    record.note_num = static_cast<std::uint8_t>(note);
    record.note_vel = static_cast<std::uint8_t>(velocity);
    // The tick chooses note-on or note-off, and both carry the same note and velocity. A
    // setChecked that changes the tick, as loadFromRecord's can, also runs this and sends.
    const int status = (activateNoteBox_->isChecked() ? kNoteOn : kNoteOff) + int(noteChannel);
    env_.port.sendShortMessage(status, note, velocity);
}

void SliderPanel::sendCurrentControllers() {
    const bool autoNote = env_.options.autoNote();
    if (autoNote) {
        env_.port.sendShortMessage(kNoteOn + channel(), kAutoNote, kAutoNoteVelocity);
        // The note-on goes out before every controller and the note-off after all of them, with a
        // pause between each two.
        processPendingEvents();
    }
    // The pauses let the channel box change: each message reads the channel of its moment,
    // as the note-off does.
    for (int i = 0; i < kind_.count; ++i) {
        const int v = position(i);
        const PanelRecord& record = panelRecord();
        if (kind_.fourteenBit) {
            // Both halves every time; the msb last sent by a movement is left as it is.
            const MsbLsb pair = split14(v);
            env_.port.sendShortMessage(kControlChange + channel(), ccNumber(record, i), pair.msb);
            env_.port.sendShortMessage(kControlChange + channel(), ccNumber(record, i + 32), pair.lsb);
        } else {
            env_.port.sendShortMessage(kControlChange + channel(), ccNumber(record, i), v);
        }
        processPendingEvents();
    }
    if (autoNote) {
        processPendingEvents();
        env_.port.sendShortMessage(kNoteOff + channel(), kAutoNote, 0);
    }
}

void SliderPanel::exportBlock(ExportBlock block) {
    // Positions are gathered in slider order and handed with the record to the export helpers. The
    // channel passed on is the record's 0-based one.
    std::vector<int> positions(static_cast<std::size_t>(kind_.count));
    for (int i = 0; i < kind_.count; ++i) positions[i] = position(i);
    const PanelRecord& record = panelRecord();
    const auto items = sliderExportItems(record, positions);
    const ExportStyle style = sliderExportStyle(kind_.fullScale);
    std::string text;
    switch (block) {
        case ExportBlock::CcCall:
            text = ccCallBlock(record.chan, items, style);
            break;
        case ExportBlock::PFields:
            text = pFieldsBlock(items, style);
            break;
        case ExportBlock::ValuesList:
            text = valuesListBlock(record.chan, items, style);
            break;
    }
    env_.board.appendText(text);
}

// ---- window ----

void SliderPanel::ensureLoaded() {
    // loaded_ is set before the work because loadFromRecord calls ensureLoaded first. That inner
    // call must return at once.
    if (loaded_) return;
    loaded_ = true;
    const int number = kind_.fourteenBit ? panelIndex_ - 3 : panelIndex_ + 1;
    setWindowTitle(QCoreApplication::translate("SliderPanel", kind_.fourteenBit
                                                                  ? QT_TRANSLATE_NOOP("SliderPanel", "14bit Slider")
                                                                  : QT_TRANSLATE_NOOP("SliderPanel", "7bit Slider")) +
                   QLatin1Char(' ') + toQString(signedText(number)));
    // A load inside the shell's own filling leaves the filling flag as it found it.
    const bool wasFilling = env_.state.fillingFromRecord;
    // While the flag is set, layoutPanel returns early, so the loads' layout requests do nothing
    // until the panel is shown.
    env_.state.fillingFromRecord = true;
    loadFromRecord();
    // This reads back the offset box that loadFromRecord just filled. It holds the record's offset
    // to 0..127 and relabels every slider with it.
    storeCcOffset();
    env_.state.fillingFromRecord = wasFilling;
    // The first movement of every slider sends its msb.
    lastMsb_.fill(-1);
}

void SliderPanel::setVisible(bool visible) {
    // Loading comes before the first showing, so that the first layout sees the stored view.
    if (visible) ensureLoaded();
    QWidget::setVisible(visible);
}

void SliderPanel::loadFromRecord() {
    // On a first direct call, ensureLoaded runs this whole body once under the filling flag, and
    // the body below then runs again.
    ensureLoaded();
    PanelRecord& record = panelRecord();
    const bool maximized = isMaximized();
    // A maximized window keeps its geometry. A minimized 7-bit panel also keeps its geometry,
    // while a minimized 14-bit one is still moved and sized.
    if (!maximized && (kind_.fourteenBit || !isMinimized())) {
        move(twipsToPx(record.win_left), twipsToPx(record.win_top));
        outerSize_.set(*this, QSize(twipsToPx(record.win_width), twipsToPx(record.win_height)),
                       QSize(twipsToPx(kind_.designWidth), twipsToPx(kind_.designHeight)));
    }
    // 1 and 2 are the states that storeWindowState writes for minimized and maximized; any other
    // value restores a normal window.
    setWindowState(record.win_state == 1   ? Qt::WindowMinimized
                   : record.win_state == 2 ? Qt::WindowMaximized
                                           : Qt::WindowNoState);
    // Setting this text runs storeChannel, which stores the same 0-based channel back.
    showFromStart(*channelBox_, toQString(plainText(record.chan + 1)));
    showFromStart(*ccOffsetBox_, toQString(plainText(panelRecord().cc_offset)));
    currentValueBox_->setText(QString());
    showFromStart(*noteNumberBox_, toQString(plainText(panelRecord().note_num)));
    showFromStart(*noteVelocityBox_, toQString(plainText(panelRecord().note_vel)));
    showFromStart(*noteChannelBox_, toQString(plainText(panelRecord().note_chan + 1)));
    toolStrip_->setVisible(env_.options.showToolbars());
    activateNoteBox_->setChecked(panelRecord().note_on != 0);
    // Outside ensureLoaded, the view buttons' toggled handlers lay the panel out again after the
    // stored view is checked.
    if (!kind_.fourteenBit) {
        layoutPanel();
        if (isTrue(panelRecord().view64))
            view64Button_->setChecked(true);
        else
            view32Button_->setChecked(true);
    }
    for (int i = 0; i < kind_.count; ++i) {
        // On a 14-bit panel, a settled move sends its MSB only if it differs from lastMsb_.
        setPosition(i, panelRecord().values[i]);  // a changed position is handled as a settled move
        showControllerNumber(i);
        bank_->setValueText(i, toQString(signedText(position(i))));
    }
}

void SliderPanel::storeWindowState() {
    ensureLoaded();
    PanelRecord& record = panelRecord();
    // Positions are stored as they stand on the bank, 0 at the bottom.
    for (int i = 0; i < kind_.count; ++i) record.values[i] = static_cast<std::int16_t>(position(i));
    record.note_on = activateNoteBox_->isChecked() ? 1 : 0;
    if (!kind_.fourteenBit) record.view64 = view64Button_->isChecked() ? kTrue : kFalse;
    record.win_state = isMinimized() ? 1 : isMaximized() ? 2 : 0;
    // While maximized, the frame is not stored, so the record keeps the last normal frame. Each
    // edge is held to the int16 range by toInt16.
    if (!isMaximized()) {
        const QRect frame = frameGeometry();
        record.win_left = toInt16(pxToTwips(frame.x()));
        record.win_top = toInt16(pxToTwips(frame.y()));
        record.win_width = toInt16(pxToTwips(frame.width()));
        record.win_height = toInt16(pxToTwips(frame.height()));
    }
}

void SliderPanel::setToolStripVisible(bool visible) {
    toolStrip_->setVisible(visible);
    // The strip's room in the layout comes from setup.ShowPanels, not from whether the strip is
    // visible.
    layoutPanel();
}

void SliderPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The bank always covers the whole client area; its bars and labels are placed inside it by
    // layoutPanel.
    bank_->setGeometry(rect());
    outerSize_.applyPending(*this);
    layoutPanel();
}

void SliderPanel::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    outerSize_.applyPending(*this);
}

void SliderPanel::showEvent(QShowEvent* event) {
    PanelWidget::showEvent(event);
    outerSize_.applyPending(*this);
}

void SliderPanel::layoutPanel() {
    // During a load, and for a minimized 7-bit panel, the controls keep their places.
    if (env_.state.fillingFromRecord) return;
    if (!kind_.fourteenBit && isMinimized()) return;
    // A window not shown yet has no pointer over it: its first layout, while it is being
    // shown, sets no hourglass.
    std::optional<WaitCursor> hourglass;
    if (isVisible()) hourglass.emplace();
    const int clientHeight = pxToTwips(height());
    const int clientWidth = pxToTwips(width());
    // The resize below can deliver a resize event whose layoutPanel call lands here; layingOut_
    // makes that nested call return at once.
    if (layingOut_) return;
    layingOut_ = true;
    // Repaints wait until every control is in place (the window keeps its focus).
    setUpdatesEnabled(false);

    // A frame above the screen's top edge is moved down to y 0.
    if (!isMaximized() && frameGeometry().y() < 0) move(frameGeometry().x(), 0);
    // A maximized window has no width of its own to snap back to.
    if (clientWidth > kind_.widthCap && !isMaximized())
        resize(twipsToPx(kind_.widthCap) - (frameGeometry().width() - width()), height());
    toolStrip_->setGeometry(0, 0, width(), twipsToPx(kToolStripHeight));

    const int stripRoom = env_.state.setup.ShowPanels != 0 ? kToolStripRoom : 0;
    // layout14 takes no view flag, so for 14-bit panels this value only serves the 7-bit call.
    const bool view64 = kind_.fourteenBit || view64Button_->isChecked();
    const SliderLayout layout =
        kind_.fourteenBit ? layout14(clientHeight, stripRoom) : layout7(clientHeight, stripRoom, view64);
    const int dividerX = centreDivider_->x();
    centreDivider_->setGeometry(
        dividerX, twipsToPx(layout.centreDividerTop), centreDivider_->width(),
        std::max(0, twipsToPx(layout.centreDividerBottom) - twipsToPx(layout.centreDividerTop)));
    // In the 32 view, layout7 puts the row line at clientHeight, at the bottom edge of the client
    // area.
    if (rowDivider_) rowDivider_->setGeometry(0, twipsToPx(layout.rowDividerY), width(), 1);
    // A stopped layout has fewer places than sliders. Sliders after the last place keep their
    // earlier geometry and visibility.
    for (std::size_t k = 0; k < layout.places.size(); ++k) {
        const SliderPlace& place = layout.places[k];
        const int i = static_cast<int>(k);
        if (place.moveLabel)
            bank_->setNumberGeometry(
                i, bank_->numberGeometry(i).translated(0, twipsToPx(place.labelY) - bank_->numberGeometry(i).y()));
        // moveSlider is false only for the entry that stopped the layout; it moves its label and
        // nothing else.
        if (!place.moveSlider) continue;
        if (place.visible) {
            const QRect bar = bank_->barGeometry(i);
            bank_->setBarGeometry(i,
                                  QRect(bar.x(), twipsToPx(place.sliderY), bar.width(), twipsToPx(place.sliderHeight)));
            const QRect value = bank_->valueGeometry(i);
            bank_->setValueGeometry(i, value.translated(0, twipsToPx(place.valueY) - value.y()));
        }
        // A hidden row takes its labels along: a three-digit number is wider than a slider
        // and would show between the sliders above it.
        bank_->setBarVisible(i, place.visible);
    }
    // The bank spans the whole client area, so the strip is raised to stay drawn above it.
    toolStrip_->raise();

    setUpdatesEnabled(true);
    layingOut_ = false;
}

// ---- incoming MIDI and learning ----

void SliderPanel::moveFromInput(int i, int v) {
    // The record takes the value even before loading, so ensureLoaded's loadFromRecord later shows
    // it.
    panelRecord().values[i] = static_cast<std::int16_t>(v);
    // A panel not loaded yet shows the record's values when it is.
    if (!loaded_) return;
    // The user's hand on the thumb wins; otherwise it moves as the user would move it, but
    // nothing is sent.
    if (bank_->isThumbDown(i)) return;
    // The position is held to the kind's range and stored inverted, as setPosition does.
    bank_->setValueQuietly(i, kind_.maxPosition - std::clamp(v, 0, kind_.maxPosition));
    if (env_.options.updateOption()) showPosition(i, v);
}

void SliderPanel::receiveControlChange(int channel, int controller, int value) {
    // The incoming channel is compared with the panel's 0-based channel, and messages on any other
    // channel are ignored.
    if (channel != this->channel()) return;
    const PanelRecord& record = panelRecord();
    for (int i = 0; i < kind_.count; ++i) {
        // Before loading, the base for combining the halves is the value held in the record.
        const int now = loaded_ ? position(i) : record.values[i];
        if (!kind_.fourteenBit) {
            // Every 7-bit slider set to this controller moves, so two sliders sharing a number
            // move together.
            if (ccNumber(record, i) == controller) moveFromInput(i, value);
            continue;
        }
        if (ccNumber(record, i) == controller) {
            // The received MSB is recorded, so the next move with the same MSB does not send it
            // again.
            lastMsb_[static_cast<std::size_t>(i)] = value;
            // The new MSB keeps the present low seven bits. With now = 1000 (7 * 128 + 104) and an
            // MSB of 10, the value becomes 1280 + 104 = 1384.
            moveFromInput(i, value * 128 + (now & 127));
        } else if (ccNumber(record, i + 32) == controller) {
            // The new LSB replaces the low seven bits. With now = 1000 and an LSB of 5, the value
            // becomes 896 + 5 = 901.
            moveFromInput(i, (now & ~127) + value);
        }
    }
}

bool SliderPanel::learnControlChange(int channel, int controller) {
    // False means nothing was taken. Once a slider is learning on this channel, the message counts
    // as handled even when it is refused below.
    if (learningSlider_ < 0 || channel != this->channel()) return false;
    const int i = learningSlider_;
    PanelRecord& record = panelRecord();
    const int offset = record.cc_offset;
    // Learning ends before the check, so a refused controller also restores the slider's label.
    stopLearning();
    if (controller < offset) {
        if (env_.showMessage)
            env_.showMessage("Controller " + std::to_string(controller) +
                             " cannot be learned here: this panel adds its CC offset of " + std::to_string(offset) +
                             " to every controller number, so it reaches controllers " + std::to_string(offset) +
                             " to 127 only.");
        return true;
    }
    // The stored number is the controller minus the offset. With an offset of 20, controller 30
    // stores 10, and controller 10 is refused above.
    record.ctlr[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(controller - offset);
    showControllerNumber(i);
    // The controller box has no textChanged handler, so this only shows the number already stored.
    if (selectedSlider_ == i) controllerBox_->setText(toQString(plainText(ccNumber(record, i))));
    return true;
}

void SliderPanel::startLearning(int i) {
    // A slider that was learning before gets its label back first, and its Escape shortcut is
    // released.
    stopLearning();
    learningSlider_ = i;
    bank_->setNumberText(i, QStringLiteral("?"));
    // The shortcut is parented to the panel, so Escape ends learning while the panel's window has
    // focus.
    learnEscape_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    learnEscape_->setObjectName(QStringLiteral("learnEscape"));
    connect(learnEscape_, &QShortcut::activated, this, [this] { stopLearning(); });
}

void SliderPanel::stopLearning() {
    if (learningSlider_ < 0) return;
    const int i = learningSlider_;
    learningSlider_ = -1;
    showControllerNumber(i);
    // deleteLater is used because this can run from the shortcut's own activated signal, where
    // deleting it at once would destroy the sender inside its emission.
    learnEscape_->deleteLater();
    learnEscape_ = nullptr;
}

void SliderPanel::showLearnMenu(int i, const QPoint& globalPos) {
    // The menu is told whether this slider is the one learning. Its choice starts learning on
    // slider i (true) or stops it (false).
    popUpLearnMenu(this, learningSlider_ == i, globalPos,
                   [this, i](bool start) { start ? startLearning(i) : stopLearning(); });
}

}  // namespace zelk
