// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/keyboard/KeyRepeat.h"

#include <QGuiApplication>

#if defined(ZELK_HAVE_X11) && QT_CONFIG(xcb)
// Last: Xlib's macros (KeyPress, None, Bool, ...) would clash with Qt's names.
#include <X11/XKBlib.h>
#endif

namespace zelk {

bool askForRepeatsWithoutKeyUps() {
#if defined(ZELK_HAVE_X11) && QT_CONFIG(xcb)
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->display()) return false;
    int supported = 0;
    XkbSetDetectableAutoRepeat(x11->display(), 1, &supported);
    return supported != 0;
#else
    return false;
#endif
}

}  // namespace zelk
