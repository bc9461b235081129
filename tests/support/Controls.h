// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tests reach a window's controls by their objectNames, as the windows keep their widgets to
// themselves. A control that is not there fails the test, naming it, instead of crashing it.
#include <QObject>
#include <QString>
#include <stdexcept>

namespace zelk::test {

template <class T>
T* control(const QObject& window, const QString& objectName) {
    T* found = window.findChild<T*>(objectName);
    if (!found) throw std::runtime_error("no control named " + objectName.toStdString());
    return found;
}

}  // namespace zelk::test
