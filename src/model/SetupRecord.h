// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one setup record: everything a setup file keeps. Field order is the file order.
#include <array>
#include <cstdint>
#include <string>

namespace zelk {

// Stored truth values are 16-bit: -1 true, 0 false. Anything but -1 counts as false.
inline constexpr std::int16_t kTrue = -1;
inline constexpr std::int16_t kFalse = 0;
inline constexpr bool isTrue(std::int16_t v) { return v == kTrue; }

inline constexpr int kPanelCount = 9;             // Panels(0..8)
inline constexpr int kPanelEntries = 65;          // every PanelRecord array: entries 0..64
inline constexpr int kKeyboardEventCount = 1002;  // KbdEvents(0..1001)
inline constexpr int kKeyMapSize = 257;           // KeyMap(0..256)
inline constexpr std::uint8_t kNoKey = 255;       // KeyMap entry of an unbound PC key

// Panel indices.
inline constexpr int kFirst7Bit = 0;   // 0..3
inline constexpr int kFirst14Bit = 4;  // 4, 5
inline constexpr int kFirstXY = 6;     // 6, 7
inline constexpr int kKeyboardPanel = 8;

struct PanelRecord {
    std::array<std::int16_t, kPanelEntries> values{};
    std::array<std::string, kPanelEntries> comments{};  // UTF-8 in memory
    std::array<float, kPanelEntries> min_val{};
    std::array<float, kPanelEntries> max_val{};
    std::array<float, kPanelEntries> curve{};
    std::uint8_t chan = 0;
    std::array<std::uint8_t, kPanelEntries> ctlr{};
    std::uint8_t cc_offset = 0;
    std::int16_t is_open = kFalse;
    std::uint8_t note_num = 0;
    std::uint8_t note_chan = 0;
    std::uint8_t note_vel = 0;
    std::uint8_t note_on = 0;
    std::int16_t view64 = kFalse;
    std::int16_t win_state = 0;  // 0 normal, 1 minimized, 2 maximized
    std::int16_t win_left = 0;   // twips
    std::int16_t win_top = 0;
    std::int16_t win_width = 0;
    std::int16_t win_height = 0;

    bool operator==(const PanelRecord&) const = default;
};

struct KeyboardEvent {
    std::uint8_t msg_type = 0;
    std::uint8_t chan = 0;
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;

    bool operator==(const KeyboardEvent&) const = default;
};

struct SetupRecord {
    std::int16_t MidiInDev = 0;
    std::int16_t MidiOutDev = 0;
    std::array<PanelRecord, kPanelCount> Panels{};  // the file's bounds header is always 1 x 9 from 0
    std::array<KeyboardEvent, kKeyboardEventCount> KbdEvents{};
    std::array<std::uint8_t, kKeyMapSize> KeyMap{};
    std::int16_t KbdSetBase = 0;
    std::string BoardText;  // UTF-8 in memory, CR LF line ends
    std::uint8_t ShowPanels = 0;
    std::uint8_t UpdateOpt = 0;
    std::int16_t ScrollAlways = kFalse;

    bool operator==(const SetupRecord&) const = default;
};

}  // namespace zelk
