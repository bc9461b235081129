// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/AppIcon.h"

#include <QPainter>
#include <QPixmap>
#include <QString>
#include <QSvgRenderer>
#include <initializer_list>

// The resources live in a static library, whose registration the linker would drop unseen.
static void registerIcons() { Q_INIT_RESOURCE(zelk); }

namespace zelk {

namespace {

// The picture at `path` drawn at each of `sizes`; a picture that cannot be read gives a null icon.
QIcon drawnIcon(const QString& path, std::initializer_list<int> sizes) {
    registerIcons();
    QSvgRenderer svg(path);
    QIcon icon;
    if (!svg.isValid()) return icon;
    for (int s : sizes) {
        QPixmap pm(s, s);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        svg.render(&p);
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

}  // namespace

// Every window hands the X server each size of its icon: the sizes a title bar, a task bar and
// a window switcher show, not the large ones, which the desktop takes from the installed icon.
QIcon appIcon() { return drawnIcon(QStringLiteral(":/icons/io.github.zelk.ZELK.svg"), {16, 24, 32, 48, 64}); }

QIcon resourceIcon(const char* name) {
    return drawnIcon(QStringLiteral(":/icons/%1.svg").arg(QString::fromLatin1(name)), {16, 24, 32, 48});
}

}  // namespace zelk
