// SPDX-License-Identifier: GPL-3.0-or-later
// The incoming side: parsing, checking and coalescing of what arrives at ZELK's input port.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "midi/MidiInput.h"

using namespace zelk;
using Control = MidiInput::ControlChange;
using Note = MidiInput::Note;

namespace {

void feed(MidiInput& in, std::vector<unsigned char> bytes) { in.receive(bytes.data(), bytes.size()); }

TEST(MidiInput, TakesWholeControlChangesAndNotesAndDropsEverythingElse) {
    MidiInput in;
    feed(in, {0xB3, 7, 100});  // Control Change, channel 4
    feed(in, {0x9F, 60, 1});   // Note On, channel 16
    feed(in, {0x90, 61, 0});   // Note On of velocity 0: a Note Off
    feed(in, {0x81, 62, 64});  // Note Off
    const std::vector<std::vector<unsigned char>> dropped = {
        {},
        {0xB0},
        {0xB0, 7},           // cut short
        {7, 100},            // running status: data bytes without their status byte
        {0x3C, 0x40, 0x10},  // no status byte at all
        {0xB0, 128, 1},      // a data byte of 128
        {0xB0, 1, 200},
        {0xB0, 1, 2, 3},  // one byte too many
        {0xF8},           // clock
        {0xFF},           // system reset
        {0xF0, 1, 0xF7},  // system exclusive
        {0xF2, 1, 2},     // song position
        {0xA0, 60, 5},    // poly aftertouch
        {0xC0, 5},        // program change
        {0xD0, 5},        // channel pressure
        {0xE0, 0, 64},    // pitch bend
    };
    for (const auto& m : dropped) feed(in, m);
    const MidiInput::Batch b = in.take();
    EXPECT_EQ(b.controls, (std::vector<Control>{{3, 7, 100}}));
    EXPECT_EQ(b.notes, (std::vector<Note>{{15, 60, true}, {0, 61, false}, {1, 62, false}}));
    EXPECT_TRUE(in.take().empty());
}

TEST(MidiInput, KeepsTheLastValueOfEachControlAndNoteInTheOrderTheyFirstCame) {
    MidiInput in;
    feed(in, {0xB0, 7, 1});
    feed(in, {0xB0, 8, 2});
    feed(in, {0xB1, 7, 3});  // another channel: another control
    feed(in, {0xB0, 7, 4});
    feed(in, {0x90, 60, 100});
    feed(in, {0x80, 60, 0});
    feed(in, {0x90, 62, 100});
    MidiInput::Batch b = in.take();
    EXPECT_EQ(b.controls, (std::vector<Control>{{0, 7, 4}, {0, 8, 2}, {1, 7, 3}}));
    EXPECT_EQ(b.notes, (std::vector<Note>{{0, 60, false}, {0, 62, true}}));
    // A new batch starts empty and in its own order.
    feed(in, {0xB0, 8, 9});
    feed(in, {0xB0, 7, 5});
    b = in.take();
    EXPECT_EQ(b.controls, (std::vector<Control>{{0, 8, 9}, {0, 7, 5}}));
}

TEST(MidiInput, WakesOncePerBatch) {
    MidiInput in;
    int wakes = 0;
    in.setWake([&] { ++wakes; });
    feed(in, {0xF8});  // dropped: no wake
    EXPECT_EQ(wakes, 0);
    for (int i = 0; i < 100; ++i) feed(in, {0xB0, static_cast<unsigned char>(i), 1});
    EXPECT_EQ(wakes, 1);
    (void)in.take();
    feed(in, {0x90, 1, 1});
    EXPECT_EQ(wakes, 2);
    in.setWake({});
    (void)in.take();
    feed(in, {0x90, 1, 1});
    EXPECT_EQ(wakes, 2);
}

// Another thread sends as fast as it can while this one takes: every control ends at the last
// value sent, and no batch ever holds a control twice.
TEST(MidiInput, ABurstFromAnotherThreadEndsAtTheLastValues) {
    MidiInput in;
    std::atomic<bool> done{false};
    std::thread sender([&] {
        for (int round = 0; round < 200; ++round)
            for (unsigned char c = 0; c < 40; ++c) {
                const unsigned char m[3] = {0xB2, c, static_cast<unsigned char>((round + c) % 128)};
                in.receive(m, 3);
            }
        done = true;
    });
    std::vector<int> last(40, -1);
    auto apply = [&](const MidiInput::Batch& b) {
        std::vector<bool> seen(40, false);
        for (const Control& c : b.controls) {
            EXPECT_FALSE(seen[static_cast<std::size_t>(c.controller)]);
            seen[static_cast<std::size_t>(c.controller)] = true;
            last[static_cast<std::size_t>(c.controller)] = c.value;
        }
    };
    while (!done) apply(in.take());
    sender.join();
    apply(in.take());
    for (int c = 0; c < 40; ++c) EXPECT_EQ(last[static_cast<std::size_t>(c)], (199 + c) % 128) << c;
}

}  // namespace
