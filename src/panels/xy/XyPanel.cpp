// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/xy/XyPanel.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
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
#include "ui/Contrast.h"
#include "ui/LearnMenu.h"
#include "ui/PendingEvents.h"
#include "ui/TextFit.h"
#include "ui/Twips.h"

namespace zelk {

namespace {

// These are the client area and tool strip sizes in twips; twipsToPx turns them into pixels for
// the window size and the strip's place.
constexpr int kClientWidthTwips = 9885;
constexpr int kClientHeightTwips = 6390;
constexpr int kToolStripHeightTwips = 1215;
// Pad k sits in column k % 4 and row k / 4. Pad 5 is at left 2760 and top 3840, with its X labels
// at 5880 and its Y labels at 6120.
constexpr std::array<int, 4> kPadLeft{360, 2760, 5160, 7560};
constexpr std::array<int, 2> kPadTop{1260, 3840};
constexpr std::array<int, 2> kXRowTop{3240, 5880};
constexpr std::array<int, 2> kYRowTop{3480, 6120};
// Height of every caption, number, value and scaled label under a pad.
constexpr int kRowHeight = 240;

// Design colours; setColor and readableOn may shift them so they still read on the theme's
// background.
const QColor kRed(255, 0, 0);
const QColor kDarkRed(128, 0, 0);
const QColor kDarkBlue(0, 0, 128);
const QColor kBlue(0, 0, 255);

QString toQString(const std::string& s) { return QString::fromStdString(s); }
std::string boxText(const QLineEdit* box) { return box->text().toStdString(); }
std::string boxText(const QPlainTextEdit* box) { return box->toPlainText().toStdString(); }

// A comment as stored: line breaks are CR LF. The raw document text keeps characters that
// the plain-text form would change (a no-break space stays one).
std::string storedComment(const QPlainTextEdit* box) {
    // In the raw text a typed line break is a paragraph separator and a soft one a line separator.
    // Both become \n, then every \n becomes CR LF, so "a", Enter, "b" is stored as "a\r\nb".
    QString t = box->document()->toRawText();
    t.replace(QChar::ParagraphSeparator, QChar('\n')).replace(QChar::LineSeparator, QChar('\n'));
    t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return t.toStdString();
}
// Undoes the CR LF of storedComment for display; a lone CR or LF is left as it is.
QString shownComment(const std::string& stored) {
    return toQString(stored).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// A text role takes the colour as near as it reads on the background it is drawn on, so
// the colour holds in a dark theme too.
QPalette::ColorRole backgroundOf(QPalette::ColorRole textRole) {
    switch (textRole) {
        case QPalette::Text:
            return QPalette::Base;
        case QPalette::ButtonText:
            return QPalette::Button;
        default:
            return QPalette::Window;
    }
}
// The role's colour is set to c, moved to read against the matching background role: Text against
// Base, ButtonText against Button.
void setColor(QWidget* w, QPalette::ColorRole role, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(role, readableOn(c, p.color(backgroundOf(role))));
    w->setPalette(p);
}

// Works on a copy, so the font passed in is left untouched.
QFont resized(QFont f, double points, bool bold) {
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// The design places were drawn for a narrower system font: a caption wider than its place
// is set a little smaller until it shows whole.
void fitCaption(QCheckBox* c) {
    constexpr double kSmallest = 6.0;
    QFont f = c->font();
    // Shrinks in steps of a quarter point and stops at 6 points whether or not the caption fits;
    // an 8.25-point caption can shrink nine steps at most.
    while (c->sizeHint().width() > c->width() && f.pointSizeF() > kSmallest) {
        f.setPointSizeF(f.pointSizeF() - 0.25);
        c->setFont(f);
    }
}

// Holds twip values to int16 for the record: 40000 becomes 32767 and -40000 becomes -32768.
std::int16_t toInt16(long long v) {
    return static_cast<std::int16_t>(
        std::clamp<long long>(v, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

}  // namespace

XyPanel::XyPanel(int panelIndex, PanelEnv& env, QWidget* parent)
    : PanelWidget(env, parent), panelIndex_(panelIndex), labelFit_(resized(font(), 8.25, false)) {
    setObjectName(QStringLiteral("xyPanel"));
    // The caption is given when the object is made: a setup opened before the first showing
    // renames the window, and that showing must keep the new name.
    setWindowTitle(tr("XYin %1").arg(toQString(signedText(panelIndex_ - 5))));
    // This is the designed client size in pixels; fillFromRecord later applies the outer size
    // stored in the record.
    resize(twipsToPx(kClientWidthTwips), twipsToPx(kClientHeightTwips));
    setFont(labelFit_.designedFont());  // the controls' design size
    // Pads first: they come first in the focus order, so a shown window never starts with
    // the focus in a box whose leaving would write into the selected pad.
    buildPads();
    buildToolStrip();
    // The handlers connect to the tool strip's boxes, so they come after buildToolStrip. The learn
    // menus filter the pads' events, so they come after buildPads.
    connectHandlers();
    installLearnMenus();
}

XyPanel::~XyPanel() = default;

// Every read and store goes through this reference into the shared state, so values changed
// elsewhere are seen at the next call.
PanelRecord& XyPanel::record() { return env_.state.panel(panelIndex_); }

void XyPanel::buildPads() {
    for (int k = 0; k < kPadCount; ++k) {
        // The column from k % 4 picks the left edge; the row from k / 4 picks the pad top and the
        // two label rows.
        const int left = kPadLeft[static_cast<std::size_t>(k % 4)];
        const int row = k / 4;
        auto* pad = new XyPad(*this, k, this);
        // Pads are placed by their top-left only, since XyPad fixes its own size.
        pad->move(twipsToPx(left), twipsToPx(kPadTop[static_cast<std::size_t>(row)]));
        pads_[static_cast<std::size_t>(k)] = pad;

        // The lambda captures left by reference, so each label is placed relative to this pad's
        // left edge.
        auto makeLabel = [&](const QString& name, int dx, int top, int width, Qt::Alignment align) {
            auto* l = new QLabel(this);
            l->setObjectName(name);
            l->setGeometry(twipRect(left + dx, top, width, kRowHeight));
            l->setAlignment(align | Qt::AlignVCenter);
            return l;
        };
        const int xTop = kXRowTop[static_cast<std::size_t>(row)];
        const int yTop = kYRowTop[static_cast<std::size_t>(row)];
        makeLabel(QStringLiteral("xCaption%1").arg(k), 0, xTop, 180, Qt::AlignLeft)->setText(tr("X:"));
        makeLabel(QStringLiteral("yCaption%1").arg(k), 0, yTop, 180, Qt::AlignLeft)->setText(tr("Y:"));
        for (int axis = 0; axis < 2; ++axis) {
            // Number labels run X then Y for each pad: pad 3 uses 6 for X and 7 for Y. Value and
            // scaled labels are indexed by pad alone.
            const int n = 2 * k + axis;
            // As wide as the room up to the value label: a three-digit number shows whole.
            QLabel* number =
                makeLabel(QStringLiteral("numberLabel%1").arg(n), 180, axis ? yTop : xTop, 360, Qt::AlignLeft);
            setColor(number, QPalette::WindowText, kDarkRed);
            numberLabels_[static_cast<std::size_t>(n)] = number;
        }
        // Value labels start centred; setValueText may later change their font and alignment for a
        // long raw coordinate.
        xValueLabels_[static_cast<std::size_t>(k)] =
            makeLabel(QStringLiteral("xValueLabel%1").arg(k), 540, xTop, 450, Qt::AlignHCenter);
        yValueLabels_[static_cast<std::size_t>(k)] =
            makeLabel(QStringLiteral("yValueLabel%1").arg(k), 600, yTop, 450, Qt::AlignHCenter);
        // Scaled labels take the rest of the row, 915 twips wide, for texts shaped like
        // "##0.#######".
        QLabel* xScaled = makeLabel(QStringLiteral("xScaledLabel%1").arg(k), 1080, xTop, 915, Qt::AlignLeft);
        QLabel* yScaled = makeLabel(QStringLiteral("yScaledLabel%1").arg(k), 1080, yTop, 915, Qt::AlignLeft);
        setColor(xScaled, QPalette::WindowText, kDarkBlue);
        setColor(yScaled, QPalette::WindowText, kDarkBlue);
        xScaledLabels_[static_cast<std::size_t>(k)] = xScaled;
        yScaledLabels_[static_cast<std::size_t>(k)] = yScaled;
    }
}

void XyPanel::buildToolStrip() {
    toolStrip_ = new QWidget(this);
    toolStrip_->setObjectName(QStringLiteral("toolStrip"));
    // The strip spans the full client width and the top 1215 twips, just above the first pad row
    // at 1260.
    toolStrip_->setGeometry(twipRect(0, 0, kClientWidthTwips, kToolStripHeightTwips));

    // Captions arrive marked with QT_TR_NOOP and are translated here through tr.
    auto makeLabel = [](QWidget* parent, const char* name, const char* caption, QRect place) {
        auto* l = new QLabel(tr(caption), parent);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(place);
        return l;
    };
    auto makeLineBox = [](QWidget* parent, const char* name, const char* initial, QRect place) {
        auto* e = new QLineEdit(QString::fromLatin1(initial), parent);
        e->setObjectName(QString::fromLatin1(name));
        e->setGeometry(place);
        return e;
    };
    // A plain-text edit serves as a one-line box. Tab leaves it, which fires the focus-out store
    // on the controller boxes, and no scroll bars take room.
    auto makeTextBox = [](QWidget* parent, const char* name, const char* initial, QRect place) {
        auto* e = new QPlainTextEdit(QString::fromLatin1(initial), parent);
        e->setObjectName(QString::fromLatin1(name));
        e->setGeometry(place);
        e->setTabChangesFocus(true);
        e->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        e->document()->setDocumentMargin(1);  // room for a line in a one-line-high box
        return e;
    };
    auto makeButton = [](QWidget* parent, const char* name, const char* caption, QRect place) {
        auto* b = new QPushButton(tr(caption), parent);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(place);
        return b;
    };

    QWidget* strip = toolStrip_;
    const QFont controllerFont = resized(font(), 12, true);
    QLabel* xControllerCaption =
        makeLabel(strip, "xControllerCaption", QT_TR_NOOP("X CC:"), twipRect(150, 30, 765, 285));
    // The X and Y controller boxes start at 14 and 15, each with a trailing line break;
    // loadToolStrip replaces both with the selected pad's numbers.
    xControllerBox_ = makeTextBox(strip, "xControllerBox", "14\n", twipRect(870, 30, 555, 345));
    QLabel* yControllerCaption =
        makeLabel(strip, "yControllerCaption", QT_TR_NOOP("Y CC:"), twipRect(150, 360, 765, 255));
    yControllerBox_ = makeTextBox(strip, "yControllerBox", "15\n", twipRect(870, 330, 555, 345));
    // Captions and boxes both get the bold 12-point font and red in both text roles: labels draw
    // with WindowText and the boxes with Text.
    for (QWidget* w : {static_cast<QWidget*>(xControllerCaption), static_cast<QWidget*>(xControllerBox_),
                       static_cast<QWidget*>(yControllerCaption), static_cast<QWidget*>(yControllerBox_)}) {
        w->setFont(controllerFont);
        setColor(w, QPalette::WindowText, kRed);
        setColor(w, QPalette::Text, kRed);
    }

    valuesListButton_ = makeButton(strip, "valuesListButton", QT_TR_NOOP("Values List"), twipRect(1470, 0, 975, 285));
    ccCallButton_ = makeButton(strip, "ccCallButton", QT_TR_NOOP("CCs Instr Call"), twipRect(1470, 300, 1125, 285));
    pFieldsButton_ = makeButton(strip, "pFieldsButton", QT_TR_NOOP("P-fields"), twipRect(2730, 0, 705, 285));
    sendCurrentButton_ =
        makeButton(strip, "sendCurrentButton", QT_TR_NOOP("Send Current CCs"), twipRect(2730, 300, 1575, 285));

    const QFont commentFont = resized(font(), 8.25, true);
    QLabel* xCommentCaption = makeLabel(strip, "xCommentCaption", QT_TR_NOOP("X:"), twipRect(120, 690, 180, 255));
    xCommentBox_ = makeTextBox(strip, "xCommentBox", "", twipRect(300, 660, 5145, 285));
    QLabel* yCommentCaption = makeLabel(strip, "yCommentCaption", QT_TR_NOOP("Y:"), twipRect(120, 960, 180, 255));
    yCommentBox_ = makeTextBox(strip, "yCommentBox", "", twipRect(300, 930, 5145, 285));
    for (QLabel* l : {xCommentCaption, yCommentCaption}) setColor(l, QPalette::WindowText, kBlue);
    // Both comment boxes get a bold 8.25-point font and dark red text.
    for (QPlainTextEdit* e : {xCommentBox_, yCommentBox_}) {
        e->setFont(commentFont);
        setColor(e, QPalette::Text, kDarkRed);
    }

    QLabel* ccOffsetCaption =
        makeLabel(strip, "ccOffsetCaption", QT_TR_NOOP("CC offset"), twipRect(4320, 60, 780, 255));
    ccOffsetCaption->setAlignment(Qt::AlignCenter);
    // The offset box starts at 0; finishCreation replaces it from the record and checks it against
    // the stored controllers.
    ccOffsetBox_ = makeLineBox(strip, "ccOffsetBox", "0", twipRect(5100, 30, 435, 285));

    auto* testNoteGroup = new QGroupBox(tr("Send Note-On"), strip);
    testNoteGroup->setObjectName(QStringLiteral("testNoteGroup"));
    testNoteGroup->setGeometry(twipRect(5640, 30, 1515, 1155));
    makeLabel(testNoteGroup, "testNoteCaption", QT_TR_NOOP("Num."), twipRect(90, 240, 540, 255));
    testNoteBox_ = makeLineBox(testNoteGroup, "testNoteBox", "60", twipRect(720, 210, 675, 255));
    makeLabel(testNoteGroup, "testChannelCaption", QT_TR_NOOP("Chan."), twipRect(90, 480, 540, 255));
    testChannelBox_ = makeLineBox(testNoteGroup, "testChannelBox", "1", twipRect(720, 450, 675, 255));
    makeLabel(testNoteGroup, "testVelocityCaption", QT_TR_NOOP("Vel."), twipRect(90, 720, 540, 255));
    testVelocityBox_ = makeLineBox(testNoteGroup, "testVelocityBox", "96", twipRect(720, 690, 675, 255));
    // Its toggled signal sends the test note, so every change of the tick, by hand or by
    // fillFromRecord, sends a note-on or a note-off.
    activateNoteBox_ = new QCheckBox(tr("Activate Note"), testNoteGroup);
    activateNoteBox_->setObjectName(QStringLiteral("activateNoteBox"));
    activateNoteBox_->setGeometry(twipRect(90, 900, 1395, 240));

    auto* rangeGroup = new QGroupBox(tr("Ctrl Range"), strip);
    rangeGroup->setObjectName(QStringLiteral("rangeGroup"));
    rangeGroup->setGeometry(twipRect(7290, 30, 1305, 1125));
    // The range boxes start with placeholder texts, replaced when a pad is first selected.
    makeLabel(rangeGroup, "xMinimumCaption", QT_TR_NOOP("X-min:"), twipRect(60, 210, 480, 255));
    xMinimumBox_ = makeLineBox(rangeGroup, "xMinimumBox", "Text4", twipRect(540, 180, 675, 255));
    makeLabel(rangeGroup, "xMaximumCaption", QT_TR_NOOP("X-max:"), twipRect(60, 390, 480, 255));
    xMaximumBox_ = makeLineBox(rangeGroup, "xMaximumBox", "Text5", twipRect(540, 390, 675, 240));
    makeLabel(rangeGroup, "yMinimumCaption", QT_TR_NOOP("Y-min:"), twipRect(60, 630, 480, 255));
    yMinimumBox_ = makeLineBox(rangeGroup, "yMinimumBox", "Text6", twipRect(540, 600, 675, 255));
    makeLabel(rangeGroup, "yMaximumCaption", QT_TR_NOOP("Y-max:"), twipRect(60, 810, 480, 255));
    yMaximumBox_ = makeLineBox(rangeGroup, "yMaximumBox", "Text11", twipRect(540, 810, 675, 255));
    // The title in blue, set by the palette (a style sheet would put the group on Qt's slow
    // style-sheet path): the group's window text is blue, its captions keep the usual colour.
    QPalette titlePalette = rangeGroup->palette();
    // Child labels inherit the group's palette. The normal caption colour is saved before the
    // group turns blue, then put back on each caption.
    const QColor captionColor = titlePalette.color(QPalette::WindowText);
    titlePalette.setColor(QPalette::WindowText, readableOn(kBlue, titlePalette.color(QPalette::Window)));
    rangeGroup->setPalette(titlePalette);
    for (QLabel* caption : rangeGroup->findChildren<QLabel*>()) {
        QPalette captionPalette = caption->palette();
        captionPalette.setColor(QPalette::WindowText, captionColor);
        caption->setPalette(captionPalette);
    }

    auto* curveGroup = new QGroupBox(tr("Expon Curve"), strip);
    curveGroup->setObjectName(QStringLiteral("curveGroup"));
    curveGroup->setGeometry(twipRect(8640, 330, 1215, 825));
    makeLabel(curveGroup, "xCurveCaption", QT_TR_NOOP("X:"), twipRect(90, 240, 150, 255));
    // Both exponent boxes start as "Linear" until loadToolStrip shows the selected pad's curves.
    xCurveBox_ = makeLineBox(curveGroup, "xCurveBox", "Linear", twipRect(240, 210, 885, 285));
    makeLabel(curveGroup, "yCurveCaption", QT_TR_NOOP("Y:"), twipRect(90, 510, 150, 255));
    yCurveBox_ = makeLineBox(curveGroup, "yCurveBox", "Linear", twipRect(240, 480, 885, 285));

    QLabel* channelCaption = makeLabel(strip, "channelCaption", QT_TR_NOOP("Chan"), twipRect(8940, 90, 510, 255));
    channelCaption->setAlignment(Qt::AlignCenter);
    // The channel is shown 1 to 16 here, while storeChannel stores it 0 to 15.
    channelBox_ = makeLineBox(strip, "channelBox", "1", twipRect(9450, 60, 375, 285));

    // What each box and button does, shown when the pointer rests on it.
    xControllerBox_->setToolTip(
        tr("Controller number the selected pad's X sends, CC offset included; taken when you leave the box"));
    yControllerBox_->setToolTip(
        tr("Controller number the selected pad's Y sends, CC offset included; taken when you leave the box"));
    valuesListButton_->setToolTip(tr("Add the current value of every pad's X and Y to the Copy Board"));
    ccCallButton_->setToolTip(
        tr("Add an instrument call with every pad's controllers, ranges and values to the Copy Board"));
    pFieldsButton_->setToolTip(tr("Add every pad's X and Y value as p-fields of a score line to the Copy Board"));
    sendCurrentButton_->setToolTip(tr("Send every pad's X and Y controllers at their present values"));
    xCommentBox_->setToolTip(tr("Comment of the selected pad's X, saved with the setup and written in the exports"));
    yCommentBox_->setToolTip(tr("Comment of the selected pad's Y, saved with the setup and written in the exports"));
    ccOffsetBox_->setToolTip(
        tr("Added to the controller number of every pad of this panel; taken when you leave the box"));
    testNoteBox_->setToolTip(tr("Note number of the test note, 0 to 127"));
    testChannelBox_->setToolTip(tr("Channel of the test note, 1 to 16"));
    testVelocityBox_->setToolTip(tr("Velocity of the test note, 0 to 127"));
    activateNoteBox_->setToolTip(tr("Tick to send the test note's note-on, untick to send its note-off"));
    xMinimumBox_->setToolTip(tr("The value the selected pad's X stands for at its left edge"));
    xMaximumBox_->setToolTip(tr("The value the selected pad's X stands for at its right edge"));
    yMinimumBox_->setToolTip(tr("The value the selected pad's Y stands for at its top edge"));
    yMaximumBox_->setToolTip(tr("The value the selected pad's Y stands for at its bottom edge"));
    xCurveBox_->setToolTip(
        tr("Exponent of the selected pad's X response curve, 0 to 0.99; Linear or 0 for a straight line"));
    yCurveBox_->setToolTip(
        tr("Exponent of the selected pad's Y response curve, 0 to 0.99; Linear or 0 for a straight line"));
    channelBox_->setToolTip(tr("MIDI channel the pads send on, 1 to 16"));

    // findChildren searches recursively, so the captions inside all three group boxes are fitted
    // too.
    for (QLabel* l : strip->findChildren<QLabel*>()) fitLabelFont(*l);
    fitCaption(activateNoteBox_);
    // Each number box gets the largest font, from its design size down, in which the longest
    // text the program puts into it shows whole: three-digit numbers, two-digit channels and
    // an exponent below 1. The range boxes are too narrow for seven significant digits at any
    // readable size; they show their texts from the start.
    for (QPlainTextEdit* box : {xControllerBox_, yControllerBox_}) fitBoxFont(*box, longestTexts({"000"}));
    for (QLineEdit* box : {ccOffsetBox_, testNoteBox_, testVelocityBox_}) fitBoxFont(*box, longestTexts({"000"}));
    for (QLineEdit* box : {channelBox_, testChannelBox_}) fitBoxFont(*box, longestTexts({"00"}));
    for (QLineEdit* box : {xCurveBox_, yCurveBox_}) fitBoxFont(*box, longestTexts({"0.0000000"}));
}

void XyPanel::connectHandlers() {
    // Program sets run the same handling as typing: every handler hangs on textChanged.
    auto storeOnChange = [this](QLineEdit* box, auto store) {
        connect(box, &QLineEdit::textChanged, this,
                [this, box, store] { store(record(), state_.selectedPad, boxText(box)); });
    };
    // X axis fields sit at index k and Y fields at padY(k), which is k plus 8.
    storeOnChange(xMinimumBox_, [](PanelRecord& r, int k, const std::string& t) { r.min_val[k] = readSingle(t); });
    storeOnChange(xMaximumBox_, [](PanelRecord& r, int k, const std::string& t) { r.max_val[k] = readSingle(t); });
    storeOnChange(yMinimumBox_,
                  [](PanelRecord& r, int k, const std::string& t) { r.min_val[padY(k)] = readSingle(t); });
    storeOnChange(yMaximumBox_,
                  [](PanelRecord& r, int k, const std::string& t) { r.max_val[padY(k)] = readSingle(t); });
    // storedExponent holds the stored curve to 0 to 0.99, while the box keeps what was typed.
    storeOnChange(xCurveBox_, [](PanelRecord& r, int k, const std::string& t) { r.curve[k] = storedExponent(t); });
    // The Y exponent box stores its axis's exponent as the X box does.
    storeOnChange(yCurveBox_,
                  [](PanelRecord& r, int k, const std::string& t) { r.curve[padY(k)] = storedExponent(t); });
    // Comments are stored on every change, in CR LF form, into the selected pad's X or Y slot.
    connect(xCommentBox_, &QPlainTextEdit::textChanged, this,
            [this] { record().comments[state_.selectedPad] = storedComment(xCommentBox_); });
    connect(yCommentBox_, &QPlainTextEdit::textChanged, this,
            [this] { record().comments[padY(state_.selectedPad)] = storedComment(yCommentBox_); });
    // The channel is stored on each change; storeChannel never rewrites the box.
    connect(channelBox_, &QLineEdit::textChanged, this, &XyPanel::storeChannel);
    // These boxes apply what they hold when they are left.
    for (QWidget* w : {static_cast<QWidget*>(ccOffsetBox_), static_cast<QWidget*>(xControllerBox_),
                       static_cast<QWidget*>(yControllerBox_)})
        w->installEventFilter(this);

    connect(activateNoteBox_, &QCheckBox::toggled, this, &XyPanel::sendTestNote);
    connect(sendCurrentButton_, &QPushButton::clicked, this, &XyPanel::sendCurrentControllers);
    connect(ccCallButton_, &QPushButton::clicked, this, &XyPanel::exportCcCall);
    connect(pFieldsButton_, &QPushButton::clicked, this, &XyPanel::exportPFields);
    connect(valuesListButton_, &QPushButton::clicked, this, &XyPanel::exportValuesList);
}

// Only focus-outs are acted on. Every event is still handed to the base filter, which stops none,
// so the box handles its own events as usual.
bool XyPanel::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::FocusOut) {
        // Leaving for another window or a context menu is not leaving the box.
        const auto reason = static_cast<QFocusEvent*>(e)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            // Each box runs its own store: the offset is checked against the controllers, and a
            // controller number against the offset.
            if (watched == ccOffsetBox_)
                storeCcOffset();
            else if (watched == xControllerBox_)
                storeXControllerNumber();
            else if (watched == yControllerBox_)
                storeYControllerNumber();
        }
    }
    return QWidget::eventFilter(watched, e);
}

// ---- creation, refresh, window state ----

void XyPanel::finishCreation() {
    // created_ is set first, because moveAxisFromInput and loadFromRecord test it and the fill
    // below can run handlers.
    created_ = true;
    fillFromRecord();
    // Runs the offset check on the value just filled in and relabels every controller number.
    storeCcOffset();
}

void XyPanel::showEvent(QShowEvent* e) {
    // The first showing completes creation unless a setup load has done so already.
    if (!created_) finishCreation();
    PanelWidget::showEvent(e);
    // After each show, resize and move, outerSize_ gets a chance to apply the size it holds
    // pending.
    outerSize_.applyPending(*this);
}

void XyPanel::loadFromRecord() {
    // Before creation, finishCreation both marks the panel made and fills it, so the fill is not
    // run twice.
    if (!created_) {
        finishCreation();
        return;
    }
    fillFromRecord();
}

void XyPanel::fillFromRecord() {
    PanelRecord& r = record();
    // Place and size are set only while the window is neither minimized nor maximized.
    if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) {
        move(twipsToPx(r.win_left), twipsToPx(r.win_top));
        outerSize_.set(*this, QSize(twipsToPx(r.win_width), twipsToPx(r.win_height)),
                       QSize(twipsToPx(kClientWidthTwips), twipsToPx(kClientHeightTwips)));
    }
    // 1 means minimized, 2 maximized and anything else normal, so a stored 3 gives a normal
    // window.
    const Qt::WindowStates wanted = r.win_state == 1   ? Qt::WindowMinimized
                                    : r.win_state == 2 ? Qt::WindowMaximized
                                                       : Qt::WindowNoState;
    // The state is set only when it differs, so a refresh does not re-apply an unchanged state.
    if ((windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)) != wanted) setWindowState(wanted);

