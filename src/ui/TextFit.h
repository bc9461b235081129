// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Number boxes and labels show their whole text, from its start. The places were drawn for a
// narrower system font: a box is given, once, the largest font from its design size down in
// which the longest text the program puts into it fits; a label whose text is wider than it
// shows that text a step smaller. A text the program sets into a box is shown from its first
// character, never scrolled to its end.
#include <QFont>
#include <QStringList>
#include <array>
#include <initializer_list>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace zelk {

// Number texts as long as the given patterns, with 0 and 8 standing for any digit:
// {"-00000.0000000"} gives "-00000.0000000" and "-88888.8888888".
QStringList longestTexts(std::initializer_list<const char*> patterns);

// Gives the box the largest font, from its own down a step at a time to the smallest one
// readable (6 points or 8 pixels), in which each of `longest` fits (the smallest when none does).
void fitBoxFont(QLineEdit& box, const QStringList& longest);
void fitBoxFont(QPlainTextEdit& box, const QStringList& longest);
// Gives a caption the largest font, from its own down, in which its text fits its width.
void fitLabelFont(QLabel& label);

// Sets a box's text from the program (its change handling runs) and shows it from its start.
void showFromStart(QLineEdit& box, const QString& text);

// Sets texts into labels drawn in one font, a step smaller, as far as the smallest readable
// font, while a text is wider than its label. A number text (digits, sign, point, spaces)
// whose characters' widths add up to well within the label is set without laying it out: a
// value shown at every pointer move stays cheap.
class LabelFit {
public:
    explicit LabelFit(const QFont& designed);
    const QFont& designedFont() const { return designed_; }
    void setText(QLabel& label, const QString& text) const;

private:
    QFont designed_;
    std::array<qreal, 128> charWidths_{};  // of the number characters; 0 for the others
};

}  // namespace zelk
