// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/keyboard/KeyCodes.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <string>

#include "model/KeyboardDefaults.h"
#include "model/SetupRecord.h"
#include "panels/keyboard/KeyRepeat.h"

using namespace zelk;

namespace {

// The event carries the given native scan code; its native virtual key and native modifiers are 0.
QKeyEvent press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, quint32 scan = 0) {
    return QKeyEvent(QEvent::KeyPress, key, mods, scan, 0, 0);
}

// One row per bound key of the default map: its code, the Qt key an unshifted press gives on a
// US layout (0: none), that key with Shift, and its xkb keycode.
struct KeyRow {
    // The key code as the default map stores it.
    int vk;
    int key;
    int shifted;
    // Passed to the event as its native scan code.
    quint32 xkb;
    // Set only for keypad rows; those digits give the same Qt keys as the top row, so the modifier
    // is what tells 97 apart from 49 for Key_1.
    Qt::KeyboardModifiers mods = Qt::NoModifier;
};

// The table must list exactly the bound codes of the default map, as the first test checks. A row
// with 0 in shifted has no Shift check.
const KeyRow kDefaultMapKeys[] = {
    {226, 0, 0, 94},
    {90, Qt::Key_Z, Qt::Key_Z, 52},
    {88, Qt::Key_X, Qt::Key_X, 53},
    {67, Qt::Key_C, Qt::Key_C, 54},
    {86, Qt::Key_V, Qt::Key_V, 55},
    {66, Qt::Key_B, Qt::Key_B, 56},
    {78, Qt::Key_N, Qt::Key_N, 57},
    {77, Qt::Key_M, Qt::Key_M, 58},
    {188, Qt::Key_Comma, Qt::Key_Less, 59},
    {190, Qt::Key_Period, Qt::Key_Greater, 60},
    {191, Qt::Key_Slash, Qt::Key_Question, 61},
    {65, Qt::Key_A, Qt::Key_A, 38},
    {83, Qt::Key_S, Qt::Key_S, 39},
    {68, Qt::Key_D, Qt::Key_D, 40},
    {70, Qt::Key_F, Qt::Key_F, 41},
    {71, Qt::Key_G, Qt::Key_G, 42},
    {72, Qt::Key_H, Qt::Key_H, 43},
    {74, Qt::Key_J, Qt::Key_J, 44},
    {75, Qt::Key_K, Qt::Key_K, 45},
    {76, Qt::Key_L, Qt::Key_L, 46},
    {186, Qt::Key_Semicolon, Qt::Key_Colon, 47},
    {222, Qt::Key_Apostrophe, Qt::Key_QuoteDbl, 48},
    {220, Qt::Key_Backslash, Qt::Key_Bar, 51},
    {13, Qt::Key_Return, Qt::Key_Return, 36},
    {81, Qt::Key_Q, Qt::Key_Q, 24},
    {87, Qt::Key_W, Qt::Key_W, 25},
    {69, Qt::Key_E, Qt::Key_E, 26},
    {82, Qt::Key_R, Qt::Key_R, 27},
    {84, Qt::Key_T, Qt::Key_T, 28},
    {89, Qt::Key_Y, Qt::Key_Y, 29},
    {85, Qt::Key_U, Qt::Key_U, 30},
    {73, Qt::Key_I, Qt::Key_I, 31},
    {79, Qt::Key_O, Qt::Key_O, 32},
    {80, Qt::Key_P, Qt::Key_P, 33},
    {219, Qt::Key_BracketLeft, Qt::Key_BraceLeft, 34},
    {221, Qt::Key_BracketRight, Qt::Key_BraceRight, 35},
    {192, Qt::Key_QuoteLeft, Qt::Key_AsciiTilde, 49},
    {49, Qt::Key_1, Qt::Key_Exclam, 10},
    {50, Qt::Key_2, Qt::Key_At, 11},
    {51, Qt::Key_3, Qt::Key_NumberSign, 12},
    {52, Qt::Key_4, Qt::Key_Dollar, 13},
    {53, Qt::Key_5, Qt::Key_Percent, 14},
    {54, Qt::Key_6, Qt::Key_AsciiCircum, 15},
    {55, Qt::Key_7, Qt::Key_Ampersand, 16},
    {56, Qt::Key_8, Qt::Key_Asterisk, 17},
    {57, Qt::Key_9, Qt::Key_ParenLeft, 18},
    {48, Qt::Key_0, Qt::Key_ParenRight, 19},
    {189, Qt::Key_Minus, Qt::Key_Underscore, 20},
    {187, Qt::Key_Equal, Qt::Key_Plus, 21},
    {8, Qt::Key_Backspace, Qt::Key_Backspace, 22},
    {27, Qt::Key_Escape, Qt::Key_Escape, 9},
    {112, Qt::Key_F1, Qt::Key_F1, 67},
    {113, Qt::Key_F2, Qt::Key_F2, 68},
    {114, Qt::Key_F3, Qt::Key_F3, 69},
    {115, Qt::Key_F4, Qt::Key_F4, 70},
    {116, Qt::Key_F5, Qt::Key_F5, 71},
    {117, Qt::Key_F6, Qt::Key_F6, 72},
    {118, Qt::Key_F7, Qt::Key_F7, 73},
    {119, Qt::Key_F8, Qt::Key_F8, 74},
    {120, Qt::Key_F9, Qt::Key_F9, 75},
    {121, Qt::Key_F10, Qt::Key_F10, 76},
    {37, Qt::Key_Left, Qt::Key_Left, 113},
    {40, Qt::Key_Down, Qt::Key_Down, 116},
    {39, Qt::Key_Right, Qt::Key_Right, 114},
    {38, Qt::Key_Up, Qt::Key_Up, 111},
    {46, Qt::Key_Delete, Qt::Key_Delete, 119},
    {35, Qt::Key_End, Qt::Key_End, 115},
    {34, Qt::Key_PageDown, Qt::Key_PageDown, 117},
    {45, Qt::Key_Insert, Qt::Key_Insert, 118},
    {36, Qt::Key_Home, Qt::Key_Home, 110},
    {33, Qt::Key_PageUp, Qt::Key_PageUp, 112},
    // keypad with Num Lock on
    {96, Qt::Key_0, 0, 90, Qt::KeypadModifier},
    {110, Qt::Key_Period, 0, 91, Qt::KeypadModifier},
    {97, Qt::Key_1, 0, 87, Qt::KeypadModifier},
    {98, Qt::Key_2, 0, 88, Qt::KeypadModifier},
    {99, Qt::Key_3, 0, 89, Qt::KeypadModifier},
    {100, Qt::Key_4, 0, 83, Qt::KeypadModifier},
    {101, Qt::Key_5, 0, 84, Qt::KeypadModifier},
    {102, Qt::Key_6, 0, 85, Qt::KeypadModifier},
    {103, Qt::Key_7, 0, 79, Qt::KeypadModifier},
    {104, Qt::Key_8, 0, 80, Qt::KeypadModifier},
    {105, Qt::Key_9, 0, 81, Qt::KeypadModifier},
};

