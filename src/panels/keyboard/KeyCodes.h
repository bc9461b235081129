#pragma once
// PC keys are identified by Windows virtual-key codes, since stored key maps use them.
class QKeyEvent;

namespace zelk {
// The virtual-key code of a Qt key event, or 0 when the key has none (then it is ignored).
int virtualKeyCode(const QKeyEvent& event);
// Modifier state of the event: bit 0 Shift, bit 1 Ctrl, bit 2 Alt.
int shiftState(const QKeyEvent& event);
}  // namespace zelk
