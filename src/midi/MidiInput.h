// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What arrives at ZELK's input port, on its way from the MIDI system's thread to the GUI
// thread: each message checked and parsed, Control Changes and notes kept, everything else
// dropped, and each controller and note kept once with its last value until the GUI thread
// takes them. A burst of any size so costs the GUI one batch, and the last value always wins.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace zelk {

class MidiInput {
public:
    struct ControlChange {
        int channel;     // 0..15
        int controller;  // 0..127
        int value;       // 0..127
        bool operator==(const ControlChange&) const = default;
    };
    struct Note {
        int channel;  // 0..15
        int note;     // 0..127
        bool on;      // a Note On of velocity 0 is a Note Off
        bool operator==(const Note&) const = default;
    };
    // Everything since the last take, each controller and note once with its last value, in
    // the order each first arrived.
    struct Batch {
        std::vector<ControlChange> controls;
        std::vector<Note> notes;
        bool empty() const { return controls.empty() && notes.empty(); }
    };

    MidiInput();

    // On any thread: one message as the MIDI system delivered it. Only a whole Control Change,
    // Note On or Note Off (status byte and two data bytes below 128, nothing more) counts;
    // running status, system messages and anything malformed are dropped.
    void receive(const unsigned char* bytes, std::size_t size);

    // Called on the receiving thread when the first message after a take arrives, so that the
    // GUI thread comes to take the batch. Set it before messages can arrive.
    void setWake(std::function<void()> wake);

    // On the GUI thread.
    Batch take();

private:
    std::mutex mutex_;
    Batch batch_;
    // Where each controller and note stands in the batch (index + 1; 0: not in it).
    std::vector<std::uint32_t> controlSlot_;  // 16 x 128
    std::vector<std::uint32_t> noteSlot_;     // 16 x 128
    bool woken_ = false;
    std::function<void()> wake_;
};

}  // namespace zelk
