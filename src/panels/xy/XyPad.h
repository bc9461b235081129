// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One pad of an XY panel: a 1965-twip square with a 2-pixel sunken border.
// It draws its background and its cross-hair from state and hands pointer and focus events
// to its panel window, which owns all the behaviour.
#include <QFrame>

namespace zelk {

class XyPanel;

class XyPad : public QFrame {
    Q_OBJECT
public:
    XyPad(XyPanel& owner, int index, QWidget* parent);

    int index() const { return index_; }

    // Where the cross-hair stands now, in pad units; the pad repaints itself.
    void setCross(float x, float y);
    float crossX() const { return crossX_; }
    float crossY() const { return crossY_; }
    // Focused look (the button face tinted with the highlight colour) or the plain face.
    void setFocusedLook(bool focused);
    bool focusedLook() const { return focusedLook_; }
    // The colour the interior is filled with now, and the cross-hair's: the button text
    // colour, moved where needed to stand out from that background.
    QColor background() const;
    QColor crossHairColor() const;

    // Pointer position in the widget -> pad units of the interior.
    QPointF toUnits(const QPointF& widgetPos) const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    XyPanel& owner_;
    int index_;
    float crossX_ = 0.0f;
    float crossY_ = 0.0f;
    bool focusedLook_ = false;
    // Set between this pad's focus gained and focus lost; the window losing and regaining
    // activation does not count as either, as the pad keeps the focus within its window.
    bool holdsFocus_ = false;
};

}  // namespace zelk
