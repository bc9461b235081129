// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/PreviewPalette.h"

#include <QApplication>
#include <QStyle>

namespace zelk {

// The standard palette of whichever style the application uses at the moment of the call.
QPalette lightPalette() { return QApplication::style()->standardPalette(); }

QPalette darkPalette() {
    const QColor window(0x2b, 0x2b, 0x2b), button(0x35, 0x35, 0x35), base(0x1e, 0x1e, 0x1e);
    const QColor text(Qt::white), dimText(0x80, 0x80, 0x80);
    // This constructor derives the shaded roles from the button colour; the roles set below
    // override the rest.
    QPalette p(button, window);  // Light, Midlight, Mid, Dark and Shadow follow from the button
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, QColor(0xff, 0x55, 0x55));
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, button);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, dimText);
    p.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x6a, 0xb0, 0xf3));
    p.setColor(QPalette::LinkVisited, QColor(0xb0, 0x8c, 0xf3));
    // Only the disabled group is changed here; active and inactive text keep the colours set
    // above.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, dimText);
    p.setColor(QPalette::Disabled, QPalette::Base, window);
    return p;
}

void applyPreviewPalette() {
    // An unset variable reads as an empty array; the comparison is exact and case-sensitive, so
    // "Dark" leaves the theme's palette in place.
    const QByteArray wanted = qgetenv("ZELK_PALETTE");
    if (wanted == "dark")
        QApplication::setPalette(darkPalette());
    else if (wanted == "light")
        QApplication::setPalette(lightPalette());
}

}  // namespace zelk
