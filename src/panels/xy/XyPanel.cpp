#include "panels/xy/XyPanel.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <algorithm>
#include <limits>

#include "midi/MidiPort.h"
#include "model/AppState.h"
#include "panels/keyboard/KeyCodes.h"
#include "panels/sliders/NumberText.h"
#include "panels/sliders/TextExports.h"
#include "panels/sliders/ValueMap.h"
#include "panels/xy/PadMath.h"
#include "panels/xy/XyPad.h"
#include "ui/PendingEvents.h"
#include "ui/Twips.h"

namespace zelk {

namespace {

constexpr int kClientWidthTwips = 9885;
constexpr int kClientHeightTwips = 6390;
constexpr int kToolStripHeightTwips = 1215;
constexpr std::array<int, 4> kPadLeft{360, 2760, 5160, 7560};
constexpr std::array<int, 2> kPadTop{1260, 3840};
constexpr std::array<int, 2> kXRowTop{3240, 5880};
constexpr std::array<int, 2> kYRowTop{3480, 6120};
constexpr int kRowHeight = 240;

const QColor kRed(255, 0, 0);
const QColor kDarkRed(128, 0, 0);
const QColor kDarkBlue(0, 0, 128);
const QColor kBlue(0, 0, 255);

QString qs(const std::string& s) { return QString::fromStdString(s); }
std::string text(const QLineEdit* box) { return box->text().toStdString(); }
std::string text(const QPlainTextEdit* box) { return box->toPlainText().toStdString(); }

// A comment as stored: line breaks are CR LF. The raw document text keeps characters that
// the plain-text form would change (a no-break space stays one).
std::string storedComment(const QPlainTextEdit* box) {
    QString t = box->document()->toRawText();
    t.replace(QChar::ParagraphSeparator, QChar('\n')).replace(QChar::LineSeparator, QChar('\n'));
    t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return t.toStdString();
}
QString shownComment(const std::string& stored) {
    return qs(stored).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

void setColor(QWidget* w, QPalette::ColorRole role, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(role, c);
    w->setPalette(p);
}

QFont sized(QFont f, double points, bool bold) {
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// The design places were drawn for a narrower system font: a caption wider than its place
// is set a little smaller until it shows whole.
void fitCaption(QLabel* l) {
    constexpr double kSmallest = 6.0;
    QFont f = l->font();
    while (QFontMetrics(f).horizontalAdvance(l->text()) > l->contentsRect().width() && f.pointSizeF() > kSmallest)
        f.setPointSizeF(f.pointSizeF() - 0.25);
    l->setFont(f);
}

void fitCaption(QCheckBox* c) {
    constexpr double kSmallest = 6.0;
    QFont f = c->font();
    while (c->sizeHint().width() > c->width() && f.pointSizeF() > kSmallest) {
        f.setPointSizeF(f.pointSizeF() - 0.25);
        c->setFont(f);
    }
}

std::int16_t toInt16(long long v) {
    return static_cast<std::int16_t>(
        std::clamp<long long>(v, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

}  // namespace

XyPanel::XyPanel(int panelIndex, PanelEnv& env, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), panelIndex_(panelIndex), env_(env) {
    setObjectName(QStringLiteral("xyPanel"));
    // The caption is given when the object is made: a setup opened before the first showing
    // renames the window, and that showing must keep the new name.
    setWindowTitle(QStringLiteral("XYin ") + qs(signedText(panelIndex_ - 5)));
    resize(twipsToPx(kClientWidthTwips), twipsToPx(kClientHeightTwips));
    setFont(sized(font(), 8.25, false));  // the controls' design size
    // Pads first: they come first in the focus order, so a shown window never starts with
    // the focus in a box whose leaving would write into the selected pad.
    buildPads();
    buildToolStrip();
    connectHandlers();
}

XyPanel::~XyPanel() = default;

PanelRecord& XyPanel::rec() { return env_.state.panel(panelIndex_); }

void XyPanel::buildPads() {
    for (int k = 0; k < kPadCount; ++k) {
        const int left = kPadLeft[static_cast<std::size_t>(k % 4)];
        const int row = k / 4;
        auto* pad = new XyPad(*this, k, this);
        pad->move(twipsToPx(left), twipsToPx(kPadTop[static_cast<std::size_t>(row)]));
        Picture1[static_cast<std::size_t>(k)] = pad;

        auto label = [&](const QString& name, int dx, int top, int width, Qt::Alignment align) {
            auto* l = new QLabel(this);
            l->setObjectName(name);
            l->setGeometry(twipRect(left + dx, top, width, kRowHeight));
            l->setAlignment(align | Qt::AlignVCenter);
            return l;
        };
        const int xTop = kXRowTop[static_cast<std::size_t>(row)];
        const int yTop = kYRowTop[static_cast<std::size_t>(row)];
        label(QStringLiteral("XCaption_%1").arg(k), 0, xTop, 180, Qt::AlignLeft)->setText(QStringLiteral("X:"));
        label(QStringLiteral("YCaption_%1").arg(k), 0, yTop, 180, Qt::AlignLeft)->setText(QStringLiteral("Y:"));
        for (int axis = 0; axis < 2; ++axis) {
            const int n = 2 * k + axis;
            QLabel* l = label(QStringLiteral("labl_ctlr_num_%1").arg(n), 180, axis ? yTop : xTop, 255, Qt::AlignLeft);
            setColor(l, QPalette::WindowText, kDarkRed);
            labl_ctlr_num[static_cast<std::size_t>(n)] = l;
        }
        label1[static_cast<std::size_t>(k)] =
            label(QStringLiteral("label1_%1").arg(k), 540, xTop, 450, Qt::AlignHCenter);
        Ylabel[static_cast<std::size_t>(k)] =
            label(QStringLiteral("Ylabel_%1").arg(k), 600, yTop, 450, Qt::AlignHCenter);
        QLabel* vx = label(QStringLiteral("ValoreX_%1").arg(k), 1080, xTop, 915, Qt::AlignLeft);
        QLabel* vy = label(QStringLiteral("ValoreY_%1").arg(k), 1080, yTop, 915, Qt::AlignLeft);
        setColor(vx, QPalette::WindowText, kDarkBlue);
        setColor(vy, QPalette::WindowText, kDarkBlue);
        ValoreX[static_cast<std::size_t>(k)] = vx;
        ValoreY[static_cast<std::size_t>(k)] = vy;
    }
}

void XyPanel::buildToolStrip() {
    SSPanel1 = new QWidget(this);
    SSPanel1->setObjectName(QStringLiteral("SSPanel1"));
    SSPanel1->setGeometry(twipRect(0, 0, kClientWidthTwips, kToolStripHeightTwips));

    auto label = [](QWidget* parent, const char* name, const char* caption, QRect place) {
        auto* l = new QLabel(QString::fromLatin1(caption), parent);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(place);
        return l;
    };
    auto line = [](QWidget* parent, const char* name, const char* initial, QRect place) {
        auto* e = new QLineEdit(QString::fromLatin1(initial), parent);
        e->setObjectName(QString::fromLatin1(name));
        e->setGeometry(place);
        return e;
    };
    auto multi = [](QWidget* parent, const char* name, const char* initial, QRect place) {
        auto* e = new QPlainTextEdit(QString::fromLatin1(initial), parent);
        e->setObjectName(QString::fromLatin1(name));
        e->setGeometry(place);
        e->setTabChangesFocus(true);
        e->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        e->document()->setDocumentMargin(1);  // room for a line in a one-line-high box
        return e;
    };
    auto button = [](QWidget* parent, const char* name, const char* caption, QRect place) {
        auto* b = new QPushButton(QString::fromLatin1(caption), parent);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(place);
        return b;
    };

    const QFont big = sized(font(), 12, true);
    QLabel* l2 = label(SSPanel1, "Label2", "X CC:", twipRect(150, 30, 765, 285));
    Text14 = multi(SSPanel1, "Text14", "14\n", twipRect(870, 30, 555, 345));
    QLabel* l11 = label(SSPanel1, "Label11", "Y CC:", twipRect(150, 360, 765, 255));
    Text15 = multi(SSPanel1, "Text15", "15\n", twipRect(870, 330, 555, 345));
    for (QWidget* w : {static_cast<QWidget*>(l2), static_cast<QWidget*>(Text14), static_cast<QWidget*>(l11),
                       static_cast<QWidget*>(Text15)}) {
        w->setFont(big);
        setColor(w, QPalette::WindowText, kRed);
        setColor(w, QPalette::Text, kRed);
    }

    ValuesList_button = button(SSPanel1, "ValuesList_button", "Values List", twipRect(1470, 0, 975, 285));
    ccCallButton = button(SSPanel1, "ccCallButton", "CCs Instr Call", twipRect(1470, 300, 1125, 285));
    PfieldButton = button(SSPanel1, "PfieldButton", "P-fields", twipRect(2730, 0, 705, 285));
    Send_button = button(SSPanel1, "Send_button", "Send Current CCs", twipRect(2730, 300, 1575, 285));

    const QFont comment = sized(font(), 8.25, true);
    QLabel* l17 = label(SSPanel1, "Label17", "X:", twipRect(120, 690, 180, 255));
    Text3 = multi(SSPanel1, "Text3", "", twipRect(300, 660, 5145, 285));
    QLabel* l18 = label(SSPanel1, "Label18", "Y:", twipRect(120, 960, 180, 255));
    Text13 = multi(SSPanel1, "Text13", "", twipRect(300, 930, 5145, 285));
    for (QLabel* l : {l17, l18}) setColor(l, QPalette::WindowText, kBlue);
    for (QPlainTextEdit* e : {Text3, Text13}) {
        e->setFont(comment);
        setColor(e, QPalette::Text, kDarkRed);
    }

    QLabel* l4 = label(SSPanel1, "Label4", "CC offset", twipRect(4320, 60, 780, 255));
    l4->setAlignment(Qt::AlignCenter);
    Text1 = line(SSPanel1, "Text1", "0", twipRect(5100, 30, 435, 285));

    auto* noteFrame = new QGroupBox(QStringLiteral("Send Note-On"), SSPanel1);
    noteFrame->setObjectName(QStringLiteral("NoteFrame"));
    noteFrame->setGeometry(twipRect(5640, 30, 1515, 1155));
    label(noteFrame, "NumLabel", "Num.", twipRect(90, 240, 540, 255));
    Text8 = line(noteFrame, "Text8", "60", twipRect(720, 210, 675, 255));
    label(noteFrame, "ChanLabel", "Chan.", twipRect(90, 480, 540, 255));
    Text10 = line(noteFrame, "Text10", "1", twipRect(720, 450, 675, 255));
    label(noteFrame, "VelLabel", "Vel.", twipRect(90, 720, 540, 255));
    Text9 = line(noteFrame, "Text9", "96", twipRect(720, 690, 675, 255));
    NoteOnCeck = new QCheckBox(QStringLiteral("Activate Note"), noteFrame);
    NoteOnCeck->setObjectName(QStringLiteral("NoteOnCeck"));
    NoteOnCeck->setGeometry(twipRect(90, 900, 1395, 240));

    auto* range = new QGroupBox(QStringLiteral("Ctrl Range"), SSPanel1);
    range->setObjectName(QStringLiteral("RangeFrame"));
    range->setGeometry(twipRect(7290, 30, 1305, 1125));
    range->setStyleSheet(QStringLiteral("QGroupBox::title { color: rgb(0, 0, 255); }"));
    label(range, "Label5", "X-min:", twipRect(60, 210, 480, 255));
    Text4 = line(range, "Text4", "Text4", twipRect(540, 180, 675, 255));
    label(range, "Label6", "X-max:", twipRect(60, 390, 480, 255));
    Text5 = line(range, "Text5", "Text5", twipRect(540, 390, 675, 240));
    label(range, "Label13", "Y-min:", twipRect(60, 630, 480, 255));
    Text6 = line(range, "Text6", "Text6", twipRect(540, 600, 675, 255));
    label(range, "Label14", "Y-max:", twipRect(60, 810, 480, 255));
    Text11 = line(range, "Text11", "Text11", twipRect(540, 810, 675, 255));

    auto* expo = new QGroupBox(QStringLiteral("Expon Curve"), SSPanel1);
    expo->setObjectName(QStringLiteral("CurveFrame"));
    expo->setGeometry(twipRect(8640, 330, 1215, 825));
    label(expo, "Label15", "X:", twipRect(90, 240, 150, 255));
    Text7 = line(expo, "Text7", "Linear", twipRect(240, 210, 885, 285));
    label(expo, "Label16", "Y:", twipRect(90, 510, 150, 255));
    Text12 = line(expo, "Text12", "Linear", twipRect(240, 480, 885, 285));

    QLabel* l3 = label(SSPanel1, "Label3", "Chan", twipRect(8940, 90, 510, 255));
    l3->setAlignment(Qt::AlignCenter);
    Text2 = line(SSPanel1, "Text2", "1", twipRect(9450, 60, 375, 285));

    for (QLabel* l : SSPanel1->findChildren<QLabel*>()) fitCaption(l);
    fitCaption(NoteOnCeck);
}

void XyPanel::connectHandlers() {
    // Program sets run the same handling as typing: every handler hangs on textChanged.
    auto single = [this](QLineEdit* box, auto store) {
        connect(box, &QLineEdit::textChanged, this, [this, box, store] { store(rec(), st_.SelPad, text(box)); });
    };
    single(Text4, [](PanelRecord& r, int s, const std::string& t) { r.min_val[s] = readSingle(t); });
    single(Text5, [](PanelRecord& r, int s, const std::string& t) { r.max_val[s] = readSingle(t); });
    single(Text6, [](PanelRecord& r, int s, const std::string& t) { r.min_val[padY(s)] = readSingle(t); });
    single(Text11, [](PanelRecord& r, int s, const std::string& t) { r.max_val[padY(s)] = readSingle(t); });
    single(Text7, [](PanelRecord& r, int s, const std::string& t) { r.curve[s] = storedExponent(t); });
    // The Y exponent box stores its axis's exponent as the X box does.
    single(Text12, [](PanelRecord& r, int s, const std::string& t) { r.curve[padY(s)] = storedExponent(t); });
    connect(Text3, &QPlainTextEdit::textChanged, this, [this] { rec().comments[st_.SelPad] = storedComment(Text3); });
    connect(Text13, &QPlainTextEdit::textChanged, this,
            [this] { rec().comments[padY(st_.SelPad)] = storedComment(Text13); });
    connect(Text2, &QLineEdit::textChanged, this, &XyPanel::Text2_Change);
    for (QWidget* w : {static_cast<QWidget*>(Text1), static_cast<QWidget*>(Text14), static_cast<QWidget*>(Text15)})
        w->installEventFilter(this);

    connect(NoteOnCeck, &QCheckBox::toggled, this, &XyPanel::NoteOnCeck_Click);
    connect(Send_button, &QPushButton::clicked, this, &XyPanel::Send_button_Click);
    connect(ccCallButton, &QPushButton::clicked, this, &XyPanel::ccCallButton_Click);
    connect(PfieldButton, &QPushButton::clicked, this, &XyPanel::PfieldButton_Click);
    connect(ValuesList_button, &QPushButton::clicked, this, &XyPanel::ValuesList_button_Click);
}

bool XyPanel::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::FocusOut) {
        // Leaving for another window or a context menu is not leaving the box.
        const auto reason = static_cast<QFocusEvent*>(e)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (watched == Text1)
                Text1_LostFocus();
            else if (watched == Text14)
                Text14_LostFocus();
            else if (watched == Text15)
                Text15_LostFocus();
        }
    }
    return QWidget::eventFilter(watched, e);
}

// ---- creation, refresh, window state ----

void XyPanel::Form_Load() {
    created_ = true;
    fillFromRecord();
    Text1_LostFocus();
}

void XyPanel::showEvent(QShowEvent* e) {
    if (!created_) Form_Load();
    QWidget::showEvent(e);
    outerSize_.applyPending(*this);
}

void XyPanel::loadFromRecord() {
    if (!created_) {
        Form_Load();
        return;
    }
    fillFromRecord();
}

void XyPanel::fillFromRecord() {
    PanelRecord& r = rec();
    if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) {
        move(twipsToPx(r.win_left), twipsToPx(r.win_top));
        outerSize_.set(*this, QSize(twipsToPx(r.win_width), twipsToPx(r.win_height)));
    }
    const Qt::WindowStates wanted = r.win_state == 1   ? Qt::WindowMinimized
                                    : r.win_state == 2 ? Qt::WindowMaximized
                                                       : Qt::WindowNoState;
    if ((windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)) != wanted) setWindowState(wanted);

