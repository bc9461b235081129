// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ThumbStyle.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOptionSlider>

namespace zelk {

// QProxyStyle takes ownership of `base`.
ThumbStyle::ThumbStyle(QStyle* base) : QProxyStyle(base) {}

// The cache is shared by every ThumbStyle, and `known` keeps the first call from trusting the
// zero-initialised colours. A new answer is worked out whenever either colour's rgba differs from
// the last one.
PartOnGround ThumbStyle::colors(const QPalette& palette) {
    // Every bar drawn asks again, mostly with the same two colours: the last answer is kept.
    static QRgb lastButton = 0, lastDark = 0;
    static PartOnGround last;
    static bool known = false;
    const QColor button = palette.color(QPalette::Button), dark = palette.color(QPalette::Dark);
    if (!known || button.rgba() != lastButton || dark.rgba() != lastDark) {
        last = partOnGround(button, dark, kMarkContrast);
        lastButton = button.rgba();
        lastDark = dark.rgba();
        known = true;
    }
    return last;
}

void ThumbStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                    const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    // Anything but a scroll bar, or an option that is not a slider's, is left entirely to the base
    // style.
    if (control != CC_ScrollBar || !bar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // The base style draws the arrows; the trough and the thumb are drawn here.
    constexpr SubControls kOwnParts =
        SC_ScrollBarGroove | SC_ScrollBarSlider | SC_ScrollBarAddPage | SC_ScrollBarSubPage;
    // A copy with the trough and thumb parts cleared, so the base style draws only the arrows.
    QStyleOptionSlider arrows = *bar;
    arrows.subControls &= ~kOwnParts;
    QProxyStyle::drawComplexControl(control, &arrows, painter, widget);

    const PartOnGround look = colors(bar->palette);
    const QRect trough = subControlRect(control, bar, SC_ScrollBarGroove, widget);
    painter->fillRect(trough, look.ground);
    // The trough is filled either way; the thumb is drawn only when its part is asked for and the
    // range is not empty.
    if (!(bar->subControls & SC_ScrollBarSlider) || bar->minimum == bar->maximum) return;
    const bool vertical = bar->orientation == Qt::Vertical;
    // Inset one pixel on each long side: a vertical thumb 16 pixels wide is drawn 14 wide, its
    // length kept.
    const QRect thumb = subControlRect(control, bar, SC_ScrollBarSlider, widget)
                            .adjusted(vertical ? 1 : 0, vertical ? 0 : 1, vertical ? -1 : 0, vertical ? 0 : -1);
    painter->fillRect(thumb, look.part);
    // A line across the middle, as on a fader cap, in the trough's colour.
    const QPoint centre = thumb.center();
    // A one-pixel line, stopped two pixels short of each edge of the thumb.
    if (vertical)
        painter->fillRect(QRect(thumb.left() + 2, centre.y(), thumb.width() - 4, 1), look.ground);
    else
        painter->fillRect(QRect(centre.x(), thumb.top() + 2, 1, thumb.height() - 4), look.ground);
}

// One instance for the application; the QPointer turns null if it is destroyed, and the next call
// makes a new one. Its base is a new style of the same name, because the proxy takes ownership of
// its base.
QStyle* thumbStyle() {
    static QPointer<ThumbStyle> style;
    if (!style) {
        style = new ThumbStyle(QStyleFactory::create(QApplication::style()->name()));
        style->setParent(qApp);
    }
    return style;
}

}  // namespace zelk
