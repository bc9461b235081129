// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The keyboard's default PC-key map and event table as designed, written out here apart from
// the program's own tables, for the tests that check what the program fills in.
#include <array>
#include <map>

#include "model/SetupRecord.h"

namespace zelk::test {

// PC key code -> slot: the four rows of the main block from the bottom, then Esc and the
// function keys, the arrows and editing keys, and the numeric keypad (slot 73 has no key).
inline std::map<int, int> designedKeyBindings() {
    std::map<int, int> m;
    const int rows[][14] = {
        {226, 90, 88, 67, 86, 66, 78, 77, 188, 190, 191, -1},
        {65, 83, 68, 70, 71, 72, 74, 75, 76, 186, 222, 220, 13, -1},
        {81, 87, 69, 82, 84, 89, 85, 73, 79, 80, 219, 221, -1},
        {192, 49, 50, 51, 52, 53, 54, 55, 56, 57, 48, 189, 187, 8},
    };
    int slot = 0;
    for (const auto& row : rows)
        for (int code : row) {
            if (code < 0) break;
            m[code] = slot++;
        }
    for (int code : {27, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121}) m[code] = slot++;
    for (int code : {37, 40, 39, 38, 46, 35, 34, 45, 36, 33}) m[code] = slot++;
    m[96] = slot++;
    m[110] = slot++;
    ++slot;  // 73 has no key
    for (int code = 97; code <= 105; ++code) m[code] = slot++;
    return m;
}

// The whole key map: the bindings above, every other entry without a key.
inline std::array<std::uint8_t, kKeyMapSize> designedKeyMap() {
    std::array<std::uint8_t, kKeyMapSize> map{};
    map.fill(kNoKey);
    for (const auto& [code, slot] : designedKeyBindings())
        map[static_cast<std::size_t>(code)] = static_cast<std::uint8_t>(slot);
    return map;
}

// The event table: note-ons of velocity 64, notes 24 to 127 on channel 1, then again on each
// next channel.
inline std::array<KeyboardEvent, kKeyboardEventCount> designedKeyboardEvents() {
    std::array<KeyboardEvent, kKeyboardEventCount> events{};
    int note = 24, channel = 0;
    for (KeyboardEvent& e : events) {
        if (note > 127) {
            note = 24;
            ++channel;
        }
        e = {144, static_cast<std::uint8_t>(channel), static_cast<std::uint8_t>(note++), 64};
    }
    return events;
}

}  // namespace zelk::test
