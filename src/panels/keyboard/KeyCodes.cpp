// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/keyboard/KeyCodes.h"

#include "panels/keyboard/KeyRepeat.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace zelk {

namespace {

// Windows virtual-key codes used here.
enum Vk : int {
    // Each value is a Windows virtual-key code, so every platform kind yields the numbering that
    // the Windows branch of virtualKeyCode reads straight from the event. kVkNumpad0 and kVkF1
    // also serve as bases: the keypad digits and the F keys are reached by adding an offset to
    // them.
    kVkBack = 8,
    kVkTab = 9,
    kVkClear = 12,
    kVkReturn = 13,
    kVkShift = 16,
    kVkControl = 17,
    kVkMenu = 18,
    kVkPause = 19,
    kVkCapital = 20,
    kVkEscape = 27,
    kVkSpace = 32,
    kVkPrior = 33,
    kVkNext = 34,
    kVkEnd = 35,
    kVkHome = 36,
    kVkLeft = 37,
    kVkUp = 38,
    kVkRight = 39,
    kVkDown = 40,
    kVkSnapshot = 44,
    kVkInsert = 45,
    kVkDelete = 46,
    kVkLWin = 91,
    kVkApps = 93,
    kVkNumpad0 = 96,
    kVkMultiply = 106,
    kVkAdd = 107,
    kVkSubtract = 109,
    kVkDecimal = 110,
    kVkDivide = 111,
    kVkF1 = 112,
    kVkNumLock = 144,
    kVkScroll = 145,
    kVkOem1 = 186,       // ; :
    kVkOemPlus = 187,    // = +
    kVkOemComma = 188,   // , <
    kVkOemMinus = 189,   // - _
    kVkOemPeriod = 190,  // . >
    kVkOem2 = 191,       // / ?
    kVkOem3 = 192,       // ` ~
    kVkOem4 = 219,       // [ {
    kVkOem5 = 220,       // \ |
    kVkOem6 = 221,       // ] }
    kVkOem7 = 222,       // ' "
    kVkOem102 = 226,     // the key left of Z on 102-key keyboards
};

// Keys that are the same on every layout.
int fixedKey(int key) {
    // Qt numbers F1 to F24 in one run, as the virtual-key range from kVkF1 does, so one offset
    // covers them all: Key_F5 gives 112 + 4 = 116.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return kVkF1 + (key - Qt::Key_F1);
    // Any key not listed gives 0, which virtualKeyCode takes as no match before trying its next
    // rule. Backtab, the key Qt reports for Shift+Tab, maps to Tab, as Enter maps to Return.
    switch (key) {
        case Qt::Key_Backspace:
            return kVkBack;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return kVkTab;
        case Qt::Key_Clear:
            return kVkClear;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return kVkReturn;
        case Qt::Key_Shift:
            return kVkShift;
        case Qt::Key_Control:
            return kVkControl;
        case Qt::Key_Alt:
            return kVkMenu;
        case Qt::Key_Pause:
            return kVkPause;
        case Qt::Key_CapsLock:
            return kVkCapital;
        case Qt::Key_Escape:
            return kVkEscape;
        case Qt::Key_Space:
            return kVkSpace;
        case Qt::Key_PageUp:
            return kVkPrior;
        case Qt::Key_PageDown:
            return kVkNext;
        case Qt::Key_End:
            return kVkEnd;
        case Qt::Key_Home:
            return kVkHome;
        case Qt::Key_Left:
            return kVkLeft;
        case Qt::Key_Up:
            return kVkUp;
        case Qt::Key_Right:
            return kVkRight;
        case Qt::Key_Down:
            return kVkDown;
        case Qt::Key_Print:
            return kVkSnapshot;
        case Qt::Key_Insert:
            return kVkInsert;
        case Qt::Key_Delete:
            return kVkDelete;
        // Meta and the left Super key both become the left Windows key; no right-hand code is
        // produced here.
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
            return kVkLWin;
        case Qt::Key_Menu:
            return kVkApps;
        case Qt::Key_NumLock:
            return kVkNumLock;
        case Qt::Key_ScrollLock:
            return kVkScroll;
        default:
            return 0;
    }
}

// A keypad key by its Qt key, with or without Num Lock: the keypad plays its own codes in both
// states, so a key map does not change meaning with a lock light nobody sees.
int keypadKey(int key) {
    // Reached only for events that carry the keypad modifier. The digits sit at the same offsets
    // from kVkNumpad0, so Key_7 gives 96 + 7 = 103.
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return kVkNumpad0 + (key - Qt::Key_0);
    switch (key) {
        // With Num Lock off the keypad reports navigation keys, and each is mapped to the digit
        // that shares its key. So Insert from the keypad gives kVkNumpad0 rather than the
        // kVkInsert that fixedKey would return.
        case Qt::Key_Insert:
            return kVkNumpad0;
        case Qt::Key_End:
            return kVkNumpad0 + 1;
        case Qt::Key_Down:
            return kVkNumpad0 + 2;
        case Qt::Key_PageDown:
            return kVkNumpad0 + 3;
        case Qt::Key_Left:
            return kVkNumpad0 + 4;
        case Qt::Key_Clear:
            return kVkNumpad0 + 5;
        case Qt::Key_Right:
            return kVkNumpad0 + 6;
        case Qt::Key_Home:
            return kVkNumpad0 + 7;
        case Qt::Key_Up:
            return kVkNumpad0 + 8;
        case Qt::Key_PageUp:
            return kVkNumpad0 + 9;
        case Qt::Key_Delete:
        case Qt::Key_Period:
        case Qt::Key_Comma:
            return kVkDecimal;  // some locales put a comma there
        case Qt::Key_Asterisk:
            return kVkMultiply;
        case Qt::Key_Plus:
            return kVkAdd;
        case Qt::Key_Minus:
            return kVkSubtract;
        case Qt::Key_Slash:
            return kVkDivide;
        case Qt::Key_Enter:
        case Qt::Key_Return:
            return kVkReturn;
        default:
            return 0;
    }
}

// Keys whose virtual-key code follows their place on the keyboard, by xkb keycode.
int xkbPositionKey(quint32 scan) {
    // Each case is an xkb keycode. virtualKeyCode tries these only after letters and digits have
    // been matched by their Qt key, so these cases decide the keys whose character changes from
    // layout to layout.
    switch (scan) {
        // digit row
        case 49:
            return kVkOem3;
        case 10:
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
        case 16:
        case 17:
        case 18:
            // Keycodes 10 to 18 run in step with the characters '1' to '9', so 13 gives '1' + 3,
            // that is '4'.
            return '1' + static_cast<int>(scan - 10);
        case 19:
            return '0';
        case 20:
            return kVkOemMinus;
        case 21:
            return kVkOemPlus;
        // letter rows: only reached for keys whose character is no Latin letter
        case 24:
            // A keycode here returns the letter's code even when the layout types a non-Latin
            // letter at that place, so a key map written with letters still matches on such a
            // layout.
            return 'Q';
        case 25:
            return 'W';
        case 26:
            return 'E';
        case 27:
            return 'R';
        case 28:
            return 'T';
        case 29:
            return 'Y';
        case 30:
            return 'U';
        case 31:
            return 'I';
        case 32:
            return 'O';
        case 33:
            return 'P';
        case 34:
            return kVkOem4;
        case 35:
            return kVkOem6;
        case 38:
            return 'A';
        case 39:
            return 'S';
        case 40:
            return 'D';
        case 41:
            return 'F';
        case 42:
            return 'G';
        case 43:
            return 'H';
        case 44:
            return 'J';
        case 45:
            return 'K';
        case 46:
            return 'L';
        case 47:
            return kVkOem1;
        case 48:
            return kVkOem7;
        case 51:
            return kVkOem5;
        case 94:
            return kVkOem102;
        case 52:
            return 'Z';
        case 53:
            return 'X';
        case 54:
            return 'C';
        case 55:
            return 'V';
        case 56:
            return 'B';
        case 57:
            return 'N';
        case 58:
            return 'M';
        case 59:
            return kVkOemComma;
        case 60:
            return kVkOemPeriod;
        case 61:
            return kVkOem2;
        default:
            return 0;
    }
}

// Keypad keys by xkb keycode, whatever Num Lock says.
int xkbKeypadKey(quint32 scan) {
    // virtualKeyCode checks this first for every Xkb event, before the keypad modifier. A keypad
    // key therefore yields the same code whether Num Lock makes it a digit or a navigation key.
    switch (scan) {
        case 90:
            return kVkNumpad0;
        case 87:
            return kVkNumpad0 + 1;
        case 88:
            return kVkNumpad0 + 2;
        case 89:
            return kVkNumpad0 + 3;
        case 83:
            return kVkNumpad0 + 4;
        case 84:
            return kVkNumpad0 + 5;
        case 85:
            return kVkNumpad0 + 6;
        case 79:
            return kVkNumpad0 + 7;
        case 80:
            return kVkNumpad0 + 8;
        case 81:
            return kVkNumpad0 + 9;
        case 91:
            return kVkDecimal;
        case 63:
            return kVkMultiply;
        case 86:
            return kVkAdd;
        case 82:
            return kVkSubtract;
        case 106:
            return kVkDivide;
        case 104:
            return kVkReturn;
        default:
            return 0;
    }
}

// Punctuation without a key position: the key that types the character on a US layout.
int usCharacterKey(int key) {
    // The last resort, used when no scan code matched: on platforms of kind None, or for an Xkb
    // keycode outside the tables. A character and its shifted partner map to one key, so Key_Colon
    // and Key_Semicolon both give kVkOem1.
    switch (key) {
        case Qt::Key_Semicolon:
        case Qt::Key_Colon:
            return kVkOem1;
        case Qt::Key_Equal:
        case Qt::Key_Plus:
            return kVkOemPlus;
        case Qt::Key_Comma:
        case Qt::Key_Less:
            return kVkOemComma;
        case Qt::Key_Minus:
        case Qt::Key_Underscore:
            return kVkOemMinus;
        case Qt::Key_Period:
        case Qt::Key_Greater:
            return kVkOemPeriod;
        case Qt::Key_Slash:
        case Qt::Key_Question:
            return kVkOem2;
        case Qt::Key_QuoteLeft:
        case Qt::Key_AsciiTilde:
        case Qt::Key_Dead_Grave:
            return kVkOem3;
        case Qt::Key_BracketLeft:
        case Qt::Key_BraceLeft:
            return kVkOem4;
        case Qt::Key_Backslash:
        case Qt::Key_Bar:
            return kVkOem5;
        case Qt::Key_BracketRight:
        case Qt::Key_BraceRight:
            return kVkOem6;
        case Qt::Key_Apostrophe:
        case Qt::Key_QuoteDbl:
        case Qt::Key_Dead_Acute:
            return kVkOem7;
        // shifted digits
        case Qt::Key_Exclam:
            // Shifted digits lead back to their digit key, so Key_Exclam gives '1' and
            // Key_ParenLeft gives '9'.
            return '1';
        case Qt::Key_At:
            return '2';
        case Qt::Key_NumberSign:
            return '3';
        case Qt::Key_Dollar:
            return '4';
        case Qt::Key_Percent:
            return '5';
        case Qt::Key_AsciiCircum:
        case Qt::Key_Dead_Circumflex:
            return '6';
        case Qt::Key_Ampersand:
            return '7';
        case Qt::Key_ParenLeft:
            return '9';
        case Qt::Key_ParenRight:
            return '0';
        // "*" is the shifted 8; the keypad's "*" carries the keypad modifier and never gets here
        case Qt::Key_Asterisk:
            return '8';
        default:
            return 0;
    }
}

}  // namespace