    Text2->setText(qs(plainText(r.chan + 1)));
    Text1->setText(qs(plainText(r.cc_offset)));
    Text8->setText(qs(plainText(r.note_num)));
    Text9->setText(qs(plainText(r.note_vel)));
    Text10->setText(qs(plainText(r.note_chan + 1)));
    NoteOnCeck->setChecked(r.note_on == 1);  // a change runs Activate Note

    for (int k = 0; k < kPadCount; ++k) {
        const auto x = static_cast<std::size_t>(padX(k)), y = static_cast<std::size_t>(padY(k));
        labl_ctlr_num[2 * x]->setText(qs(signedText(ccNumber(r, padX(k)))));
        labl_ctlr_num[2 * x + 1]->setText(qs(signedText(ccNumber(r, padY(k)))));
        ValoreX[x]->setText(qs(linearScaledText(r.values[x], r.min_val[x], r.max_val[x])));
        ValoreY[x]->setText(qs(linearScaledText(r.values[y], r.min_val[y], r.max_val[y])));
        setAxisText(label1[x], qs(signedText(r.values[x])));
        setAxisText(Ylabel[x], qs(signedText(r.values[y])));
        // The pads show the refreshed values at their next repaint.
        Picture1[x]->setCross(r.values[x], r.values[y]);
    }
}

void XyPanel::storeWindowState() {
    PanelRecord& r = rec();
    const Qt::WindowStates ws = windowState();
    r.win_state = ws & Qt::WindowMinimized ? 1 : ws & Qt::WindowMaximized ? 2 : 0;
    r.note_on = NoteOnCeck->isChecked() ? 1 : 0;
    if (r.win_state != 2) {
        const QRect g = frameGeometry();
        r.win_width = toInt16(pxToTwips(g.width()));
        r.win_height = toInt16(pxToTwips(g.height()));
        r.win_left = toInt16(pxToTwips(g.x()));
        r.win_top = toInt16(pxToTwips(g.y()));
    }
}

void XyPanel::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    outerSize_.applyPending(*this);
}

