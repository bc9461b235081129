#include "panels/sliders/SliderPanel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <algorithm>
#include <climits>

#include "midi/MidiPort.h"
#include "model/AppState.h"
#include "panels/keyboard/KeyCodes.h"
#include "panels/sliders/NumberText.h"
#include "panels/sliders/SliderLayout.h"
#include "panels/sliders/TextExports.h"
#include "panels/sliders/ValueMap.h"
#include "ui/PendingEvents.h"
#include "ui/Twips.h"

namespace zelk {

const SliderKind& SliderKind::sevenBit() {
    static const SliderKind k{false, 64, 127, kInverse127, 10200, 10020, 7680};
    return k;
}
const SliderKind& SliderKind::fourteen() {
    static const SliderKind k{true, 32, 16383, kInverse16383, 10300, 10065, 4710};
    return k;
}
const SliderKind& SliderKind::forPanel(int panelIndex) {
    return panelIndex >= kFirst14Bit && panelIndex < kFirstXY ? fourteen() : sevenBit();
}

namespace {

constexpr int kStripHeight = 1215;
constexpr int kMaxData = 127;

QString q(const std::string& s) { return QString::fromStdString(s); }

// Stored comments end their lines with CR LF; the box shows plain line breaks.
QString commentToBox(const std::string& s) {
    QString t = q(s);
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t;
}
std::string commentFromBox(const QString& s) {
    QString t = s;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t.toStdString();
}

double readBox(const QLineEdit* box) { return readNumber(box->text().toStdString()); }

std::int16_t toInt16(long long v) { return static_cast<std::int16_t>(std::clamp<long long>(v, SHRT_MIN, SHRT_MAX)); }

// Restores the pointer however the caller leaves.
struct HourglassGuard {
    HourglassGuard() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~HourglassGuard() { QApplication::restoreOverrideCursor(); }
    HourglassGuard(const HourglassGuard&) = delete;
    HourglassGuard& operator=(const HourglassGuard&) = delete;
};

// Setting a control's text runs its change handling, as the user's typing does.
template <class W>
W* make(QWidget* parent, const char* name, int l, int t, int w, int h) {
    auto* widget = new W(parent);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(twipRect(l, t, w, h));
    return widget;
}

QLabel* caption(QWidget* parent, const char* text, int l, int t, int w = 1000, int h = 195) {
    auto* label = new QLabel(QLatin1String(text), parent);
    label->setGeometry(twipRect(l, t, w, h));
    return label;
}

QLineEdit* lineBox(QWidget* parent, const char* name, const char* text, int l, int t, int w, int h) {
    auto* box = make<QLineEdit>(parent, name, l, t, w, h);
    box->setText(QLatin1String(text));
    return box;
}

// Colour and weight set as palette and font, not as a style sheet: a style sheet puts the
// widget on Qt's slow style-sheet path for every polish and paint.
template <class W>
W* tint(W* w, const QColor& color, int pointSize = 0) {
    QPalette pal = w->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(role, color);
    w->setPalette(pal);
    QFont f;  // only what is set here; the rest comes from the parent
    f.setBold(true);
    if (pointSize > 0) f.setPointSize(pointSize);
    w->setFont(f);
    return w;
}
const QColor kRed(0xc0, 0, 0);

QPushButton* button(QWidget* parent, const char* name, const char* text, int l, int t, int w, int h) {
    auto* b = make<QPushButton>(parent, name, l, t, w, h);
    b->setText(QLatin1String(text));
    return b;
}

}  // namespace

SliderPanel::SliderPanel(int panelIndex, PanelEnv& env, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      kind_(SliderKind::forPanel(panelIndex)),
      panelIndex_(panelIndex),
      env_(env) {
    setObjectName(QLatin1String(kind_.fourteenBit ? "sliderPanel14" : "sliderPanel7"));
    // The tool strip's places are tight: a small UI font keeps every caption readable.
    QFont small = font();
    small.setPixelSize(10);
    setFont(small);
    resize(twipsToPx(kind_.designWidth), twipsToPx(kind_.designHeight));
    buildSliders();
    buildToolStrip();
    installKeyPreview();
}

SliderPanel::~SliderPanel() = default;

int SliderPanel::position(int i) const { return kind_.maxPosition - sliders_[static_cast<std::size_t>(i)]->value(); }

void SliderPanel::setPosition(int i, int v) {
    sliders_[static_cast<std::size_t>(i)]->setValue(kind_.maxPosition - std::clamp(v, 0, kind_.maxPosition));
}

PanelRecord& SliderPanel::rec() { return env_.state.panel(panelIndex_); }

int SliderPanel::channel() { return std::min<int>(rec().chan, 15); }

void SliderPanel::buildSliders() {
    const int n = kind_.count;
    sliders_.resize(n);
    numberLabels_.resize(n);
    valueLabels_.resize(n);
    pressValue_.assign(n, 0);
    QPalette darkRed;
    darkRed.setColor(QPalette::WindowText, QColor(0x80, 0, 0));
    for (int i = 0; i < n; ++i) {
        const int k = i % 32;
        const int left = kind_.fourteenBit ? sliderLeft14(k) : sliderLeft7(k);

        auto* sb = new QScrollBar(Qt::Vertical, this);
        sb->setObjectName(QStringLiteral("VScroll1_%1").arg(i));
        // The bar's own value runs downwards (0 at the top), so arrows, keys, wheel and page
        // clicks keep their usual sense; the position is its mirror, maximum at the top.
        sb->setRange(0, kind_.maxPosition);
        sb->setSingleStep(1);
        sb->setPageStep(16);
        sb->setValue(kind_.maxPosition);
        sb->setFocusPolicy(Qt::StrongFocus);
        sb->setGeometry(twipRect(left, 180, kSliderWidth, 1900));
        sb->installEventFilter(this);
        connect(sb, &QScrollBar::valueChanged, this, [this, i, sb](int) {
            if (sb->isSliderDown())
                VScroll1_Scroll(i);
            else
                VScroll1_Change(i);
        });
        connect(sb, &QScrollBar::sliderPressed, this, [this, i, sb] { pressValue_[i] = sb->value(); });
        connect(sb, &QScrollBar::sliderReleased, this, [this, i, sb] {
            if (sb->value() != pressValue_[i]) VScroll1_Change(i);
        });
        sliders_[i] = sb;

        auto* num = new QLabel(this);
        num->setObjectName(QStringLiteral("labl_ctlr_num_%1").arg(i));
        num->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        num->setPalette(darkRed);
        QFont small = num->font();
        small.setPointSizeF(6.5);
        num->setFont(small);
        // A 7-bit label is as wide as a value label and centred on its slider, so that a
        // three-digit number shows whole (the top row's 16..31 stand 30 further left).
        const int numLeft = kind_.fourteenBit ? left : i >= 16 && i < 32 ? left - 60 : left - 30;
        num->setGeometry(twipRect(numLeft, 0, kind_.fourteenBit ? 360 : 315, 255));
        numberLabels_[i] = num;

        auto* val = new QLabel(this);
        val->setObjectName(QStringLiteral("Label1_%1").arg(i));
        val->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        val->setFont(small);
        if (kind_.fourteenBit)
            val->setGeometry(twipRect(left + kSliderWidth / 2 - 300, 2100, 600, 195));
        else
            val->setGeometry(twipRect(left - 60, 2100, 315, 195));
        valueLabels_[i] = val;
    }
    // Labels lie under the sliders, so a slider takes every click on itself and covers the
    // number labels of the row that the 32 view hides. Those labels keep their places from
    // the 64 view at the designed size until a 64 layout moves them.
    const SliderLayout designed = kind_.fourteenBit ? layout14(kind_.designHeight, kToolStripRoom)
                                                    : layout7(kind_.designHeight, kToolStripRoom, true);
    for (int i = 0; i < n; ++i) {
        const SliderPlace& p = designed.places[static_cast<std::size_t>(i)];
        numberLabels_[i]->move(numberLabels_[i]->x(), twipsToPx(p.labelY));
        numberLabels_[i]->lower();
        valueLabels_[i]->lower();
    }
    line1_ = new QFrame(this);
    line1_->setObjectName(QStringLiteral("Line1"));
    line1_->setFrameShape(QFrame::VLine);
    line1_->setGeometry(twipRect(kind_.fourteenBit ? 5010 : 4980, 0, 15, 1000));
    if (!kind_.fourteenBit) {
        line2_ = new QFrame(this);
        line2_->setObjectName(QStringLiteral("Line2"));
        line2_->setFrameShape(QFrame::HLine);
    }
}

void SliderPanel::buildToolStrip() {
    const bool k14 = kind_.fourteenBit;
    strip_ = new QWidget(this);
    strip_->setObjectName(QStringLiteral("SSPanel1"));
    strip_->setAutoFillBackground(true);
    strip_->setGeometry(0, 0, width(), twipsToPx(kStripHeight));
    QWidget* s = strip_;

    if (k14) {
        tint(caption(s, "CC msb:", 30, 30, 1000, 300), kRed);
        text11_ = lineBox(s, "Text11", "11", 1050, 30, 465, 345);
        tint(caption(s, "CC  lsb:", 30, 360, 1000, 300), kRed);
        text12_ = lineBox(s, "Text12", "12", 1050, 330, 465, 345);
        tint(text12_, kRed);
        caption(s, "Current Value", 1740, 0, 1300, 180);
        text6_ = lineBox(s, "Text6", "", 1710, 180, 1305, 345);
        caption(s, "Control Comment", 1710, 510, 1400, 180);
        text3_ = make<QPlainTextEdit>(s, "Text3", 120, 690, 5355, 525);
        text3_->setPlainText(QStringLiteral("text3"));
        button(s, "ValuesList_button", "Values List", 3120, 30, 975, 285);
        button(s, "ccCallButton", "CCs Instr Call", 3120, 330, 1095, 285);
        button(s, "PfieldButton", "P-fields", 4290, 30, 705, 285);
        button(s, "Send_button", "Send Current CCs", 4290, 330, 1455, 285);
    } else {
        tint(caption(s, "CC:", 60, 30, 825, 495), kRed, 18);
        text11_ = lineBox(s, "Text11", "11", 870, 30, 735, 495);
        caption(s, "Current Value", 1770, 0, 1300, 210);
        text6_ = lineBox(s, "Text6", "", 1770, 210, 1305, 345);
        caption(s, "Control Comment", 90, 540, 1400, 180);
        text3_ = make<QPlainTextEdit>(s, "Text3", 60, 720, 5535, 495);
        text3_->setPlainText(QStringLiteral("Text3"));
        button(s, "ValuesList_button", "Values List", 3120, 0, 975, 285);
        button(s, "ccCallButton", "CCs Instr Call", 3120, 300, 1095, 285);
        button(s, "PfieldButton", "P-fields", 4260, 0, 705, 285);
        button(s, "Send_button", "Send Current CCs", 4260, 300, 1455, 285);
    }
    // The 7-bit CC box is as large as its caption; the 14-bit one is of ordinary size.
    tint(text11_, kRed, k14 ? 0 : 18);
    tint(text6_, kRed);
    text6_->setAlignment(Qt::AlignCenter);
    tint(text3_, QColor(0x80, 0, 0));

    auto* note = make<QFrame>(s, "NoteFrame", 5760, k14 ? -30 : 30, 1515, 1185);
    note->setFrameShape(QFrame::StyledPanel);
    caption(note, "Send Note-On", 60, 0, 1300);
    caption(note, "Chan.", 450, 240, 500);
    text10_ = lineBox(note, "Text10", "1", 990, 210, 435, 255);
    caption(note, "Num.", 60, 480, 480);
    text8_ = lineBox(note, "Text8", "60", 540, 450, 435, 255);
    caption(note, "Vel.", 450, 690, 500);
    text9_ = lineBox(note, "Text9", "96", 990, 660, 435, 255);
    noteOnCeck_ = make<QCheckBox>(note, "NoteOnCeck", 90, 930, 1380, 225);
    noteOnCeck_->setText(QStringLiteral("Activate Note"));

    auto* range = make<QFrame>(s, "RangeFrame", 7320, k14 ? 360 : 420, 1275, 765);
    range->setFrameShape(QFrame::StyledPanel);
    QLabel* rangeCaption = caption(range, "Ctrl Range", 60, 0, 1100);
    QPalette blue = rangeCaption->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    rangeCaption->setPalette(blue);
    caption(range, "Min:", 60, 210, 360);
    text4_ = lineBox(range, "Text4", "Text4", 420, 180, 795, 255);
    caption(range, "Max:", 60, 480, 360);
    text5_ = lineBox(range, "Text5", "Text5", 420, 450, 795, 255);

    if (k14) {
        caption(s, "CC offset", 7290, 90, 780);
        text1_ = lineBox(s, "Text1", "0", 8070, 30, 435, 285);
        caption(s, "Chan", 8880, 120, 480);
        text2_ = lineBox(s, "Text2", "1", 9360, 90, 435, 285);
        caption(s, "Expon Curve", 8820, 600, 1065);
        text7_ = lineBox(s, "Text7", "Linear", 8820, 780, 1065, 315);
    } else {
        vie32_ = make<QRadioButton>(s, "vie32", 7470, 30, 1000, 195);
        vie32_->setText(QStringLiteral("view32"));
        view64_ = make<QRadioButton>(s, "view64", 7470, 210, 1000, 195);
        view64_->setText(QStringLiteral("view64"));
        view64_->setChecked(true);
        caption(s, "Chan", 8550, 60, 480);
        text2_ = lineBox(s, "Text2", "1", 8640, 240, 435, 285);
        caption(s, "CC offset", 9060, 60, 780);
        text1_ = lineBox(s, "Text1", "0", 9270, 240, 435, 285);
        caption(s, "Expon Curve", 8670, 630, 1065);
        text7_ = lineBox(s, "Text7", "Linear", 8670, 840, 1065, 315);
    }

    // Handlers connect after the initial texts: a designed text is no edit.
    connect(text2_, &QLineEdit::textChanged, this, [this] { Text2_Change(); });
    connect(text3_, &QPlainTextEdit::textChanged, this, [this] { Text3_Change(); });
    connect(text4_, &QLineEdit::textChanged, this, [this] { Text4_Change(); });
    connect(text5_, &QLineEdit::textChanged, this, [this] { Text5_Change(); });
    connect(text7_, &QLineEdit::textChanged, this, [this] { Text7_Change(); });
    text11_->installEventFilter(this);
    text1_->installEventFilter(this);
    if (text12_) text12_->installEventFilter(this);
    connect(noteOnCeck_, &QCheckBox::toggled, this, [this] { NoteOnCeck_Click(); });
    if (vie32_) {
        connect(vie32_, &QRadioButton::toggled, this, [this](bool on) {
            if (on) layoutPanel();
        });
        connect(view64_, &QRadioButton::toggled, this, [this](bool on) {
            if (on) layoutPanel();
        });
    }
    connect(s->findChild<QPushButton*>(QStringLiteral("Send_button")), &QPushButton::clicked, this,
            [this] { Send_button_Click(); });
    connect(s->findChild<QPushButton*>(QStringLiteral("ccCallButton")), &QPushButton::clicked, this,
            [this] { exportBlock(0); });
    connect(s->findChild<QPushButton*>(QStringLiteral("PfieldButton")), &QPushButton::clicked, this,
            [this] { exportBlock(1); });
    connect(s->findChild<QPushButton*>(QStringLiteral("ValuesList_button")), &QPushButton::clicked, this,
            [this] { exportBlock(2); });
}

// The 7-bit window sees every key before its controls do: each focusable control passes its
// keys on first and then handles them as usual.
void SliderPanel::installKeyPreview() {
    if (kind_.fourteenBit) return;
    for (QScrollBar* sb : sliders_) sb->installEventFilter(this);
    for (QLineEdit* box : findChildren<QLineEdit*>()) box->installEventFilter(this);
    for (QAbstractButton* b : findChildren<QAbstractButton*>()) b->installEventFilter(this);
    text3_->installEventFilter(this);
}

bool SliderPanel::childHasFocus() const {
    const QWidget* f = QApplication::focusWidget();
    return f && f != this && isAncestorOf(f);
}

void SliderPanel::forwardKey(QKeyEvent* event, bool down) {
    if (!env_.keys) return;
    if (!down && event->isAutoRepeat()) return;  // a held key goes up once
    const int code = virtualKeyCode(*event);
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
    const QEvent::Type t = event->type();
    if ((t == QEvent::KeyPress || t == QEvent::KeyRelease) && !kind_.fourteenBit && watched != this) {
        forwardKey(static_cast<QKeyEvent*>(event), t == QEvent::KeyPress);
        return false;
    }
    if (t == QEvent::FocusIn) {
        for (int i = 0; i < kind_.count; ++i)
            if (watched == sliders_[i]) VScroll1_GotFocus(i);
    } else if (t == QEvent::FocusOut) {
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
            if (watched == text11_)
                Text11_LostFocus();
            else if (watched == text1_)
                Text1_LostFocus();
            else if (text12_ && watched == text12_)
                Text12_LostFocus();
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- slider events ----

void SliderPanel::showMoved(int i, int v) {
    valueLabels_[i]->setText(q(signedText(v)));
    const double x = readBox(text7_);
    const PanelRecord& r = rec();
    if (x > 0)
        text6_->setText(q(fmtValue(cut7(scaleCurve(v, kind_.fullScale, r.min_val[i], r.max_val[i], x)))));
    else
        text6_->setText(q(fmtValue(scaleLinear(v, kind_.fullScale, r.min_val[i], r.max_val[i]))));
}

void SliderPanel::sendController(int i, int v) {
    const int status = kControlChange + channel();
    const PanelRecord& r = rec();
    if (!kind_.fourteenBit) {
        env_.port.sendShortMessage(status, ccNumber(r, i), v);
        return;
    }
    const MsbLsb p = split14(v);
    if (p.msb != lastMsb_[i]) {
        env_.port.sendShortMessage(status, ccNumber(r, i), p.msb);
        lastMsb_[i] = p.msb;
    }
    env_.port.sendShortMessage(status, ccNumber(r, i + 32), p.lsb);
}

void SliderPanel::VScroll1_Change(int i) {
    const int v = position(i);
    if (env_.options.updateOption()) showMoved(i, v);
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

void SliderPanel::VScroll1_Scroll(int i) {
    const int v = position(i);
    if (env_.options.updateOption() && env_.options.updateAlways()) showMoved(i, v);
    sendController(i, v);
}

void SliderPanel::VScroll1_GotFocus(int i) {
    if (!env_.options.updateOption()) return;
    selSlider_ = i;
    const PanelRecord& r = rec();
    text11_->setText(q(plainText(ccNumber(r, i))));
    if (text12_) text12_->setText(q(plainText(ccNumber(r, i + 32))));
    // Each box's own change handling stores its text back into slider i.
    text3_->setPlainText(commentToBox(rec().comments[i]));
    text4_->setText(q(fmtValue(cut7(rec().min_val[i]))));
    text5_->setText(q(fmtValue(cut7(rec().max_val[i]))));
    text6_->setText(q(fmtValue(scaleLinear(position(i), kind_.fullScale, rec().min_val[i], rec().max_val[i]))));
    text7_->setText(rec().curve[i] > 0 ? q(fmtValue(cut7(rec().curve[i]))) : QStringLiteral("Linear"));
}

// ---- box handlers ----

void SliderPanel::Text11_LostFocus() {
    PanelRecord& r = rec();
    const int s = selSlider_;
    // The sum with the offset stays a MIDI controller number.
    const long long room = std::max(0, kMaxData - int(r.cc_offset));
    const long long n = std::clamp<long long>(roundHalfEven(readBox(text11_) - r.cc_offset), 0, room);
    r.ctlr[s] = static_cast<std::uint8_t>(n);
    numberLabels_[s]->setText(q(signedText(ccNumber(r, s))));
}

void SliderPanel::Text12_LostFocus() {
    PanelRecord& r = rec();
    const long long room = std::max(0, kMaxData - int(r.cc_offset));
    const long long n = std::clamp<long long>(roundHalfEven(readBox(text12_) - r.cc_offset), 0, room);
    r.ctlr[selSlider_ + 32] = static_cast<std::uint8_t>(n);
}

void SliderPanel::Text1_LostFocus() {
    PanelRecord& r = rec();
    r.cc_offset = static_cast<std::uint8_t>(std::clamp<long long>(roundHalfEven(readBox(text1_)), 0, kMaxData));
    for (int i = 0; i < kind_.count; ++i) numberLabels_[i]->setText(q(signedText(ccNumber(r, i))));
}

void SliderPanel::Text2_Change() {
    // An empty box while retyping reads as channel 1.
    rec().chan = static_cast<std::uint8_t>(std::clamp<long long>(roundHalfEven(readBox(text2_) - 1), 0, 15));
}

void SliderPanel::Text3_Change() { rec().comments[selSlider_] = commentFromBox(text3_->toPlainText()); }

void SliderPanel::Text4_Change() { rec().min_val[selSlider_] = readSingle(text4_->text().toStdString()); }

void SliderPanel::Text5_Change() { rec().max_val[selSlider_] = readSingle(text5_->text().toStdString()); }

void SliderPanel::Text7_Change() {
    float x = readSingle(text7_->text().toStdString());
    if (x >= 1.0f) x = 0.99f;
    if (x < 0.0f) x = 0.0f;
    rec().curve[selSlider_] = x;
}

void SliderPanel::NoteOnCeck_Click() {
    long long ch = roundHalfEven(readBox(text10_) - 1);
    const int note = static_cast<int>(std::clamp<long long>(roundHalfEven(readBox(text8_)), 0, kMaxData));
    const int vel = static_cast<int>(std::clamp<long long>(roundHalfEven(readBox(text9_)), 0, kMaxData));
    if (ch < 0) {
        text10_->setText(QStringLiteral("1"));
        ch = 0;
    } else if (ch > 15) {
        text10_->setText(QStringLiteral("16"));
        ch = 15;
    }
    PanelRecord& r = rec();
    r.note_chan = static_cast<std::uint8_t>(ch);
    r.note_num = static_cast<std::uint8_t>(note);
    r.note_vel = static_cast<std::uint8_t>(vel);
    const int status = (noteOnCeck_->isChecked() ? kNoteOn : kNoteOff) + int(ch);
    env_.port.sendShortMessage(status, note, vel);
}

void SliderPanel::Send_button_Click() {
    const bool autoNote = env_.options.autoNote();
    if (autoNote) {
        env_.port.sendShortMessage(kNoteOn + channel(), kAutoNote, kAutoNoteVelocity);
        processPendingEvents();
    }
    const int status = kControlChange + channel();
    for (int i = 0; i < kind_.count; ++i) {
        const int v = position(i);
        const PanelRecord& r = rec();
        if (kind_.fourteenBit) {
            // Both halves every time; LastMsb is left as it is.
            const MsbLsb p = split14(v);
            env_.port.sendShortMessage(status, ccNumber(r, i), p.msb);
            env_.port.sendShortMessage(status, ccNumber(r, i + 32), p.lsb);
        } else {
            env_.port.sendShortMessage(status, ccNumber(r, i), v);
        }
        processPendingEvents();
    }
    if (autoNote) {
        processPendingEvents();
        env_.port.sendShortMessage(kNoteOff + channel(), kAutoNote, 0);
    }
}

void SliderPanel::exportBlock(int which) {
    std::vector<int> positions(static_cast<std::size_t>(kind_.count));
    for (int i = 0; i < kind_.count; ++i) positions[i] = position(i);
    const PanelRecord& r = rec();
    const auto items = sliderExportItems(r, positions);
    const ExportStyle style = sliderExportStyle(kind_.fullScale);
    std::string block;
    switch (which) {
        case 0:
            block = ccCallBlock(r.chan, items, style);
            break;
        case 1:
            block = pFieldsBlock(items, style);
            break;
        default:
            block = valuesListBlock(r.chan, items, style);
            break;
    }
    env_.board.appendText(block);
}

// ---- window ----

void SliderPanel::ensureLoaded() {
    if (loaded_) return;
    loaded_ = true;
    const int number = kind_.fourteenBit ? panelIndex_ - 3 : panelIndex_ + 1;
    setWindowTitle(q((kind_.fourteenBit ? "14bit Slider" : "7bit Slider") + std::string(" ") + signedText(number)));
    // A load inside the shell's own filling leaves its Updating as it found it.
    const bool wasUpdating = env_.state.fillingFromRecord;
    env_.state.fillingFromRecord = true;
    loadFromRecord();
    Text1_LostFocus();
    env_.state.fillingFromRecord = wasUpdating;
    // The first movement of every slider sends its msb.
    lastMsb_.fill(-1);
}

void SliderPanel::setVisible(bool visible) {
    // Loading comes before the first showing, so that the first layout sees the stored view.
    if (visible) ensureLoaded();
    QWidget::setVisible(visible);
}

void SliderPanel::loadFromRecord() {
    ensureLoaded();
    PanelRecord& r = rec();
    const bool maximized = isMaximized();
    if (!maximized && (kind_.fourteenBit || !isMinimized())) {
        move(twipsToPx(r.win_left), twipsToPx(r.win_top));
        outerSize_.set(*this, QSize(twipsToPx(r.win_width), twipsToPx(r.win_height)));
    }
    setWindowState(r.win_state == 1 ? Qt::WindowMinimized : r.win_state == 2 ? Qt::WindowMaximized : Qt::WindowNoState);
    text2_->setText(q(plainText(r.chan + 1)));
    text1_->setText(q(plainText(rec().cc_offset)));
    text6_->setText(QString());
    text8_->setText(q(plainText(rec().note_num)));
    text9_->setText(q(plainText(rec().note_vel)));
    text10_->setText(q(plainText(rec().note_chan + 1)));
    strip_->setVisible(env_.options.showToolbars());
    noteOnCeck_->setChecked(rec().note_on != 0);
    if (!kind_.fourteenBit) {
        layoutPanel();
        if (isTrue(rec().view64))
            view64_->setChecked(true);
        else
            vie32_->setChecked(true);
    }
    for (int i = 0; i < kind_.count; ++i) {
        setPosition(i, rec().values[i]);  // a changed position runs its Change handling
        numberLabels_[i]->setText(q(signedText(ccNumber(rec(), i))));
        valueLabels_[i]->setText(q(signedText(position(i))));
    }
}

void SliderPanel::storeWindowState() {
    ensureLoaded();
    PanelRecord& r = rec();
    for (int i = 0; i < kind_.count; ++i) r.values[i] = static_cast<std::int16_t>(position(i));
    r.note_on = noteOnCeck_->isChecked() ? 1 : 0;
    if (!kind_.fourteenBit) r.view64 = view64_->isChecked() ? kTrue : kFalse;
    r.win_state = isMinimized() ? 1 : isMaximized() ? 2 : 0;
    if (!isMaximized()) {
        const QRect g = frameGeometry();
        r.win_left = toInt16(pxToTwips(g.x()));
        r.win_top = toInt16(pxToTwips(g.y()));
        r.win_width = toInt16(pxToTwips(g.width()));
        r.win_height = toInt16(pxToTwips(g.height()));
    }
}

void SliderPanel::setToolStripVisible(bool visible) {
    strip_->setVisible(visible);
    layoutPanel();
}

void SliderPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    outerSize_.applyPending(*this);
    layoutPanel();
}

void SliderPanel::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    outerSize_.applyPending(*this);
}

void SliderPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    outerSize_.applyPending(*this);
}

void SliderPanel::layoutPanel() {
    if (env_.state.fillingFromRecord) return;
    if (!kind_.fourteenBit && isMinimized()) return;
    HourglassGuard hourglass;
    const int a = pxToTwips(height());
    const int w = pxToTwips(width());
    if (layingOut_) return;
    layingOut_ = true;
    // Repaints wait until every control is in place (the window keeps its focus).
    setUpdatesEnabled(false);

    if (!isMaximized() && frameGeometry().y() < 0) move(frameGeometry().x(), 0);
    // A maximized window has no width of its own to snap back to.
    if (w > kind_.widthCap && !isMaximized())
        resize(twipsToPx(kind_.widthCap) - (frameGeometry().width() - width()), height());
    strip_->setGeometry(0, 0, width(), twipsToPx(kStripHeight));

    const int d = env_.state.setup.ShowPanels != 0 ? kToolStripRoom : 0;
    const bool view64 = kind_.fourteenBit || view64_->isChecked();
    const SliderLayout lay = kind_.fourteenBit ? layout14(a, d) : layout7(a, d, view64);
    const int lineX = line1_->x();
    line1_->setGeometry(lineX, twipsToPx(lay.line1Top), line1_->width(),
                        std::max(0, twipsToPx(lay.line1Bottom) - twipsToPx(lay.line1Top)));
    if (line2_) line2_->setGeometry(0, twipsToPx(lay.line2Y), width(), 1);
    for (std::size_t i = 0; i < lay.places.size(); ++i) {
        const SliderPlace& p = lay.places[i];
        QScrollBar* sb = sliders_[i];
        QLabel* num = numberLabels_[i];
        QLabel* val = valueLabels_[i];
        if (p.moveLabel) num->move(num->x(), twipsToPx(p.labelY));
        if (!p.moveSlider) continue;
        if (p.visible) {
            sb->setGeometry(sb->x(), twipsToPx(p.sliderY), sb->width(), twipsToPx(p.sliderH));
            val->move(val->x(), twipsToPx(p.valueY));
        }
        sb->setVisible(p.visible);
        val->setVisible(p.visible);
    }
    strip_->raise();

    setUpdatesEnabled(true);
    layingOut_ = false;
}

void SliderPanel::closeEvent(QCloseEvent* event) {
    // The window object lives on: the main window's switch hides it and marks it closed.
    // Without that switch a close would leave the switch out of step, so it is refused.
    event->ignore();
    if (!env_.uncheckPanelSwitch) return;
    env_.uncheckPanelSwitch(panelIndex_);
    storeWindowState();
}

}  // namespace zelk