// Keypad with Num Lock off: the same codes.
const KeyRow kKeypadNoNumLock[] = {
    {96, Qt::Key_Insert, 0, 90, Qt::KeypadModifier},   {110, Qt::Key_Delete, 0, 91, Qt::KeypadModifier},
    {97, Qt::Key_End, 0, 87, Qt::KeypadModifier},      {98, Qt::Key_Down, 0, 88, Qt::KeypadModifier},
    {99, Qt::Key_PageDown, 0, 89, Qt::KeypadModifier}, {100, Qt::Key_Left, 0, 83, Qt::KeypadModifier},
    {101, Qt::Key_Clear, 0, 84, Qt::KeypadModifier},   {102, Qt::Key_Right, 0, 85, Qt::KeypadModifier},
    {103, Qt::Key_Home, 0, 79, Qt::KeypadModifier},    {104, Qt::Key_Up, 0, 80, Qt::KeypadModifier},
    {105, Qt::Key_PageUp, 0, 81, Qt::KeypadModifier},
};

TEST(KeyCodes, TheTableCoversEveryKeyOfTheDefaultMap) {
    SetupRecord s;
    initKeyboardDefaults(s);
    int bound = 0;
    for (int code = 0; code < kKeyMapSize; ++code) {
        // kNoKey marks an unbound code, which needs no row.
        if (s.KeyMap[code] == kNoKey) continue;
        ++bound;
        bool found = false;
        for (const KeyRow& r : kDefaultMapKeys) found = found || r.vk == code;
        EXPECT_TRUE(found) << "no row for key code " << code;
    }
    // Every bound code has a row and the counts are equal, so the table holds no extra row unless
    // a code appears twice.
    EXPECT_EQ(bound, static_cast<int>(std::size(kDefaultMapKeys)));
}

