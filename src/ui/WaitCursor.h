// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The screen-wide hourglass for the length of a scope; restored however the scope ends.
#include <QApplication>
#include <QCursor>

namespace zelk {

class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace zelk
