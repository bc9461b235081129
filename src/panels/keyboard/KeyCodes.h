// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// PC keys are identified by Windows virtual-key codes, since stored key maps use them.
class QKeyEvent;

namespace zelk {
// The virtual-key code of a Qt key event, or 0 when the key has none (then it is ignored).
// A release that Qt reports as part of auto-repeat also gives 0: the key is still down, and
// stored key maps expect repeated key-downs without key-ups in between; except where every
// key-up is a real release (keyUpsAreReleases()), which Qt then took for a repeat only because
// the same key was struck again within the millisecond.
int virtualKeyCode(const QKeyEvent& event);
// Modifier state of the event: bit 0 Shift, bit 1 Ctrl, bit 2 Alt. A press of a modifier key
// counts that modifier as held, its release as no longer held, on every platform.
int shiftState(const QKeyEvent& event);

// What the platform's native scan code of a key event means.
enum class ScanCodes {
    None,     // not a key position (offscreen, synthesized events): go by the character
    Xkb,      // X11 and Wayland: xkb keycodes, evdev code + 8
    Windows,  // the platform hands the virtual-key code itself (nativeVirtualKey)
};
// The kind of the running platform, decided once.
ScanCodes platformScanCodes();
// virtualKeyCode with the scan code kind given, for tests.
int virtualKeyCode(const QKeyEvent& event, ScanCodes kind);
}  // namespace zelk
