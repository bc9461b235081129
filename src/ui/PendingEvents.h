// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QCoreApplication>

namespace zelk {
// Let the window system handle every pending event from inside a handler. Other handlers
// may run nested inside the caller.
inline void processPendingEvents() { QCoreApplication::processEvents(); }
}  // namespace zelk
