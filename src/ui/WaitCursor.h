// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The screen-wide hourglass for the length of a scope; restored however the scope ends.
// While the program starts, before its event loop runs, no pointer rests on its windows yet:
// the hourglass is left out then (loading it from the cursor theme costs a millisecond).
#include <QApplication>
#include <QCursor>
#include <QThread>

namespace zelk {

class WaitCursor {
public:
    WaitCursor() : set_(QThread::currentThread()->loopLevel() > 0) {
        if (set_) QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~WaitCursor() {
        if (set_) QApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool set_;
};

}  // namespace zelk
