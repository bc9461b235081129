// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The context menu of a control that can learn its controller from incoming MIDI: one
// checkable "Learn Controller" item, ticked while that control is learning, so that a second
// click stops it. The slider and XY panels share it.
#include <functional>

class QPoint;
class QWidget;

namespace zelk {

// Pops the menu up at `globalPos`, owned by `parent` and deleted when closed; `chosen` gets
// true to start learning, false to stop.
void popUpLearnMenu(QWidget* parent, bool learning, const QPoint& globalPos, std::function<void(bool start)> chosen);

}  // namespace zelk
