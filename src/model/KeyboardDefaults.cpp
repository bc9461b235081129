// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/KeyboardDefaults.h"

#include <utility>

namespace zelk {

namespace {
// (virtual-key code, slot): bottom letter row first, so that the two lowest PC rows play the
// first two octaves of the lowest on-screen row.
constexpr std::pair<std::uint8_t, std::uint8_t> kDefaultBindings[] = {
    // lowest letter row
    {226, 0},
    {90, 1},
    {88, 2},
    {67, 3},
    {86, 4},
    {66, 5},
    {78, 6},
    {77, 7},
    {188, 8},
    {190, 9},
    {191, 10},
    // middle letter row
    {65, 11},
    {83, 12},
    {68, 13},
    {70, 14},
    {71, 15},
    {72, 16},
    {74, 17},
    {75, 18},
    {76, 19},
    {186, 20},
    {222, 21},
    {220, 22},
    {13, 23},
    // top letter row
    {81, 24},
    {87, 25},
    {69, 26},
    {82, 27},
    {84, 28},
    {89, 29},
    {85, 30},
    {73, 31},
    {79, 32},
    {80, 33},
    {219, 34},
    {221, 35},
    // digit row
    {192, 36},
    {49, 37},
    {50, 38},
    {51, 39},
    {52, 40},
    {53, 41},
    {54, 42},
    {55, 43},
    {56, 44},
    {57, 45},
    {48, 46},
    {189, 47},
    {187, 48},
    {8, 49},
    // Esc and function keys
    {27, 50},
    {112, 51},
    {113, 52},
    {114, 53},
    {115, 54},
    {116, 55},
    {117, 56},
    {118, 57},
    {119, 58},
    {120, 59},
    {121, 60},
    // arrows and editing keys
    {37, 61},
    {40, 62},
    {39, 63},
    {38, 64},
    {46, 65},
    {35, 66},
    {34, 67},
    {45, 68},
    {36, 69},
    {33, 70},
    // numeric keypad (slot 73 has no key)
    {96, 71},
    {110, 72},
    {97, 74},
    {98, 75},
    {99, 76},
    {100, 77},
    {101, 78},
    {102, 79},
    {103, 80},
    {104, 81},
    {105, 82},
};
static_assert(std::size(kDefaultBindings) == 82);

constexpr int kFirstNote = 24;
constexpr int kNotesPerChannel = 128 - kFirstNote;  // 104
constexpr std::uint8_t kNoteOnType = 144;
constexpr std::uint8_t kDefaultVelocity = 64;
}  // namespace

void initKeyboardDefaults(SetupRecord& setup) {
    setup.KeyMap.fill(kNoKey);
    for (const auto& [code, slot] : kDefaultBindings) setup.KeyMap[code] = slot;

    for (int k = 0; k < kKeyboardEventCount; ++k) {
        KeyboardEvent& e = setup.KbdEvents[k];
        e.msg_type = kNoteOnType;
        e.chan = static_cast<std::uint8_t>(k / kNotesPerChannel);
        e.data1 = static_cast<std::uint8_t>(kFirstNote + k % kNotesPerChannel);
        e.data2 = kDefaultVelocity;
    }
}

std::optional<int> eventIndex(const SetupRecord& setup, int slot) {
    const int index = slot + setup.KbdSetBase;
    if (index < 0 || index >= kKeyboardEventCount) return std::nullopt;
    return index;
}

}  // namespace zelk
