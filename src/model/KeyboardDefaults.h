// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The keyboard's event table and PC-key map: defaults and the slot-to-event rule.
#include <cstdint>
#include <optional>

#include "model/SetupRecord.h"

namespace zelk {

// Slots below this have an on-screen key; slots up to 254 are reachable by PC keys only.
inline constexpr int kOnScreenKeys = 192;
inline constexpr int kSetSize = 192;  // the set buttons step KbdSetBase by this
inline constexpr int kSetCount = 5;
inline constexpr int kLastSetIndex = kSetSize * kSetCount - 1;  // 959

// Writes the default PC-key map (82 keys on slots 0..82) and fills every event with a note-on,
// 104 notes (24..127) per channel. Does not touch KbdSetBase.
void initKeyboardDefaults(SetupRecord& setup);

// The event index that a slot plays: slot + KbdSetBase, or nothing when that falls outside the
// table (a typed index offset may push it there), so the table is never read out of bounds.
std::optional<int> eventIndex(const SetupRecord& setup, int slot);

}  // namespace zelk
