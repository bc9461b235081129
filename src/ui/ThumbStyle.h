// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The look of the panels' slider bars: the application's style, except that a bar's trough
// and thumb are painted in two palette-derived colours at least 3:1 apart, so a thumb stands
// out in any theme. Styles that draw both from the button face leave them nearly alike.
// One style serves every bar of the program: a bar takes it with bar->setStyle(thumbStyle()),
// which costs far less at start-up than a style sheet per bar.
#include <QProxyStyle>

#include "ui/Contrast.h"

namespace zelk {

class ThumbStyle : public QProxyStyle {
public:
    // Takes ownership of `base`.
    explicit ThumbStyle(QStyle* base);

    // The thumb (from the button face) and the trough (from the Dark role) of a bar in `palette`.
    static PartOnGround colors(const QPalette& palette);

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
};

// The one ThumbStyle of the program, based on the application's style; made on first use and
// deleted with the application.
QStyle* thumbStyle();

}  // namespace zelk
