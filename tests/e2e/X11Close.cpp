// SPDX-License-Identifier: GPL-3.0-or-later
// Xlib's macros (Status, Bool, None) clash with Qt and the model, so this stays on its own.
#include <X11/Xlib.h>

#include <string>

namespace zelk::e2e {

bool sendDeleteWindow(const std::string& display, long window) {
    ::Display* d = XOpenDisplay(display.c_str());
    if (!d) return false;
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = static_cast<Window>(window);
    ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(d, static_cast<Window>(window), False, NoEventMask, &ev) != 0;
    XSync(d, False);
    XCloseDisplay(d);
    return sent;
}

}  // namespace zelk::e2e