TEST(KeyCodes, ByCharacterWithoutScanCodes) {
    for (const KeyRow& r : kDefaultMapKeys) {
        // Code 226 has no Qt key of its own here, so it can be found only by its scan code.
        if (r.key == 0) continue;  // the 102nd key needs its position
        EXPECT_EQ(virtualKeyCode(press(r.key, r.mods), ScanCodes::None), r.vk) << "key " << r.vk;
        // Shift with the shifted symbol maps back to the same code: Key_Exclam with Shift gives
        // 49, like Key_1.
        if (r.shifted != 0)
            EXPECT_EQ(virtualKeyCode(press(r.shifted, r.mods | Qt::ShiftModifier), ScanCodes::None), r.vk)
                << "shifted key " << r.vk;
    }
}

TEST(KeyCodes, ByPositionWithXkbScanCodes) {
    for (const KeyRow& r : kDefaultMapKeys) {
        // A key whose character means nothing to us still finds its code by where it sits
        // (Enter, Esc, function and editing keys are the same keys on every layout).
        const bool layoutFree =
            r.vk == 8 || r.vk == 13 || r.vk == 27 || (r.vk >= 33 && r.vk <= 46) || (r.vk >= 112 && r.vk <= 123);
        if (!layoutFree)
            EXPECT_EQ(virtualKeyCode(press(Qt::Key_unknown, r.mods, r.xkb), ScanCodes::Xkb), r.vk) << "xkb " << r.xkb;
        // When both a character and a position are given, they must agree on the code.
        if (r.key != 0) EXPECT_EQ(virtualKeyCode(press(r.key, r.mods, r.xkb), ScanCodes::Xkb), r.vk) << "xkb " << r.xkb;
    }
}

TEST(KeyCodes, KeypadWithoutNumLockPlaysTheKeypadCodes) {
    for (const KeyRow& r : kKeypadNoNumLock) {
        // With Num Lock off, the keypad sends navigation keys marked with KeypadModifier. They
        // must still give 96 to 105 and 110: Key_Insert on the keypad gives 96, while the plain
        // Insert key gives 45.
        EXPECT_EQ(virtualKeyCode(press(r.key, r.mods), ScanCodes::None), r.vk) << r.vk;
        EXPECT_EQ(virtualKeyCode(press(r.key, r.mods, r.xkb), ScanCodes::Xkb), r.vk) << r.vk;
    }
}

TEST(KeyCodes, OtherLayoutsGoByPositionForPunctuationAndByKeyForLetters) {
    struct {
        int key;
        quint32 xkb;
        int vk;
    } cases[] = {
        {Qt::Key_ssharp, 20, 189},                                   // German: ß right of 0
        {Qt::Key_Udiaeresis, 34, 219},                               // German: Ü right of P
        {Qt::Key_Less, 94, 226},                                     // German: < left of Y
        {Qt::Key_Z, 29, 90},                                         // German: Z sits where US has Y
        {Qt::Key_Y, 52, 89},           {Qt::Key_Ampersand, 10, 49},  // French: & on the 1 key
        {Qt::Key_Eacute, 11, 50},      {0x0439, 24, 81},             // Russian: й on the Q key
    };
    // Letters go by their Qt key (a German Z at position 29 gives 90, not Y's 89). Punctuation and
    // non-Latin characters go by position: ß at 20 gives 189, the code of the US key at 20, and й
    // at 24 gives 81.
    for (const auto& c : cases)
        EXPECT_EQ(virtualKeyCode(press(c.key, Qt::NoModifier, c.xkb), ScanCodes::Xkb), c.vk) << c.vk;
}

