// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Notes that arrive at ZELK's input, shown on the keyboard panel: every on-screen key whose
// event in the current set is a Note On of that channel and note (with the data 1 offset) wears
// a mark of its own colour while the note is held.
#include <QColor>
#include <array>
#include <bitset>

class QWidget;

namespace zelk {

class KeyboardPanel;
struct AppState;

class IncomingNotes {
public:
    // Amber with a dark edge: it stands out on white and black keys, in light and dark themes.
    static QColor markColor() { return {0xFF, 0xB3, 0x00}; }
    static QColor markEdgeColor() { return {0x6D, 0x4C, 0x00}; }

    IncomingNotes(KeyboardPanel& panel, const AppState& state);

    // A note began or ended; the marks follow.
    void noteChanged(int channel, int note, bool on);
    // Sets every mark again, for the set and offsets as they are now.
    void relight();
    bool isLit(int key) const;

private:
    KeyboardPanel& panel_;
    const AppState& state_;
    std::bitset<16 * 128> held_;
    std::array<QWidget*, 192> marks_{};  // made on first use, on the keys they mark
};

}  // namespace zelk
