// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A widget that draws several controls itself (a slider bank's bars, the keyboard's keys)
// shows each of them to assistive technology as a child of the widget's own interface. The
// widget derives from ItemGroup besides QWidget and says which item lies under a point, which
// has the focus and what an item's interface is (an ItemInterface); the group's interface, the
// keeping of the items' interfaces and their deletion with the widget are here, once for every
// such widget.
#include <QPoint>
#include <vector>

class QAccessibleInterface;

namespace zelk {

class ItemGroup {
public:
    explicit ItemGroup(int itemCount);
    virtual ~ItemGroup();
    ItemGroup(const ItemGroup&) = delete;
    ItemGroup& operator=(const ItemGroup&) = delete;

    int itemCount() const { return static_cast<int>(ids_.size()); }
    // Item i's interface: made on first use, registered with Qt, deleted with the group.
    QAccessibleInterface* itemInterface(int i) const;

    // The item under a point of the widget, or -1.
    virtual int itemAt(const QPoint& point) const = 0;
    // The item keys go to while the widget has the focus; -1 while it has none.
    virtual int focusedItem() const = 0;

protected:
    virtual QAccessibleInterface* makeItemInterface(int i) const = 0;

private:
    mutable std::vector<unsigned> ids_;  // registered interfaces, 0: none yet
};

}  // namespace zelk
