// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One item of an ItemGroup as assistive technology sees it: a leaf whose parent is the group
// widget's own interface, placed where the widget draws it, with the state every drawn item
// shares. A widget's item interface derives from it and adds its text, role, the rest of its
// state and its value or actions.
#include <QAccessible>
#include <QPointer>
#include <QWidget>

namespace zelk {

class ItemInterface : public QAccessibleInterface {
public:
    ItemInterface(QWidget* widget, int index) : widget_(widget), index_(index) {}

    bool isValid() const override { return !widget_.isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation /*match*/) const override {
        return {};
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface* /*child*/) const override { return -1; }
    QAccessibleInterface* childAt(int /*x*/, int /*y*/) const override { return nullptr; }
    void setText(QAccessible::Text /*kind*/, const QString& /*text*/) override {}
    QRect rect() const override;
    // Invalid once the widget is gone; otherwise focusable, and hidden or disabled with the
    // widget or on its own.
    QAccessible::State state() const override;

protected:
    int index() const { return index_; }
    QWidget* widget() const { return widget_.data(); }
    // Asked only while valid: where the item is drawn, in the widget's coordinates; whether
    // keys go to it; whether it is drawn at all.
    virtual QRect placeInWidget() const = 0;
    virtual bool itemHasFocus() const = 0;
    virtual bool itemShown() const { return true; }

private:
    QPointer<QWidget> widget_;
    int index_;
};

}  // namespace zelk
