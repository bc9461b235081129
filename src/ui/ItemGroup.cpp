// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ItemGroup.h"

#include "ui/ItemInterface.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>
#include <QWindow>

namespace zelk {

namespace {

// The widget as a group of its items.
class GroupAccessible : public QAccessibleWidget {
public:
    // Holds a reference rather than a copy: `groupFactory` passes the same object the widget is,
    // so the group lives exactly as long as the widget this interface wraps.
    GroupAccessible(QWidget* widget, const ItemGroup& group)
        : QAccessibleWidget(widget, QAccessible::Grouping), group_(group) {}

    int childCount() const override { return group_.itemCount(); }
    // The range is checked here because `itemInterface` indexes its id vector without a check.
    QAccessibleInterface* child(int index) const override {
        return index >= 0 && index < group_.itemCount() ? group_.itemInterface(index) : nullptr;
    }
    // Linear search through `itemInterface`, which creates and registers every item's interface up
    // to the match; a foreign interface makes all of them exist and gives -1.
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (int i = 0; i < group_.itemCount(); ++i)
            if (group_.itemInterface(i) == child) return i;
        return -1;
    }
    // Qt passes screen coordinates, while `itemAt` takes the widget's own, so the point is mapped
    // first; -1 (no item there) gives null.
    QAccessibleInterface* childAt(int x, int y) const override {
        const int i = group_.itemAt(widget()->mapFromGlobal(QPoint(x, y)));
        return i >= 0 ? group_.itemInterface(i) : nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        const int i = group_.focusedItem();
        return i >= 0 ? group_.itemInterface(i) : nullptr;
    }

private:
    const ItemGroup& group_;
};

// Qt asks each installed factory for an object's interface; null for non-widgets and for widgets
// that are not ItemGroups leaves them to other factories. The `dynamic_cast` crosses from QObject
// to the ItemGroup base.
QAccessibleInterface* groupFactory(const QString& /*className*/, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    const auto* group = dynamic_cast<const ItemGroup*>(object);
    return group ? new GroupAccessible(static_cast<QWidget*>(object), *group) : nullptr;
}

}  // namespace

// One id per item, all 0 until first asked for; the function-local static installs the factory
// once for every group made.
ItemGroup::ItemGroup(int itemCount) : ids_(static_cast<std::size_t>(itemCount), 0) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&groupFactory);
        return true;
    }();
    (void)factoryInstalled;
}

// Only interfaces actually made were registered; the zero ids never were, so they are skipped.
ItemGroup::~ItemGroup() {
    for (const unsigned id : ids_)
        if (id != 0) QAccessible::deleteAccessibleInterface(id);
}

// Made lazily: 0 marks an item without an interface, and once registered Qt holds it by id until
// the destructor deletes it. `i` must be in [0, itemCount()).
QAccessibleInterface* ItemGroup::itemInterface(int i) const {
    unsigned& id = ids_[static_cast<std::size_t>(i)];
    if (id == 0) id = QAccessible::registerAccessibleInterface(makeItemInterface(i));
    return QAccessible::accessibleInterface(id);
}

QWindow* ItemInterface::window() const { return widget_ ? widget_->window()->windowHandle() : nullptr; }

QAccessibleInterface* ItemInterface::parent() const {
    return widget_ ? QAccessible::queryAccessibleInterface(widget_.data()) : nullptr;
}

// The item's place is moved to screen coordinates with its size kept: a place at (10,20), 30x40,
// in a widget whose origin is at screen (100,200), gives (110,220), 30x40.
QRect ItemInterface::rect() const {
    if (!isValid()) return {};
    const QRect place = placeInWidget();
    return QRect(widget_->mapToGlobal(place.topLeft()), place.size());
}

QAccessible::State ItemInterface::state() const {
    QAccessible::State s;
    if (!isValid()) {
        s.invalid = true;
        return s;
    }
    s.focusable = true;
    s.focused = itemHasFocus();
    // Hidden when the whole widget is hidden, even if the item itself is drawn.
    s.invisible = !widget_->isVisible() || !itemShown();
    s.disabled = !widget_->isEnabled();
    return s;
}

}  // namespace zelk