void XyPanel::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    outerSize_.applyPending(*this);
}

void XyPanel::closeEvent(QCloseEvent* e) {
    // The window object lives on: the main window's switch hides it and marks it closed.
    // Without that switch a close would leave the switch out of step, so it is refused.
    e->ignore();
    if (!env_.uncheckPanelSwitch) return;
    env_.uncheckPanelSwitch(panelIndex_);
    storeWindowState();
}

// ---- tool strip ----

void XyPanel::loadToolStrip(int k) {
    const PanelRecord& r = rec();
    const auto x = static_cast<std::size_t>(padX(k)), y = static_cast<std::size_t>(padY(k));
    Text14->setPlainText(qs(plainText(ccNumber(r, padX(k)))));
    Text15->setPlainText(qs(plainText(ccNumber(r, padY(k)))));
    Text3->setPlainText(shownComment(r.comments[x]));
    Text13->setPlainText(shownComment(r.comments[y]));
    // Each set stores back into the pad, so read the fields before setting the next box.
    const float minX = r.min_val[x], maxX = r.max_val[x], minY = r.min_val[y], maxY = r.max_val[y];
    const float curveX = r.curve[x], curveY = r.curve[y];
    Text4->setText(qs(fmtValue(cut7(minX))));
    Text5->setText(qs(fmtValue(cut7(maxX))));
    Text6->setText(qs(fmtValue(cut7(minY))));
    Text11->setText(qs(fmtValue(cut7(maxY))));
    Text7->setText(curveX > 0.0f ? qs(fmtValue(cut7(curveX))) : QStringLiteral("Linear"));
    Text12->setText(curveY > 0.0f ? qs(fmtValue(cut7(curveY))) : QStringLiteral("Linear"));
}