TEST(KeyCodes, KeysNotInTheMapStillGetTheirCodes) {
    struct {
        int key;
        Qt::KeyboardModifiers mods;
        int vk;
    } cases[] = {
        {Qt::Key_Tab, Qt::NoModifier, 9},
        {Qt::Key_Backtab, Qt::ShiftModifier, 9},
        {Qt::Key_Shift, Qt::ShiftModifier, 16},
        {Qt::Key_Control, Qt::ControlModifier, 17},
        {Qt::Key_Alt, Qt::AltModifier, 18},
        {Qt::Key_Space, Qt::NoModifier, 32},
        {Qt::Key_F11, Qt::NoModifier, 122},
        {Qt::Key_F12, Qt::NoModifier, 123},
        {Qt::Key_Enter, Qt::KeypadModifier, 13},
        {Qt::Key_Plus, Qt::KeypadModifier, 107},
        {Qt::Key_Asterisk, Qt::KeypadModifier, 106},
        {Qt::Key_Minus, Qt::KeypadModifier, 109},
        {Qt::Key_Slash, Qt::KeypadModifier, 111},
        {Qt::Key_A, Qt::ControlModifier, 65},
        {Qt::Key_unknown, Qt::NoModifier, 0},
        {Qt::Key_Eacute, Qt::NoModifier, 0},
    };
    // Without scan codes: Backtab counts as Tab (9), keypad Enter as Return (13), keypad plus as
    // 107 rather than the Equal key's 187. Ctrl+A stays 65, and an unknown key or é with no
    // position gives 0.
    for (const auto& c : cases) EXPECT_EQ(virtualKeyCode(press(c.key, c.mods), ScanCodes::None), c.vk) << c.vk;
}

TEST(KeyCodes, AutoRepeatReleaseHasNoCode) {
    const QKeyEvent repeatUp(QEvent::KeyRelease, Qt::Key_Z, Qt::NoModifier, QString(), true);
    const QKeyEvent repeatDown(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, QString(), true);
    const QKeyEvent up(QEvent::KeyRelease, Qt::Key_Z, Qt::NoModifier);
    // Only an auto-repeated release loses its code; an auto-repeated press still gives 90.
    EXPECT_EQ(virtualKeyCode(repeatUp), 0);
    EXPECT_EQ(virtualKeyCode(repeatDown), 90);
    EXPECT_EQ(virtualKeyCode(up), 90);
    // Where every key-up is a release, Qt marked it only because the key was struck again at once.
    setKeyUpsAreReleases(true);
    EXPECT_EQ(virtualKeyCode(repeatUp), 90);
    setKeyUpsAreReleases(false);
}

TEST(KeyCodes, WindowsPlatformHandsTheCodeItself) {
    // The event carries 226 as its native virtual key, and Windows mode returns that code directly
    // even though the Qt key is unknown.
    const QKeyEvent e(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, 0x56, 226, 0);
    EXPECT_EQ(virtualKeyCode(e, ScanCodes::Windows), 226);
}

// This expects platformScanCodes() to report None on the platform these tests run under.
TEST(KeyCodes, OffscreenHasNoScanCodes) { EXPECT_EQ(platformScanCodes(), ScanCodes::None); }

TEST(ShiftState, ModifierBitsAndTheModifierKeysThemselves) {
    struct {
        QEvent::Type type;
        int key;
        Qt::KeyboardModifiers mods;
        int want;
    } cases[] = {
        {QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, 0},
        {QEvent::KeyPress, Qt::Key_Z, Qt::ShiftModifier, 1},
        {QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier, 2},
        {QEvent::KeyPress, Qt::Key_Z, Qt::AltModifier, 4},
        {QEvent::KeyPress, Qt::Key_Z, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier, 7},
        {QEvent::KeyPress, Qt::Key_1, Qt::KeypadModifier | Qt::MetaModifier, 0},
        // a modifier key's own press counts it held whether or not the platform says so
        {QEvent::KeyPress, Qt::Key_Alt, Qt::NoModifier, 4},
        {QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier, 2},
        {QEvent::KeyPress, Qt::Key_Shift, Qt::ControlModifier, 3},
        // and its release counts it gone
        {QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier, 0},
        {QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier | Qt::ShiftModifier, 1},
        {QEvent::KeyRelease, Qt::Key_Z, Qt::AltModifier, 4},
    };
    for (const auto& c : cases) {
        const QKeyEvent e(c.type, c.key, c.mods);
        // A modifier key's own event overrides the platform's flags: releasing Control with
        // Control|Shift reported gives 1, while releasing Z with Alt held keeps 4.
        EXPECT_EQ(shiftState(e), c.want) << "key " << c.key << " mods " << int(c.mods);
    }
}

}  // namespace
