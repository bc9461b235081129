// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/AppIcon.h"

#include <QPainter>
#include <QPixmap>

namespace zelk {

namespace {
// Three slider thumbs on a dark rounded square, as in data/io.github.zelk.ZELK.svg.
QPixmap paintIcon(int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2b, 0x2f, 0x55));
    p.drawRoundedRect(QRectF(4, 4, 56, 56), 10, 10);
    p.setPen(QPen(QColor(0x9a, 0xa3, 0xd0), 3, Qt::SolidLine, Qt::RoundCap));
    for (int x : {18, 32, 46}) p.drawLine(x, 14, x, 50);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xa0, 0x30));
    const int thumbs[3] = {38, 22, 30};
    for (int k = 0; k < 3; ++k) p.drawRoundedRect(QRectF(11 + 14 * k, thumbs[k] - 4, 14, 8), 2, 2);
    return pm;
}
}  // namespace

QIcon appIcon() {
    QIcon painted;
    for (int s : {16, 32, 48, 64, 128}) painted.addPixmap(paintIcon(s));
    return QIcon::fromTheme(QStringLiteral("io.github.zelk.ZELK"), painted);
}

}  // namespace zelk