void XyPanel::labelControllerNumbers() {
    const PanelRecord& r = rec();
    for (int k = 0; k < kPadCount; ++k) {
        labl_ctlr_num[static_cast<std::size_t>(2 * k)]->setText(qs(signedText(ccNumber(r, padX(k)))));
        labl_ctlr_num[static_cast<std::size_t>(2 * k + 1)]->setText(qs(signedText(ccNumber(r, padY(k)))));
    }
}

void XyPanel::Text1_LostFocus() {
    PanelRecord& r = rec();
    const long long typed = roundHalfEven(readNumber(text(Text1)));
    if (typed != r.cc_offset) {
        // A new offset may not push any of the panel's controller numbers past 127.
        int highest = 0;
        for (int i = 0; i < 2 * kPadCount; ++i)
            if (r.ctlr[static_cast<std::size_t>(i)] <= 127)
                highest = std::max<int>(highest, r.ctlr[static_cast<std::size_t>(i)]);
        r.cc_offset = static_cast<std::uint8_t>(std::clamp<long long>(typed, 0, 127 - highest));
    }
    labelControllerNumbers();
}

void XyPanel::ctlrBoxLostFocus(QPlainTextEdit* box, int i) {
    PanelRecord& r = rec();
    const long long top = std::max(0, 127 - int(r.cc_offset));
    const long long v = roundHalfEven(readNumber(text(box)) - r.cc_offset);
    r.ctlr[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(std::clamp<long long>(v, 0, top));
    const int k = i % kPadCount;
    labl_ctlr_num[static_cast<std::size_t>(2 * k + (i >= kPadCount ? 1 : 0))]->setText(qs(signedText(ccNumber(r, i))));
}

void XyPanel::Text14_LostFocus() { ctlrBoxLostFocus(Text14, padX(st_.SelPad)); }
void XyPanel::Text15_LostFocus() { ctlrBoxLostFocus(Text15, padY(st_.SelPad)); }

void XyPanel::Text2_Change() {
    // Above 16 the box keeps what was typed and the channel is 16; below 1 it is 1.
    const long long n = roundHalfEven(readNumber(text(Text2)) - 1.0);
    rec().chan = static_cast<std::uint8_t>(std::clamp<long long>(n, 0, 15));
}

// ---- pads ----

void XyPanel::sendCC(int i, int v) { env_.port.sendShortMessage(kControlChange + rec().chan, ccNumber(rec(), i), v); }

// An axis value is centred under its pad. A raw press coordinate is wider than its label: it
// is set a little smaller and, if still too wide, shown from its start, so that what can be
// seen is its leading digits and never a middle part that reads as another number.
void XyPanel::setAxisText(QLabel* l, const QString& t) {
    constexpr double kSmallest = 7.0;
    // The usual case, an axis value 0..127 in a label left plain, needs no measuring.
    constexpr qsizetype kAlwaysFits = 4;
    const int room = l->contentsRect().width();
    const bool plain = !l->property("fitted").toBool();
    if (plain && (t.size() <= kAlwaysFits || QFontMetrics(font()).horizontalAdvance(t) <= room)) {
        l->setText(t);
        return;
    }
    QFont f = font();
    Qt::Alignment along = Qt::AlignHCenter;
    if (QFontMetrics(f).horizontalAdvance(t) > room) {
        while (f.pointSizeF() > kSmallest && QFontMetrics(f).horizontalAdvance(t) > room)
            f.setPointSizeF(f.pointSizeF() - 0.25);
        if (QFontMetrics(f).horizontalAdvance(t) > room) along = Qt::AlignLeft;
    }
    l->setFont(f);
    l->setAlignment(along | Qt::AlignVCenter);
    l->setProperty("fitted", f != font() || along != Qt::AlignHCenter);
    l->setText(t);
}

void XyPanel::showAxes(int k, int X, int Y) {
    const PanelRecord& r = rec();
    const auto x = static_cast<std::size_t>(padX(k)), y = static_cast<std::size_t>(padY(k));
    setAxisText(label1[x], qs(signedText(X)));
    setAxisText(Ylabel[x], qs(signedText(Y)));
    ValoreX[x]->setText(qs(shownScaledText(X, r.min_val[x], r.max_val[x], text(Text7))));
    ValoreY[x]->setText(qs(shownScaledText(Y, r.min_val[y], r.max_val[y], text(Text12))));
}

void XyPanel::Picture1_MouseDown(int k, Qt::MouseButton, int, float x, float y) {
    st_.Dragging = -1;
    st_.SelPad = static_cast<std::int16_t>(k);
    setAxisText(label1[static_cast<std::size_t>(k)], qs(signedDecimalText(x)));
    setAxisText(Ylabel[static_cast<std::size_t>(k)], qs(signedDecimalText(y)));
    Picture1[static_cast<std::size_t>(k)]->setCross(x, y);
    const auto vx = static_cast<std::int16_t>(padPressValue(x));
    const auto vy = static_cast<std::int16_t>(padPressValue(y));
    PanelRecord& r = rec();
    r.values[static_cast<std::size_t>(padX(k))] = vx;
    r.values[static_cast<std::size_t>(padY(k))] = vy;
    st_.DownX[static_cast<std::size_t>(k)] = vx;
    st_.DownY[static_cast<std::size_t>(k)] = vy;
}

void XyPanel::Picture1_MouseMove(int k, Qt::MouseButtons, int, float x, float y) {
    if (st_.Dragging != -1) return;
    const int X = padMoveValue(x), Y = padMoveValue(y);
    if (env_.options.updateOption() && env_.options.updateAlways()) {
        showAxes(k, X, Y);
        Picture1[static_cast<std::size_t>(k)]->setCross(float(X), float(Y));
    }
    const auto kk = static_cast<std::size_t>(k);
    if (X != st_.LastMoveX[kk]) sendCC(padX(k), X);
    if (Y != st_.LastMoveY[kk]) sendCC(padY(k), Y);
    PanelRecord& r = rec();
    r.values[static_cast<std::size_t>(padX(k))] = static_cast<std::int16_t>(X);
    r.values[static_cast<std::size_t>(padY(k))] = static_cast<std::int16_t>(Y);
    st_.LastMoveX[kk] = static_cast<std::int16_t>(X);
    st_.LastMoveY[kk] = static_cast<std::int16_t>(Y);
}

void XyPanel::Picture1_MouseUp(int k, Qt::MouseButton, int, float x, float y) {
    st_.Dragging = 0;
    const int X = padMoveValue(x), Y = padMoveValue(y);
    if (env_.options.updateOption()) showAxes(k, X, Y);
    Picture1[static_cast<std::size_t>(k)]->setCross(float(X), float(Y));
    PanelRecord& r = rec();
    r.values[static_cast<std::size_t>(padX(k))] = static_cast<std::int16_t>(X);
    r.values[static_cast<std::size_t>(padY(k))] = static_cast<std::int16_t>(Y);
    if (env_.options.autoNote()) {
        env_.port.sendShortMessage(kNoteOn + rec().chan, kAutoNote, kAutoNoteVelocity);
        processPendingEvents();
        sendCC(padX(k), X);
        sendCC(padY(k), Y);
        processPendingEvents();
        env_.port.sendShortMessage(kNoteOff + rec().chan, kAutoNote, 0);
    } else {
        sendCC(padX(k), X);
        sendCC(padY(k), Y);
    }
}

void XyPanel::Picture1_GotFocus(int k) {
    if (env_.options.updateOption()) {
        st_.SelPad = static_cast<std::int16_t>(k);
        loadToolStrip(k);
    }
    XyPad* pad = Picture1[static_cast<std::size_t>(k)];
    const PanelRecord& r = rec();
    pad->setFocusedLook(true);
    pad->setCross(r.values[static_cast<std::size_t>(padX(k))], r.values[static_cast<std::size_t>(padY(k))]);
}

void XyPanel::Picture1_LostFocus(int k) {
    XyPad* pad = Picture1[static_cast<std::size_t>(k)];
    const PanelRecord& r = rec();
    pad->setFocusedLook(false);
    pad->setCross(r.values[static_cast<std::size_t>(padX(k))], r.values[static_cast<std::size_t>(padY(k))]);
}

// ---- sending controls ----

void XyPanel::NoteOnCeck_Click() {
    // A channel box that holds no number reads as 0 and becomes "1", as 0 does.
    long long n = roundHalfEven(readNumber(text(Text10)) - 1.0);
    if (n < 0) {
        Text10->setText(QStringLiteral("1"));
        n = 0;
    } else if (n > 15) {
        Text10->setText(QStringLiteral("16"));
        n = 15;
    }
    // Note and velocity are held to what a MIDI data byte can carry.
    const auto note = static_cast<int>(std::clamp<long long>(roundHalfEven(readNumber(text(Text8))), 0, 127));
    const auto vel = static_cast<int>(std::clamp<long long>(roundHalfEven(readNumber(text(Text9))), 0, 127));
    PanelRecord& r = rec();
    r.note_chan = static_cast<std::uint8_t>(n);
    r.note_num = static_cast<std::uint8_t>(note);
    r.note_vel = static_cast<std::uint8_t>(vel);
    const int status = (NoteOnCeck->isChecked() ? kNoteOn : kNoteOff) + static_cast<int>(n);
    env_.port.sendShortMessage(status, note, vel);
}

void XyPanel::Send_button_Click() {
    const bool autoNote = env_.options.autoNote();
    if (autoNote) {
        env_.port.sendShortMessage(kNoteOn + rec().chan, kAutoNote, kAutoNoteVelocity);
        processPendingEvents();
    }
    for (int k = 0; k < kPadCount; ++k) {
        // Each pad's values are read at its turn: a yield may have changed them.
        sendCC(padX(k), rec().values[static_cast<std::size_t>(padX(k))]);
        sendCC(padY(k), rec().values[static_cast<std::size_t>(padY(k))]);
        processPendingEvents();
    }
    if (autoNote) {
        processPendingEvents();
        env_.port.sendShortMessage(kNoteOff + rec().chan, kAutoNote, 0);
    }
}

// ---- exports ----

void XyPanel::ccCallButton_Click() {
    const auto items = padExportItems(rec());
    env_.board.appendText(ccCallBlock(rec().chan, items, padExportStyle()));
}

void XyPanel::PfieldButton_Click() {
    const auto items = padExportItems(rec());
    env_.board.appendText(pFieldsBlock(items, padExportStyle()));
}

void XyPanel::ValuesList_button_Click() {
    const auto items = padExportItems(rec());
    env_.board.appendText(valuesListBlock(rec().chan, items, padExportStyle()));
}

// ---- keys ----

// Only keys that reach the window itself go to the keyboard panel: a key pressed while one
// of the window's controls holds the focus belongs to that control alone.
void XyPanel::keyPressEvent(QKeyEvent* e) {
    QWidget* f = focusWidget();
    if (!env_.keys || (f && f != this)) return QWidget::keyPressEvent(e);
    if (const int code = virtualKeyCode(*e)) env_.keys->pcKeyDown(code, shiftState(*e));
    e->accept();
}

void XyPanel::keyReleaseEvent(QKeyEvent* e) {
    QWidget* f = focusWidget();
    if (!env_.keys || (f && f != this)) return QWidget::keyReleaseEvent(e);
    if (const int code = virtualKeyCode(*e)) env_.keys->pcKeyUp(code, shiftState(*e));
    e->accept();
}

}  // namespace zelk
