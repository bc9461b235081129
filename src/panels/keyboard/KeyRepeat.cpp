// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/keyboard/KeyRepeat.h"

#include <QGuiApplication>

#if defined(ZELK_HAVE_X11) && QT_CONFIG(xcb)
// Last: Xlib's macros (KeyPress, None, Bool, ...) would clash with Qt's names.
#include <X11/XKBlib.h>
#endif

namespace zelk {

namespace {
// A fact of the program's one connection to the window system, asked on the GUI thread.
bool releasesOnly = false;
}  // namespace

bool askForRepeatsWithoutKeyUps() {
    bool supported = false;
#if defined(ZELK_HAVE_X11) && QT_CONFIG(xcb)
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 && x11->display()) {
        int granted = 0;
        XkbSetDetectableAutoRepeat(x11->display(), 1, &granted);
        supported = granted != 0;
    }
#endif
    releasesOnly = supported;
    return supported;
}

bool keyUpsAreReleases() { return releasesOnly; }
void setKeyUpsAreReleases(bool releases) { releasesOnly = releases; }

}  // namespace zelk
