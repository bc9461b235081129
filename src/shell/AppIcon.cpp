// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/AppIcon.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QString>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>
#include <initializer_list>
#include <memory>

// The resources live in a static library, whose registration the linker would drop unseen.
static void registerIcons() { Q_INIT_RESOURCE(zelk); }

namespace zelk {

namespace {

// Draws its picture at a size when that size is first asked for, and keeps it: a button shows
// its icon at one size of the four it offers, and nothing is drawn before a window is.
class DrawnIconEngine : public QIconEngine {
public:
    DrawnIconEngine(std::shared_ptr<QSvgRenderer> svg, QList<QSize> sizes)
        : svg_(std::move(svg)), sizes_(std::move(sizes)) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State /*state*/) override {
        const quint64 key = (quint64(size.width()) << 32) | quint64(size.height());
        auto& drawn = mode == QIcon::Normal || mode == QIcon::Active ? normal_ : other_[mode];
        auto known = drawn.constFind(key);
        if (known != drawn.constEnd()) return *known;
        QPixmap pm(size);
        pm.fill(Qt::transparent);
        QPainter painter(&pm);
        svg_->render(&painter);
        painter.end();
        if (&drawn != &normal_) {
            // Disabled and selected pictures are the style's variants of the normal one.
            QStyleOption option;
            option.palette = QGuiApplication::palette();
            pm = QApplication::style()->generatedIconPixmap(mode, pm, &option);
        }
        drawn.insert(key, pm);
        return pm;
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap pm = pixmap(rect.size() * ratio, mode, state);
        pm.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, pm);
    }
    QSize actualSize(const QSize& size, QIcon::Mode /*mode*/, QIcon::State /*state*/) override { return size; }
    QList<QSize> availableSizes(QIcon::Mode /*mode*/, QIcon::State /*state*/) override { return sizes_; }
    QIconEngine* clone() const override { return new DrawnIconEngine(svg_, sizes_); }
    QString key() const override { return QStringLiteral("ZelkDrawnIcon"); }

private:
    std::shared_ptr<QSvgRenderer> svg_;
    QList<QSize> sizes_;
    QHash<quint64, QPixmap> normal_;
    QHash<int, QHash<quint64, QPixmap>> other_;
};

// The picture at `path`, offered at each of `sizes`; a picture that cannot be read gives a null icon.
QIcon drawnIcon(const QString& path, std::initializer_list<int> sizes) {
    registerIcons();
    auto svg = std::make_shared<QSvgRenderer>(path);
    if (!svg->isValid()) return QIcon();
    QList<QSize> offered;
    for (int s : sizes) offered.append(QSize(s, s));
    return QIcon(new DrawnIconEngine(std::move(svg), std::move(offered)));
}

}  // namespace

// Every window hands the X server each size of its icon: the sizes a title bar, a task bar and
// a window switcher show, not the large ones, which the desktop takes from the installed icon.
QIcon appIcon() { return drawnIcon(QStringLiteral(":/icons/io.github.zelk.ZELK.svg"), {16, 24, 32, 48, 64}); }

QIcon resourceIcon(const char* name) {
    return drawnIcon(QStringLiteral(":/icons/%1.svg").arg(QString::fromLatin1(name)), {16, 24, 32, 48});
}

}  // namespace zelk