ScanCodes platformScanCodes() {
    // The lambda runs once, on the first call, and its result serves every later call. xcb and any
    // wayland platform name both report xkb keycodes. Other platforms, apart from windows, get
    // None and are matched by their Qt keys alone.
    static const ScanCodes kind = [] {
        const QString name = QGuiApplication::platformName();
        if (name == QLatin1String("xcb") || name.startsWith(QLatin1String("wayland"))) return ScanCodes::Xkb;
        if (name == QLatin1String("windows")) return ScanCodes::Windows;
        return ScanCodes::None;
    }();
    return kind;
}

int virtualKeyCode(const QKeyEvent& event) { return virtualKeyCode(event, platformScanCodes()); }

int virtualKeyCode(const QKeyEvent& event, ScanCodes kind) {
    // An auto-repeated release gives 0, so a held key is not heard as let go between its repeats.
    // The exception is when keyUpsAreReleases() reports that such releases are real.
    if (event.type() == QEvent::KeyRelease && event.isAutoRepeat() && !keyUpsAreReleases()) return 0;

    if (kind == ScanCodes::Windows) {
        // On Windows the event's native virtual key is used as it is. A value of 0, or of 255 and
        // above, gives 0, the same no-key answer that the other branches return.
        const quint32 vk = event.nativeVirtualKey();
        return vk > 0 && vk < 255 ? static_cast<int>(vk) : 0;
    }

    const int key = event.key();
    // The scan code is read only for the Xkb kind. Elsewhere it stays 0, and both scan-code steps
    // below are skipped.
    const quint32 scan = kind == ScanCodes::Xkb ? event.nativeScanCode() : 0;

    if (scan != 0) {
        if (const int vk = xkbKeypadKey(scan)) return vk;
    }
    // The keypad is checked before the fixed keys, and the order matters. Key_Asterisk with the
    // keypad modifier gives kVkMultiply (106), while the main keyboard's asterisk falls through to
    // usCharacterKey and gives '8'.
    if (event.modifiers() & Qt::KeypadModifier) {
        if (const int vk = keypadKey(key)) return vk;
    }
    if (const int vk = fixedKey(key)) return vk;
    // Qt's codes for A to Z and 0 to 9 equal their ASCII values, as the virtual-key codes do, so
    // the Qt key is returned unchanged: Key_A gives 65.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) return key;
    // Reached for characters that are no Latin letter or digit. Here the key's place on the
    // keyboard decides, before the character is tried.
    if (scan != 0) {
        if (const int vk = xkbPositionKey(scan)) return vk;
    }
    return usCharacterKey(key);
}

// The bits are those of modifierBits: 1 Shift, 2 Ctrl, 4 Alt.
int shiftState(const QKeyEvent& event) {
    const Qt::KeyboardModifiers mods = event.modifiers();
    int state = 0;
    if (mods & Qt::ShiftModifier) state |= 1;
    if (mods & Qt::ControlModifier) state |= 2;
    if (mods & Qt::AltModifier) state |= 4;

    // The modifiers an event reports need not include a modifier key's own change. So the key's
    // own bit is set on its press and cleared on its release: pressing Ctrl while Shift is held
    // gives 1 | 2 = 3, and letting Ctrl go gives 1.
    int own = 0;
    switch (event.key()) {
        case Qt::Key_Shift:
            own = 1;
            break;
        case Qt::Key_Control:
            own = 2;
            break;
        case Qt::Key_Alt:
            own = 4;
            break;
        default:
            break;
    }
    if (own != 0) {
        if (event.type() == QEvent::KeyPress)
            state |= own;
        else if (event.type() == QEvent::KeyRelease)
            state &= ~own;
    }
    return state;
}

}  // namespace zelk
