// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/TextFit.h"

#include <QFontMetrics>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

namespace zelk {

namespace {

constexpr double kSmallestPoints = 6.0;
constexpr int kSmallestPixels = 8;
constexpr double kPointStep = 0.25;

// The next smaller font, or none below the smallest readable one. A font sized in pixels
// steps by a pixel, one sized in points by a quarter point.
bool stepDown(QFont& font) {
    if (font.pixelSize() > 0) {
        if (font.pixelSize() <= kSmallestPixels) return false;
        font.setPixelSize(font.pixelSize() - 1);
        return true;
    }
    if (font.pointSizeF() <= kSmallestPoints) return false;
    font.setPointSizeF(std::max(kSmallestPoints, font.pointSizeF() - kPointStep));
    return true;
}

// The next larger font, up to `limit`; false at the limit.
bool stepUp(QFont& font, const QFont& limit) {
    if (font.pixelSize() > 0) {
        if (font.pixelSize() >= limit.pixelSize()) return false;
        font.setPixelSize(font.pixelSize() + 1);
        return true;
    }
    if (font.pointSizeF() >= limit.pointSizeF()) return false;
    font.setPointSizeF(std::min(limit.pointSizeF(), font.pointSizeF() + kPointStep));
    return true;
}

// A line edit keeps two pixels free on each side of its contents, inside the frame.
constexpr int kLineEditMargin = 2;

// The width a line edit lays its text out in: its contents less frame, text margins and margin.
int lineWidth(const QLineEdit& box) {
    QStyleOptionFrame option;
    option.initFrom(&box);
    option.rect = box.rect();
    option.lineWidth = box.hasFrame() ? box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &box) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    const QRect contents = box.style()->subElementRect(QStyle::SE_LineEditContents, &option, &box);
    return contents.marginsRemoved(box.textMargins()).width() - 2 * kLineEditMargin;
}

// A line edit draws its cursor after the text: one pixel more than the text's advance.
constexpr int kCursorWidth = 1;

// The width a box's text has, less the cursor after it.
int roomOf(const QLineEdit& box) { return lineWidth(box); }
int roomOf(const QPlainTextEdit& box) {
    return box.contentsRect().width() - 2 * static_cast<int>(box.document()->documentMargin());
}

// What a fit depends on: the designed font, the room, the pixels kept after the text, the texts.
struct FitQuestion {
    QFont designed;
    int room = 0;
    int extra = 0;
    QStringList texts;
    friend bool operator==(const FitQuestion&, const FitQuestion&) = default;
};
size_t qHash(const FitQuestion& q, size_t seed = 0) { return qHashMulti(seed, q.designed, q.room, q.extra, q.texts); }

// The fitted fonts so far: the panels of a kind fit the same boxes and captions, and each font
// size tried costs a font load, so each fit is worked out once.
QHash<FitQuestion, QFont>& fittedFonts() {
    static QHash<FitQuestion, QFont> fonts;
    return fonts;
}

// Gives `widget` the largest font, from its own down, in which each of `longest` and `extra`
// pixels after it fit in `room`.
void fitFont(QWidget& widget, int room, const QStringList& longest, int extra) {
    const FitQuestion question{widget.font(), room, extra, longest};
    QHash<FitQuestion, QFont>& fitted = fittedFonts();
    const auto known = fitted.constFind(question);
    if (known != fitted.constEnd()) {
        widget.setFont(*known);
        return;
    }
    const QFont& designed = question.designed;
    const auto widest = [&](const QFont& font) {
        const QFontMetrics metrics(font);
        int most = 0;
        for (const QString& text : longest) most = std::max(most, metrics.horizontalAdvance(text) + extra);
        return most;
    };
    // Each size tried costs a font load: the first guess is scaled from the width at the
    // designed size (a text's width grows with its font's size), then the guess steps down
    // while a text does not fit, and up while the next larger size still fits, never above
    // the designed size. The result is the largest fitting size, as stepping down from the
    // designed size one step at a time finds it.
    QFont font = designed;
    const int designedWidth = widest(designed);
    if (designedWidth > room && room > 0) {
        const double scale = double(room) / designedWidth;
        if (designed.pixelSize() > 0)
            font.setPixelSize(std::max(kSmallestPixels, static_cast<int>(designed.pixelSize() * scale)));
        else
            font.setPointSizeF(
                std::max(kSmallestPoints, std::floor(designed.pointSizeF() * scale / kPointStep) * kPointStep));
        while (widest(font) > room && stepDown(font)) {}
        for (QFont larger = font; stepUp(larger, designed) && widest(larger) <= room;) font = larger;
    }
    fitted.insert(question, font);
    widget.setFont(font);
}

}  // namespace

QStringList longestTexts(std::initializer_list<const char*> patterns) {
    QStringList texts;
    for (const char* pattern : patterns) {
        texts << QLatin1String(pattern);
        texts << QString::fromLatin1(pattern).replace(QLatin1Char('0'), QLatin1Char('8'));
    }
    return texts;
}

void fitBoxFont(QLineEdit& box, const QStringList& longest) { fitFont(box, roomOf(box), longest, kCursorWidth); }
void fitBoxFont(QPlainTextEdit& box, const QStringList& longest) { fitFont(box, roomOf(box), longest, kCursorWidth); }
void fitLabelFont(QLabel& label) { fitFont(label, label.contentsRect().width(), {label.text()}, 0); }

void showFromStart(QLineEdit& box, const QString& text) {
    box.setText(text);
    box.setCursorPosition(0);
}

LabelFit::LabelFit(const QFont& designed) : designed_(designed) {
    const QFontMetricsF metrics(designed);
    for (const QChar c : QStringLiteral("0123456789-+. ")) charWidths_[c.unicode()] = metrics.horizontalAdvance(c);
}

void LabelFit::setText(QLabel& label, const QString& text) const {
    const int room = label.contentsRect().width();
    // The characters' widths, and a pixel to spare for what pairs of them may add; a text
    // with another character is laid out.
    qreal sum = 1.0;
    for (const QChar c : text) {
        const qreal width = c.unicode() < charWidths_.size() ? charWidths_[c.unicode()] : 0.0;
        sum = width > 0.0 ? sum + width : room + 1.0;
    }
    QFont font = designed_;
    if (sum > room) {
        while (QFontMetrics(font).horizontalAdvance(text) > room && stepDown(font)) {}
    }
    if (label.font() != font) label.setFont(font);
    label.setText(text);
}

}  // namespace zelk