    // chan and note_chan are stored 0 to 15 and shown plus one, so a stored 0 shows as 1.
    showFromStart(*channelBox_, toQString(plainText(r.chan + 1)));
    showFromStart(*ccOffsetBox_, toQString(plainText(r.cc_offset)));
    showFromStart(*testNoteBox_, toQString(plainText(r.note_num)));
    showFromStart(*testVelocityBox_, toQString(plainText(r.note_vel)));
    showFromStart(*testChannelBox_, toQString(plainText(r.note_chan + 1)));
    activateNoteBox_->setChecked(r.note_on == 1);  // a change runs Activate Note

    // Labels are indexed as in buildPads: number labels at 2k and 2k+1, the others by k.
    for (int k = 0; k < kPadCount; ++k) {
        const auto xIndex = static_cast<std::size_t>(padX(k)), yIndex = static_cast<std::size_t>(padY(k));
        labelFit_.setText(*numberLabels_[2 * xIndex], toQString(signedText(ccNumber(r, padX(k)))));
        labelFit_.setText(*numberLabels_[2 * xIndex + 1], toQString(signedText(ccNumber(r, padY(k)))));
        labelFit_.setText(*xScaledLabels_[xIndex],
                          toQString(linearScaledText(r.values[xIndex], r.min_val[xIndex], r.max_val[xIndex])));
        labelFit_.setText(*yScaledLabels_[xIndex],
                          toQString(linearScaledText(r.values[yIndex], r.min_val[yIndex], r.max_val[yIndex])));
        setValueText(xValueLabels_[xIndex], toQString(signedText(r.values[xIndex])));
        setValueText(yValueLabels_[xIndex], toQString(signedText(r.values[yIndex])));
        // The pads show the refreshed values at their next repaint.
        pads_[xIndex]->setCross(r.values[xIndex], r.values[yIndex]);
    }
}

void XyPanel::storeWindowState() {
    PanelRecord& r = record();
    const Qt::WindowStates ws = windowState();
    // Encodes the state as fillFromRecord reads it: 1 minimized, 2 maximized, 0 otherwise;
    // minimized wins if both flags are set.
    r.win_state = ws & Qt::WindowMinimized ? 1 : ws & Qt::WindowMaximized ? 2 : 0;
    r.note_on = activateNoteBox_->isChecked() ? 1 : 0;
    // A maximized window leaves the stored place and size alone. A minimized one still stores its
    // frame geometry.
    if (r.win_state != 2) {
        const QRect g = frameGeometry();
        // Pixels become twips, held to int16; frameGeometry includes the window frame.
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

// ---- tool strip ----

void XyPanel::loadToolStrip(int k) {
    const PanelRecord& r = record();
    // X fields sit at index k and Y fields at k plus 8.
    const auto xIndex = static_cast<std::size_t>(padX(k)), yIndex = static_cast<std::size_t>(padY(k));
    xControllerBox_->setPlainText(toQString(plainText(ccNumber(r, padX(k)))));
    yControllerBox_->setPlainText(toQString(plainText(ccNumber(r, padY(k)))));
    // Setting a comment box fires its textChanged store into state_.selectedPad, so that must
    // already be k; padFocused sets it before this call.
    xCommentBox_->setPlainText(shownComment(r.comments[xIndex]));
    yCommentBox_->setPlainText(shownComment(r.comments[yIndex]));
    // Each set stores back into the pad, so read the fields before setting the next box.
    const float minX = r.min_val[xIndex], maxX = r.max_val[xIndex], minY = r.min_val[yIndex], maxY = r.max_val[yIndex];
    const float curveX = r.curve[xIndex], curveY = r.curve[yIndex];
    // Each range value is cut to seven significant digits and shown from the box's start, and each
    // set runs that box's store.
    showFromStart(*xMinimumBox_, toQString(fmtValue(cut7(minX))));
    showFromStart(*xMaximumBox_, toQString(fmtValue(cut7(maxX))));
    showFromStart(*yMinimumBox_, toQString(fmtValue(cut7(minY))));
    showFromStart(*yMaximumBox_, toQString(fmtValue(cut7(maxY))));
    // A curve of 0 or less is shown as "Linear".
    showFromStart(*xCurveBox_, curveX > 0.0f ? toQString(fmtValue(cut7(curveX))) : QStringLiteral("Linear"));
    showFromStart(*yCurveBox_, curveY > 0.0f ? toQString(fmtValue(cut7(curveY))) : QStringLiteral("Linear"));
}

void XyPanel::labelControllerNumbers() {
    const PanelRecord& r = record();
    for (int k = 0; k < kPadCount; ++k) {
        // Number label 2k shows the pad's X controller and 2k+1 its Y controller.
        const std::size_t first = 2 * static_cast<std::size_t>(k);
        labelFit_.setText(*numberLabels_[first], toQString(signedText(ccNumber(r, padX(k)))));
        labelFit_.setText(*numberLabels_[first + 1], toQString(signedText(ccNumber(r, padY(k)))));
    }
}

void XyPanel::storeCcOffset() {
    PanelRecord& r = record();
    // The typed value is compared with the stored offset before any check, so leaving the box
    // unchanged only relabels.
    const long long typed = roundHalfEven(readNumber(boxText(ccOffsetBox_)));
    if (typed != r.cc_offset) {
        // A new offset may not push any of the panel's controller numbers past 127.
        int highest = 0;
        // The limit comes from the highest stored controller over all 16 axes; entries above 127
        // are left out of it.
        for (int i = 0; i < 2 * kPadCount; ++i)
            if (r.ctlr[static_cast<std::size_t>(i)] <= 127)
                highest = std::max<int>(highest, r.ctlr[static_cast<std::size_t>(i)]);
        // If the highest controller is 100, a typed 40 gives 27 and a typed -3 gives 0. If any
        // controller is 127, the offset can only be 0.
        r.cc_offset = static_cast<std::uint8_t>(std::clamp<long long>(typed, 0, 127 - highest));
        // A number held within the range shows as it is stored.
        if (r.cc_offset != typed) showFromStart(*ccOffsetBox_, toQString(plainText(r.cc_offset)));
    }
    // Every number label shows controller plus offset, so all of them are redone even when the
    // offset is unchanged.
    labelControllerNumbers();
}

// The box shows the number with the offset; controller index i stores it without.
void XyPanel::storeControllerNumber(QPlainTextEdit* box, int i) {
    PanelRecord& r = record();
    // This is the highest number that can be stored without the offset: an offset of 10 allows 0
    // to 117.
    const long long top = std::max(0, 127 - int(r.cc_offset));
    // With an offset of 10, box "14" stores 4. Box "5" gives -5, which is stored as 0, and the box
    // is then rewritten with the number that is sent.
    const long long v = roundHalfEven(readNumber(boxText(box)) - r.cc_offset);
    const long long stored = std::clamp<long long>(v, 0, top);
    r.ctlr[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(stored);
    // A number held within the range shows as it is stored and sent.
    if (stored != v) box->setPlainText(toQString(plainText(ccNumber(r, i))));
    // Index i runs 0 to 15: i 12 is pad 4's Y, shown in number label 9.
    const int k = i % kPadCount;
    labelFit_.setText(*numberLabels_[2 * static_cast<std::size_t>(k) + (i >= kPadCount ? 1 : 0)],
                      toQString(signedText(ccNumber(r, i))));
}

// Both act on the selected pad, so leaving the box writes into whichever pad is selected at that
// moment.
void XyPanel::storeXControllerNumber() { storeControllerNumber(xControllerBox_, padX(state_.selectedPad)); }
void XyPanel::storeYControllerNumber() { storeControllerNumber(yControllerBox_, padY(state_.selectedPad)); }

void XyPanel::storeChannel() {
    // Above 16 the box keeps what was typed and the channel is 16; below 1 it is 1.
    const long long n = roundHalfEven(readNumber(boxText(channelBox_)) - 1.0);
    record().chan = static_cast<std::uint8_t>(std::clamp<long long>(n, 0, 15));
}

// ---- pads ----

void XyPanel::sendControlChange(int i, int value) {
    // The status byte is the control-change base plus the 0-based channel; the controller number
    // includes the offset.
    env_.port.sendShortMessage(kControlChange + record().chan, ccNumber(record(), i), value);
}

// An axis value is centred under its pad. A raw press coordinate is wider than its label: it
// is set a little smaller and, if still too wide, shown from its start, so that what can be
// seen is its leading digits and never a middle part that reads as another number.
void XyPanel::setValueText(QLabel* label, const QString& text) {
    constexpr double kSmallest = 7.0;
    // The usual case, an axis value 0..127 in a label left plain, needs no measuring.
    constexpr qsizetype kAlwaysFits = 4;
    const int room = label->contentsRect().width();
    // "fitted" marks a label whose font or alignment was changed earlier. Such a label always
    // takes the long path, so a short text gets its plain look back.
    const bool plain = !label->property("fitted").toBool();
    // Widths are measured with the panel's font, not the label's, because the label may still hold
    // a shrunk font.
    if (plain && (text.size() <= kAlwaysFits || QFontMetrics(font()).horizontalAdvance(text) <= room)) {
        label->setText(text);
        return;
    }
    QFont f = font();
    Qt::Alignment along = Qt::AlignHCenter;
    if (QFontMetrics(f).horizontalAdvance(text) > room) {
        // Shrinks by quarter points, to no less than 7 points.
        while (f.pointSizeF() > kSmallest && QFontMetrics(f).horizontalAdvance(text) > room)
            f.setPointSizeF(f.pointSizeF() - 0.25);
        // If the text is still too wide at the smallest size, it is aligned left so its leading
        // digits show.
        if (QFontMetrics(f).horizontalAdvance(text) > room) along = Qt::AlignLeft;
    }
    label->setFont(f);
    label->setAlignment(along | Qt::AlignVCenter);
    // The mark is cleared once a text fits, centred, at the panel's font.
    label->setProperty("fitted", f != font() || along != Qt::AlignHCenter);
    label->setText(text);
}

void XyPanel::showAxisValues(int k, int xValue, int yValue) {
    const PanelRecord& r = record();
    const auto xIndex = static_cast<std::size_t>(padX(k)), yIndex = static_cast<std::size_t>(padY(k));
    setValueText(xValueLabels_[xIndex], toQString(signedText(xValue)));
    setValueText(yValueLabels_[xIndex], toQString(signedText(yValue)));
    // The curve comes from the exponent boxes' text, and those boxes hold the selected pad's
    // exponents.
    labelFit_.setText(*xScaledLabels_[xIndex],
                      toQString(shownScaledText(xValue, r.min_val[xIndex], r.max_val[xIndex], boxText(xCurveBox_))));
    labelFit_.setText(*yScaledLabels_[xIndex],
                      toQString(shownScaledText(yValue, r.min_val[yIndex], r.max_val[yIndex], boxText(yCurveBox_))));
}

void XyPanel::padPressed(int k, Qt::MouseButton, int, float x, float y) {
    const auto slot = static_cast<std::size_t>(k);
    // -1 marks a drag in progress: padMoved acts only then, and moveAxisFromInput skips the
    // selected pad while it holds.
    state_.dragging = -1;
    state_.selectedPad = static_cast<std::int16_t>(k);
    // A press shows the raw coordinates, such as " 63.49606", and puts the cross there unrounded.
    setValueText(xValueLabels_[slot], toQString(signedDecimalText(x)));
    setValueText(yValueLabels_[slot], toQString(signedDecimalText(y)));
    pads_[slot]->setCross(x, y);
    // The stored values are rounded but not held to 0 to 127, so a press 5 pixels left of the
    // interior stores -5. Nothing is sent on a press.
    const auto xValue = static_cast<std::int16_t>(padPressValue(x));
    const auto yValue = static_cast<std::int16_t>(padPressValue(y));
    PanelRecord& r = record();
    r.values[static_cast<std::size_t>(padX(k))] = xValue;
    r.values[static_cast<std::size_t>(padY(k))] = yValue;
    state_.pressX[slot] = xValue;
    state_.pressY[slot] = yValue;
}

void XyPanel::padMoved(int k, Qt::MouseButtons, int, float x, float y) {
    // Moves that arrive after a release, with dragging at 0, change nothing.
    if (state_.dragging != -1) return;
    const auto slot = static_cast<std::size_t>(k);
    const int xValue = padMoveValue(x), yValue = padMoveValue(y);
    // Labels and cross follow the pointer only when both options hold; the record is updated and
    // controls are sent in any case.
    if (env_.options.updateOption() && env_.options.updateAlways()) {
        showAxisValues(k, xValue, yValue);
        pads_[slot]->setCross(float(xValue), float(yValue));
    }
    // A control change goes out only when the value differs from the last move's, so two moves
    // that both land on 64 send once.
    if (xValue != state_.lastMoveX[slot]) sendControlChange(padX(k), xValue);
    if (yValue != state_.lastMoveY[slot]) sendControlChange(padY(k), yValue);
    PanelRecord& r = record();
    r.values[static_cast<std::size_t>(padX(k))] = static_cast<std::int16_t>(xValue);
    r.values[static_cast<std::size_t>(padY(k))] = static_cast<std::int16_t>(yValue);
    state_.lastMoveX[slot] = static_cast<std::int16_t>(xValue);
    state_.lastMoveY[slot] = static_cast<std::int16_t>(yValue);
}

void XyPanel::padReleased(int k, Qt::MouseButton, int, float x, float y) {
    // Ends the drag, so later moves are ignored until the next press.
    state_.dragging = 0;
    const int xValue = padMoveValue(x), yValue = padMoveValue(y);
    if (env_.options.updateOption()) showAxisValues(k, xValue, yValue);
    // The cross snaps to the whole axis values here, unlike at a press.
    pads_[static_cast<std::size_t>(k)]->setCross(float(xValue), float(yValue));
    PanelRecord& r = record();
    r.values[static_cast<std::size_t>(padX(k))] = static_cast<std::int16_t>(xValue);
    r.values[static_cast<std::size_t>(padY(k))] = static_cast<std::int16_t>(yValue);
    // With auto note, both control changes are framed by a note-on and a note-off of kAutoNote on
    // the panel's channel. Queued events get a turn between the steps.
    if (env_.options.autoNote()) {
        env_.port.sendShortMessage(kNoteOn + record().chan, kAutoNote, kAutoNoteVelocity);
        processPendingEvents();
        sendControlChange(padX(k), xValue);
        sendControlChange(padY(k), yValue);
        processPendingEvents();
        env_.port.sendShortMessage(kNoteOff + record().chan, kAutoNote, 0);
    } else {
        // Without auto note, a release always sends both axes, changed or not.
        sendControlChange(padX(k), xValue);
        sendControlChange(padY(k), yValue);
    }
}

void XyPanel::padFocused(int k) {
    // Only with the update option does focusing a pad select it and load its settings into the
    // tool strip. The look and the cross change in any case.
    if (env_.options.updateOption()) {
        state_.selectedPad = static_cast<std::int16_t>(k);
        loadToolStrip(k);
    }
    XyPad* focused = pads_[static_cast<std::size_t>(k)];
    const PanelRecord& r = record();
    focused->setFocusedLook(true);
    // The cross moves to the stored whole values, replacing any raw press position.
    focused->setCross(r.values[static_cast<std::size_t>(padX(k))], r.values[static_cast<std::size_t>(padY(k))]);
}

void XyPanel::padUnfocused(int k) {
    XyPad* unfocused = pads_[static_cast<std::size_t>(k)];
    const PanelRecord& r = record();
    unfocused->setFocusedLook(false);
    // Losing focus also snaps the cross back to the stored values: after a press at 63.496 units,
    // the cross ends at 63.
    unfocused->setCross(r.values[static_cast<std::size_t>(padX(k))], r.values[static_cast<std::size_t>(padY(k))]);
}

// ---- sending controls ----

// Checking "Activate Note" sends the frame's note-on, unchecking it the note-off.
void XyPanel::sendTestNote() {
    // A channel box that holds no number reads as 0 and becomes "1", as 0 does.
    long long n = roundHalfEven(readNumber(boxText(testChannelBox_)) - 1.0);
    // A box reading "17" gives 16, shows "16" and sends on channel index 15.
    if (n < 0) {
        showFromStart(*testChannelBox_, QStringLiteral("1"));
        n = 0;
    } else if (n > 15) {
        showFromStart(*testChannelBox_, QStringLiteral("16"));
        n = 15;
    }
    // Note and velocity are held to what a MIDI data byte can carry; a held number shows as sent.
    const auto dataByte = [](QLineEdit* box) {
        // A note box reading "200" sends 127 and then shows 127; one reading "-4" sends 0.
        const long long typed = roundHalfEven(readNumber(boxText(box)));
        const int sent = static_cast<int>(std::clamp<long long>(typed, 0, 127));
        if (sent != typed) showFromStart(*box, toQString(plainText(sent)));
        return sent;
    };
    const int note = dataByte(testNoteBox_);
    const int vel = dataByte(testVelocityBox_);
    // The record gets the values that are actually sent.
    PanelRecord& r = record();
    r.note_chan = static_cast<std::uint8_t>(n);
    r.note_num = static_cast<std::uint8_t>(note);
    r.note_vel = static_cast<std::uint8_t>(vel);
    // A tick sends a note-on and no tick a note-off, both with the same note and velocity.
    const int status = (activateNoteBox_->isChecked() ? kNoteOn : kNoteOff) + static_cast<int>(n);
    env_.port.sendShortMessage(status, note, vel);
}

void XyPanel::sendCurrentControllers() {
    // The option is read once, so the closing note-off matches the opening note-on even if the
    // option changes during a yield.
    const bool autoNote = env_.options.autoNote();
    if (autoNote) {
        env_.port.sendShortMessage(kNoteOn + record().chan, kAutoNote, kAutoNoteVelocity);
        processPendingEvents();
    }
    for (int k = 0; k < kPadCount; ++k) {
        // Each pad's values are read at its turn: a yield may have changed them.
        sendControlChange(padX(k), record().values[static_cast<std::size_t>(padX(k))]);
        sendControlChange(padY(k), record().values[static_cast<std::size_t>(padY(k))]);
        // Queued events get a turn after each pad, before the next pad's values are read.
        processPendingEvents();
    }
    if (autoNote) {
        processPendingEvents();
        // The note-off goes to record().chan as read now, which a yield may have changed.
        env_.port.sendShortMessage(kNoteOff + record().chan, kAutoNote, 0);
    }
}

// ---- exports ----

void XyPanel::exportCcCall() {
    // Items come from the whole record. The call block and the values list also take the channel;
    // the p-fields block does not.
    const auto items = padExportItems(record());
    env_.board.appendText(ccCallBlock(record().chan, items, padExportStyle()));
}

void XyPanel::exportPFields() {
    const auto items = padExportItems(record());
    env_.board.appendText(pFieldsBlock(items, padExportStyle()));
}

void XyPanel::exportValuesList() {
    const auto items = padExportItems(record());
    env_.board.appendText(valuesListBlock(record().chan, items, padExportStyle()));
}

// ---- keys ----

// Only keys that reach the window itself go to the keyboard panel: a key pressed while one
// of the window's controls holds the focus belongs to that control alone.
void XyPanel::keyPressEvent(QKeyEvent* e) {
    QWidget* f = focusWidget();
    // A key is forwarded only when a keyboard panel exists and no child control holds the focus;
    // otherwise the usual handling passes it on.
    if (!env_.keys || (f && f != this)) return QWidget::keyPressEvent(e);
    // A key with no code is still accepted, so it goes no further.
    if (const int code = virtualKeyCode(*e)) env_.keys->pcKeyDown(code, shiftState(*e));
    e->accept();
}

void XyPanel::keyReleaseEvent(QKeyEvent* e) {
    QWidget* f = focusWidget();
    if (!env_.keys || (f && f != this)) return QWidget::keyReleaseEvent(e);
    if (const int code = virtualKeyCode(*e)) env_.keys->pcKeyUp(code, shiftState(*e));
    e->accept();
}

// ---- incoming MIDI and learning ----

namespace {

// Takes a pad's right button for its context menu: the press, move and release never reach the
// pad, so a right click neither moves the cross nor sends anything.
class PadMenuWatch : public QObject {
public:
    // showMenu_ receives the pad and the global point of the context-menu event.
    PadMenuWatch(QObject* parent, std::function<void(QWidget*, const QPoint&)> showMenu)
        : QObject(parent), showMenu_(std::move(showMenu)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
                // Right-button press, release and double click are eaten; other buttons pass
                // through to the pad.
                return static_cast<QMouseEvent*>(event)->button() == Qt::RightButton;
            case QEvent::MouseMove:
                // A move is eaten only when the right button alone is held, so left and right
                // together still reach the pad.
                return static_cast<QMouseEvent*>(event)->buttons() == Qt::RightButton;
            case QEvent::ContextMenu: {
                auto* pad = static_cast<QWidget*>(watched);
                // The watched object is a pad, since installLearnMenus installs this filter on
                // pads alone.
                showMenu_(pad, static_cast<QContextMenuEvent*>(event)->globalPos());
                return true;
            }
            default:
                return false;
        }
    }

private:
    std::function<void(QWidget*, const QPoint&)> showMenu_;
};

}  // namespace

void XyPanel::moveAxisFromInput(int k, int i, int value) {
    const auto slot = static_cast<std::size_t>(k);
    // The user's hand on the pad wins.
    if (created_ && state_.dragging == -1 && state_.selectedPad == k) return;
    PanelRecord& r = record();
    // The record takes the value even before the panel is made.
    r.values[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(value);
    // A panel not made yet shows the record's values when it is.
    if (!created_) return;
    // Storing the value as the last move's keeps a following drag from sending it again unchanged.
    if (i == padX(k))
        state_.lastMoveX[slot] = static_cast<std::int16_t>(value);
    else
        state_.lastMoveY[slot] = static_cast<std::int16_t>(value);
    // The other axis keeps its stored value, so a single controller moves the cross along one
    // line.
    const int x = r.values[static_cast<std::size_t>(padX(k))], y = r.values[static_cast<std::size_t>(padY(k))];
    // The labels follow only with the update option, while the cross always moves.
    if (env_.options.updateOption()) showAxisValues(k, x, y);
    pads_[slot]->setCross(float(x), float(y));
}

void XyPanel::receiveControlChange(int channel, int controller, int value) {
    // chan is 0-based, so the channel passed in must be 0-based too for a match.
    if (channel != record().chan) return;
    // Every axis is checked, so a controller shared by several axes moves all of them.
    for (int k = 0; k < kPadCount; ++k) {
        if (ccNumber(record(), padX(k)) == controller) moveAxisFromInput(k, padX(k), value);
        if (ccNumber(record(), padY(k)) == controller) moveAxisFromInput(k, padY(k), value);
    }
}

// i % 8 gives the pad and i >= 8 marks the Y axis: i 9 is pad 1's Y, shown in number label 3.
void XyPanel::showControllerNumber(int i) {
    const int k = i % kPadCount;
    const bool y = i >= kPadCount;
    const QString text = toQString(signedText(ccNumber(record(), i)));
    // The label is set directly, not through labelFit_.
    numberLabels_[2 * static_cast<std::size_t>(k) + (y ? 1 : 0)]->setText(text);
    // The selected pad's box gets the same signedText form that the label shows.
    if (state_.selectedPad == k) (y ? yControllerBox_ : xControllerBox_)->setPlainText(text);
}

bool XyPanel::learnControlChange(int channel, int controller) {
    // false leaves the message to other handlers. Every other path returns true, meaning it was
    // taken.
    if (learningPad_ < 0 || channel != record().chan) return false;
    const int k = learningPad_;
    PanelRecord& r = record();
    const int offset = r.cc_offset;
    // Controller numbers are stored without the offset, so one below the offset cannot be stored:
    // an offset of 10 refuses controller 7.
    if (controller < offset) {
        stopLearning();
        if (env_.showMessage)
            env_.showMessage("Controller " + std::to_string(controller) +
                             " cannot be learned here: this panel adds its CC offset of " + std::to_string(offset) +
                             " to every controller number, so it reaches controllers " + std::to_string(offset) +
                             " to 127 only.");
        return true;
    }
    // The X controller is learnt first: controller 20 with an offset of 10 stores 10, and the Y
    // label then shows "?" while the Y controller is awaited.
    if (!learningY_) {
        r.ctlr[static_cast<std::size_t>(padX(k))] = static_cast<std::uint8_t>(controller - offset);
        showControllerNumber(padX(k));
        learningY_ = true;
        numberLabels_[2 * static_cast<std::size_t>(k) + 1]->setText(QStringLiteral("?"));
        return true;
    }
    // The X control still moving is not the Y one.
    if (controller == ccNumber(r, padX(k))) return true;
    // The next controller that differs from X becomes Y, and learning ends with both numbers
    // shown.
    r.ctlr[static_cast<std::size_t>(padY(k))] = static_cast<std::uint8_t>(controller - offset);
    stopLearning();
    return true;
}

void XyPanel::startLearning(int k) {
    // Ends any learning already running, so only one pad learns at a time and the earlier Escape
    // shortcut is removed.
    stopLearning();
    learningPad_ = k;
    learningY_ = false;
    numberLabels_[2 * static_cast<std::size_t>(k)]->setText(QStringLiteral("?"));
    // Escape in the panel stops learning; the shortcut lives until stopLearning removes it.
    learnEscape_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    learnEscape_->setObjectName(QStringLiteral("learnEscape"));
    connect(learnEscape_, &QShortcut::activated, this, [this] { stopLearning(); });
}

void XyPanel::stopLearning() {
    // Does nothing when no pad is learning, so startLearning and the menu can call it at any time.
    if (learningPad_ < 0) return;
    const int k = learningPad_;
    learningPad_ = -1;
    learningY_ = false;
    // Both labels are redrawn from the record, replacing any "?" left over.
    showControllerNumber(padX(k));
    showControllerNumber(padY(k));
    // deleteLater is used because this can run from the shortcut's own activated signal; the
    // pointer is cleared at once.
    learnEscape_->deleteLater();
    learnEscape_ = nullptr;
}

void XyPanel::installLearnMenus() {
    // The callback maps the pad widget back to its index before showing the menu.
    auto* watch = new PadMenuWatch(this, [this](QWidget* pad, const QPoint& at) {
        for (int k = 0; k < kPadCount; ++k)
            if (pads_[static_cast<std::size_t>(k)] == pad) showLearnMenu(k, at);
    });
    // One watch, owned by the panel, is shared by all eight pads.
    for (XyPad* pad : pads_) pad->installEventFilter(watch);
}

void XyPanel::showLearnMenu(int k, const QPoint& globalPos) {
    // The menu is told whether k is the pad now learning; its choice starts learning for k or
    // stops it.
    popUpLearnMenu(this, learningPad_ == k, globalPos,
                   [this, k](bool start) { start ? startLearning(k) : stopLearning(); });
}

}  // namespace zelk
