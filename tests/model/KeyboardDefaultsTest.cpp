// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/KeyboardDefaults.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "DesignedKeyboard.h"

using namespace zelk;

namespace {

// Pre-fills KeyMap with 7 and every event with {1, 2, 3, 4}, so any entry that
// initKeyboardDefaults leaves unwritten keeps a value that the checks below reject.
SetupRecord defaults() {
    SetupRecord s;
    s.KeyMap.fill(7);  // anything initKeyboardDefaults must overwrite
    s.KbdEvents.fill(KeyboardEvent{1, 2, 3, 4});
    initKeyboardDefaults(s);
    return s;
}

TEST(KeyboardDefaults, KeyMapBindsExactlyTheTableKeys) {
    const SetupRecord s = defaults();
    const auto want = test::designedKeyBindings();
    // The 82 bindings are 11, 13, 12 and 14 keys in the four rows, 11 for Esc and the function
    // keys, 10 editing keys, then 2 and 9 keypad keys. Every other code must map to kNoKey.
    ASSERT_EQ(want.size(), 82u);
    for (int code = 0; code < kKeyMapSize; ++code) {
        const auto it = want.find(code);
        const int expected = it == want.end() ? kNoKey : it->second;
        EXPECT_EQ(s.KeyMap[code], expected) << "key code " << code;
    }
}

TEST(KeyboardDefaults, EverySlotBelow83ExceptSlot73HasExactlyOneKey) {
    const SetupRecord s = defaults();
    std::map<int, int> keysPerSlot;
    for (int code = 0; code < kKeyMapSize; ++code)
        if (s.KeyMap[code] != kNoKey) ++keysPerSlot[s.KeyMap[code]];
    // Covers slots 0 to 254. std::map::operator[] gives 0 for a slot no key reached, so slot 73
    // and every slot from 83 up expect zero.
    for (int slot = 0; slot <= 254; ++slot) {
        const int want = (slot < 83 && slot != 73) ? 1 : 0;
        EXPECT_EQ(keysPerSlot[slot], want) << "slot " << slot;
    }
}

TEST(KeyboardDefaults, UnboundKeysOfNote) {
    const SetupRecord s = defaults();
    for (int code : {9, 16, 17, 18, 32, 123, 256}) EXPECT_EQ(s.KeyMap[code], kNoKey) << code;
}

struct EventCase {
    int index;
    KeyboardEvent event;
};

class DefaultEvents : public testing::TestWithParam<EventCase> {};

TEST_P(DefaultEvents, Entry) {
    const SetupRecord s = defaults();
    EXPECT_EQ(s.KbdEvents[GetParam().index], GetParam().event) << "index " << GetParam().index;
}

// Each channel holds notes 24 to 127, so index = channel * 104 + (note - 24). For example, 193 =
// 104 + 89 gives channel 1, note 113, and 959 = 9 * 104 + 23 gives channel 9, note 47.
INSTANTIATE_TEST_SUITE_P(Worked, DefaultEvents,
                         testing::Values(EventCase{0, {144, 0, 24, 64}}, EventCase{1, {144, 0, 25, 64}},
                                         EventCase{103, {144, 0, 127, 64}}, EventCase{104, {144, 1, 24, 64}},
                                         EventCase{193, {144, 1, 113, 64}}, EventCase{385, {144, 3, 97, 64}},
                                         EventCase{959, {144, 9, 47, 64}}, EventCase{1001, {144, 9, 89, 64}}),
                         [](const auto& info) { return "index" + std::to_string(info.param.index); });

// Walks every index with the same counters as the designed table, so a wrap that is off by one
// anywhere fails at that index.
TEST(KeyboardDefaults, EventsFollowTheCounterWalk) {
    const SetupRecord s = defaults();
    int n = 24, ch = 0;
    for (int k = 0; k < kKeyboardEventCount; ++k) {
        if (n > 127) {
            n = 24;
            ++ch;
        }
        EXPECT_EQ(s.KbdEvents[k], (KeyboardEvent{144, static_cast<std::uint8_t>(ch), static_cast<std::uint8_t>(n), 64}))
            << "index " << k;
        ++n;
    }
}

TEST(KeyboardDefaults, LeavesSetBaseAlone) {
    SetupRecord s;
    s.KbdSetBase = 384;
    initKeyboardDefaults(s);
    EXPECT_EQ(s.KbdSetBase, 384);
}

// Z (code 90) is slot 1, the second key of the bottom row. With base 192 it plays entry 193, which
// is channel 1, note 113, so msg_type 144 plus channel 1 gives 145.
TEST(EventIndex, ZPlaysSlotOnePlusTheSetBase) {
    SetupRecord s = defaults();
    const int slot = s.KeyMap[90];
    EXPECT_EQ(eventIndex(s, slot), 1);
    s.KbdSetBase = 192;
    ASSERT_EQ(eventIndex(s, slot), 193);
    const KeyboardEvent& e = s.KbdEvents[*eventIndex(s, slot)];
    EXPECT_EQ(e.msg_type + e.chan, 145);
    EXPECT_EQ(e.data1, 113);
}

TEST(EventIndex, OutsideTheTableIsNothing) {
    SetupRecord s = defaults();
    struct {
        int base, slot;
        std::optional<int> want;
    } cases[] = {{0, 0, 0},  {768, 233, 1001}, {768, 234, std::nullopt},   {-1, 0, std::nullopt},
                 {-5, 5, 0}, {1001, 0, 1001},  {32767, 254, std::nullopt}, {-32768, 254, std::nullopt}};
    // eventIndex adds base and slot and answers only inside 0..1001. 768 + 233 = 1001 is the last
    // entry and 768 + 234 is past it. -1 + 0 falls below the table, while -5 + 5 lands on 0. The
    // int16 extremes plus 254 give nothing.
    for (const auto& c : cases) {
        s.KbdSetBase = static_cast<std::int16_t>(c.base);
        EXPECT_EQ(eventIndex(s, c.slot), c.want) << c.base << " + " << c.slot;
    }
}

}  // namespace
