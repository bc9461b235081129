// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/xy/XyPad.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "panels/xy/PadMath.h"
#include "panels/xy/XyPanel.h"
#include "ui/Contrast.h"
#include "ui/Twips.h"

namespace zelk {

namespace {
// This is the side of the whole pad, border included; twipsToPx turns it into the fixed pixel
// size.
constexpr int kPadTwips = 1965;
constexpr int kBorderPx = 2;

// Modifiers are packed as bits: Shift 1, Control 2, Alt 4, so Shift with Alt gives 5.
int shiftOf(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}
// Converts units back to pixels with lround: 128 units land on pixel 127, and 64 units give 63.5,
// which rounds to 64.
int unitToPixel(float u) { return static_cast<int>(std::lround(static_cast<double>(u) * kPadPixelsPerUnit)); }
}  // namespace

XyPad::XyPad(XyPanel& owner, int index, QWidget* parent) : QFrame(parent), owner_(owner), index_(index) {
    setObjectName(QStringLiteral("pad%1").arg(index));
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(kBorderPx);
    const int side = twipsToPx(kPadTwips);
    setFixedSize(side, side);
    // StrongFocus lets a tab or a click select the pad, and that is what drives padFocused and
    // padUnfocused on the panel.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::CrossCursor);
    // The pad paints its whole interior itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void XyPad::setCross(float x, float y) {
    // An unchanged position skips the repaint; a changed one repaints only the interior and leaves
    // the border alone.
    if (x == crossX_ && y == crossY_) return;
    crossX_ = x;
    crossY_ = y;
    QWidget::update(contentsRect());
}

void XyPad::setFocusedLook(bool focused) {
    focusedLook_ = focused;
    QWidget::update();
}

QColor XyPad::background() const {
    const QColor face = palette().color(QPalette::Button);
    // A third of the way to the highlight: plainly not the face, and light or dark as it is.
    return focusedLook_ ? mixed(face, palette().color(QPalette::Highlight), 1.0 / 3) : face;
}

QColor XyPad::crossHairColor() const {
    return readableOn(palette().color(QPalette::ButtonText), background(), kMarkContrast);
}

QPointF XyPad::toUnits(const QPointF& widgetPos) const {
    // Positions are measured from the interior's top-left, so the border is left out: with the
    // 2-pixel frame, widget point (2, 2) is 0 units.
    const QPointF p = widgetPos - QPointF(contentsRect().topLeft());
    return {padCoordinate(p.x()), padCoordinate(p.y())};
}

void XyPad::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect in = contentsRect();
    p.fillRect(in, background());
    // Clipping keeps the hair lines inside the border. It is lifted again before drawFrame paints
    // the border itself.
    p.setClipRect(in);
    // A pen width of 0 draws one-pixel cosmetic lines.
    p.setPen(QPen(crossHairColor(), 0));
    const int x = in.left() + unitToPixel(crossX_);
    const int y = in.top() + unitToPixel(crossY_);
    // The lines run only as far as the pixel of axis value 127, which is 126 pixels in, not to the
    // interior's far edge.
    const int last = unitToPixel(static_cast<float>(kPadAxisMax));
    p.drawLine(x, in.top(), x, in.top() + last);
    p.drawLine(in.left(), y, in.left() + last, y);
    p.setClipping(false);
    drawFrame(&p);
}

void XyPad::mousePressEvent(QMouseEvent* e) {
    const QPointF u = toUnits(e->position());
    // Press and release pass the button that changed; a move passes every button held.
    owner_.padPressed(index_, e->button(), shiftOf(e->modifiers()), float(u.x()), float(u.y()));
}

void XyPad::mouseMoveEvent(QMouseEvent* e) {
    const QPointF u = toUnits(e->position());
    owner_.padMoved(index_, e->buttons(), shiftOf(e->modifiers()), float(u.x()), float(u.y()));
}

void XyPad::mouseReleaseEvent(QMouseEvent* e) {
    const QPointF u = toUnits(e->position());
    owner_.padReleased(index_, e->button(), shiftOf(e->modifiers()), float(u.x()), float(u.y()));
}

void XyPad::focusInEvent(QFocusEvent* e) {
    QFrame::focusInEvent(e);
    // The guard keeps a second focus-in, with no focus-out in between, from notifying the panel
    // twice.
    if (holdsFocus_) return;
    holdsFocus_ = true;
    owner_.padFocused(index_);
}

void XyPad::focusOutEvent(QFocusEvent* e) {
    QFrame::focusOutEvent(e);
    // Losing activation to another window or a popup leaves holdsFocus_ set, so coming back sends
    // no new padFocused.
    if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason) return;
    if (!holdsFocus_) return;
    holdsFocus_ = false;
    owner_.padUnfocused(index_);
}

// The pads take no keys, and a key pressed on a pad goes nowhere else.
void XyPad::keyPressEvent(QKeyEvent* e) {
    // Tab and Backtab go to QFrame, so the focus can still move from the pad to the next control.
    if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) return QFrame::keyPressEvent(e);
    e->accept();
}
void XyPad::keyReleaseEvent(QKeyEvent* e) { e->accept(); }

}  // namespace zelk
