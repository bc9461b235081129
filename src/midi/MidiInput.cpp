// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/MidiInput.h"

#include <utility>

namespace zelk {

namespace {
// One slot per channel and number, 16 channels of 128 controllers or notes, found at channel * 128
// + number.
constexpr std::size_t kSlots = 16 * 128;
}  // namespace

MidiInput::MidiInput() : controlSlot_(kSlots, 0), noteSlot_(kSlots, 0) {}

void MidiInput::setWake(std::function<void()> wake) {
    std::lock_guard<std::mutex> lock(mutex_);
    wake_ = std::move(wake);
}

void MidiInput::receive(const unsigned char* bytes, std::size_t size) {
    // Only whole three-byte messages pass; a two-byte program change or a data byte of 128 or more
    // returns here.
    if (size != 3 || bytes[1] > 127 || bytes[2] > 127) return;
    const int status = bytes[0] & 0xF0;
    const int channel = bytes[0] & 0x0F;
    if (status != 0x80 && status != 0x90 && status != 0xB0) return;
    // Channel 2, controller 7 gives key 2 * 128 + 7 = 263.
    const std::size_t key = static_cast<std::size_t>(channel) * 128 + bytes[1];
    std::lock_guard<std::mutex> lock(mutex_);
    if (status == 0xB0) {
        std::uint32_t& slot = controlSlot_[key];
        if (slot == 0) {
            batch_.controls.push_back({channel, bytes[1], bytes[2]});
            // Storing the size after push_back makes the slot the entry's index + 1, so 0 stays
            // free for "not in the batch".
            slot = static_cast<std::uint32_t>(batch_.controls.size());
        } else {
            batch_.controls[slot - 1].value = bytes[2];
        }
    } else {
        // A Note On with velocity 0 counts as off, the same as a Note Off.
        const bool on = status == 0x90 && bytes[2] > 0;
        std::uint32_t& slot = noteSlot_[key];
        if (slot == 0) {
            batch_.notes.push_back({channel, bytes[1], on});
            slot = static_cast<std::uint32_t>(batch_.notes.size());
        } else {
            batch_.notes[slot - 1].on = on;
        }
    }
    // Under the lock: a wake being cleared waits for one under way.
    if (!woken_ && wake_) {
        // woken_ stays set until take(), so a whole burst wakes the GUI thread only once.
        woken_ = true;
        wake_();
    }
}

MidiInput::Batch MidiInput::take() {
    std::lock_guard<std::mutex> lock(mutex_);
    Batch taken = std::move(batch_);
    batch_ = {};
    // Only the slots the taken batch used are reset, not all 2048.
    for (const ControlChange& c : taken.controls)
        controlSlot_[static_cast<std::size_t>(c.channel) * 128 + c.controller] = 0;
    for (const Note& n : taken.notes) noteSlot_[static_cast<std::size_t>(n.channel) * 128 + n.note] = 0;
    woken_ = false;
    return taken;
}

}  // namespace zelk
