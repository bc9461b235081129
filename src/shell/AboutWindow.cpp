// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/AboutWindow.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "Version.h"
#include "ui/Twips.h"

namespace zelk {

// Builds a fixed-size dialog with the painted picture on top, the title line under it and three
// small caption lines at the bottom; sizes and positions are given in twips and converted by
// twipsToPx and twipRect.
AboutWindow::AboutWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("aboutWindow"));
    setWindowTitle(tr("About Brondavel"));
    setFixedSize(twipsToPx(6015), twipsToPx(5700));
    QFont base = font();
    base.setPointSizeF(9.75);
    setFont(base);

    auto* picture = new AboutPicture(this);
    picture->setObjectName(QStringLiteral("picture"));
    picture->setGeometry(twipRect(0, 30, 6015, 4545));

    // The title carries kVersion, read as Latin-1, and is centred in its fixed box.
    titleLabel_ = new QLabel(tr("ZELK ver.%1").arg(QString::fromLatin1(kVersion)), this);
    titleLabel_->setObjectName(QStringLiteral("titleLabel"));
    QFont title = base;
    title.setPointSizeF(13.5);
    title.setBold(true);
    titleLabel_->setFont(title);
    titleLabel_->setAlignment(Qt::AlignCenter);
    titleLabel_->setGeometry(twipRect(540, 4530, 4635, 375));

    QFont small = base;
    small.setPointSizeF(8.25);
    // QT_TR_NOOP only marks these strings for translation; tr() in the loop below translates them
    // when the labels are made.
    const struct {
        const char* name;
        const char* text;
        int left, top;
    } lines[] = {
        {"summaryLabel", QT_TR_NOOP("A MIDI control surface"), 1140, 4920},
        {"contentsLabel", QT_TR_NOOP("sliders, XY pads and a keyboard"), 1080, 5190},
        {"clickHintLabel", QT_TR_NOOP("click to go on"), 2250, 5430},
    };
    for (const auto& l : lines) {
        auto* label = new QLabel(tr(l.text), this);
        label->setObjectName(QString::fromLatin1(l.name));
        label->setFont(small);
        // Each caption is sized to its own text and then only moved, so its width follows the
        // translated string.
        label->adjustSize();
        label->move(twipsToPx(l.left), twipsToPx(l.top));
    }
}

// The labels and the picture leave mouse presses to the window, so a click anywhere closes it.
void AboutWindow::mousePressEvent(QMouseEvent* e) {
    // Remembers that the press landed on this window.
    pressed_ = true;
    e->accept();
}

void AboutWindow::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    // Closes only after a press seen here, so a release whose press happened before the window
    // opened does not close it.
    if (pressed_) accept();
}

void AboutWindow::keyPressEvent(QKeyEvent* e) {
    // Only keys that type a character close the window; arrows, function keys, Shift do not.
    if (!e->text().isEmpty()) {
        accept();
        return;
    }
    // Ignored keys go on to the parent widget.
    e->ignore();
}

void AboutPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    // The gradient runs from the top edge to the bottom edge, dark blue into purple.
    QLinearGradient sky(r.topLeft(), r.bottomLeft());
    sky.setColorAt(0, QColor(18, 24, 48));
    sky.setColorAt(1, QColor(52, 28, 78));
    p.fillRect(r, sky);

    // A bank of sliders on the left, their thumbs tracing a curve.
    const int n = 12;
    const qreal left = r.width() * 0.06, width = r.width() * 0.5, top = r.height() * 0.1;
    const qreal height = r.height() * 0.6;
    for (int i = 0; i < n; ++i) {
        // Each of the 12 tracks sits in the middle of its own column; with a bank 500 px wide,
        // slider 0 is at left + 20.8.
        const qreal x = left + (i + 0.5) * width / n;
        p.setPen(QPen(QColor(120, 130, 170), 2));
        p.drawLine(QPointF(x, top), QPointF(x, top + height));
        // t stays between 0.08 and 0.92, so every thumb stays on its track; t = 1 would put it at
        // the top.
        const qreal t = 0.5 + 0.42 * std::sin(i * 0.55);
        const QRectF thumb(x - width / n * 0.35, top + (1 - t) * height - 4, width / n * 0.7, 8);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromHsvF(0.08 + 0.05 * i / n, 0.75, 1.0));
        p.drawRoundedRect(thumb, 2, 2);
    }

    // An XY pad on the right with a cross-hair and the trail of a gesture.
    const QRectF pad(r.width() * 0.62, r.height() * 0.14, r.width() * 0.32, r.width() * 0.32);
    p.setPen(QPen(QColor(120, 130, 170), 1.5));
    p.setBrush(QColor(30, 36, 70));
    p.drawRect(pad);
    QPainterPath trail;
    // 41 points run from 10% to 90% across the pad, making 1.2 sine periods whose swing shrinks to
    // 60% by the last point.
    for (int k = 0; k <= 40; ++k) {
        const qreal a = k / 40.0;
        const QPointF pt(pad.left() + pad.width() * (0.1 + 0.8 * a),
                         pad.top() + pad.height() * (0.5 - 0.38 * std::sin(a * 6.2832 * 1.2) * (1 - a * 0.4)));
        // The first point starts the path and every later one extends it.
        k ? trail.lineTo(pt) : trail.moveTo(pt);
    }
    p.setPen(QPen(QColor(255, 170, 60), 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(trail);
    // The cross-hair goes through the trail's last point.
    const QPointF end = trail.currentPosition();
    p.setPen(QPen(QColor(255, 230, 180), 1));
    p.drawLine(QPointF(pad.left(), end.y()), QPointF(pad.right(), end.y()));
    p.drawLine(QPointF(end.x(), pad.top()), QPointF(end.x(), pad.bottom()));

    // A strip of keys under the pad.
    const QRectF keys(pad.left(), pad.bottom() + r.height() * 0.08, pad.width(), r.height() * 0.2);
    const int white = 10;
    for (int k = 0; k < white; ++k) {
        const QRectF key(keys.left() + k * keys.width() / white, keys.top(), keys.width() / white, keys.height());
        p.setPen(QPen(QColor(40, 40, 60), 1));
        p.setBrush(QColor(235, 235, 245));
        p.drawRect(key);
    }
    // A black key is drawn over the boundary after white key k, centred there since 0.68 + 0.32 =
    // 1; none follows the third or seventh white key of each group of seven.
    for (int k = 0; k < white - 1; ++k) {
        if (k % 7 == 2 || k % 7 == 6) continue;
        const qreal w = keys.width() / white;
        p.setBrush(QColor(30, 30, 40));
        p.drawRect(QRectF(keys.left() + (k + 0.68) * w, keys.top(), w * 0.64, keys.height() * 0.6));
    }

    QFont f = font();
    f.setPointSizeF(28);
    f.setBold(true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    p.setFont(f);
    p.setPen(QColor(255, 255, 255, 210));
    // The name fills the lower band on the left, under the sliders and beside the keys.
    p.drawText(QRectF(0, r.height() * 0.76, r.width() * 0.62, r.height() * 0.2), Qt::AlignCenter,
               QStringLiteral("ZELK"));
}

}  // namespace zelk
