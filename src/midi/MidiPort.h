// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's MIDI ports. Every message any panel produces leaves through
// sendShortMessage; what arrives while an input device is open waits in input() for the GUI
// thread. Errors of open and close are reported through `onError` (the shell shows them in a
// message box); failed sends are ignored.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "midi/MidiInput.h"
#include "midi/MidiService.h"

namespace zelk {

inline constexpr std::int16_t kNoDevice = -99;

// Status bytes and controller numbers used across the panels.
inline constexpr int kNoteOff = 0x80;
inline constexpr int kNoteOn = 0x90;
inline constexpr int kPolyAftertouch = 0xA0;
inline constexpr int kControlChange = 0xB0;
inline constexpr int kProgramChange = 0xC0;
inline constexpr int kChannelPressure = 0xD0;
inline constexpr int kPitchBend = 0xE0;
inline constexpr int kSustainPedal = 64;
inline constexpr int kAllNotesOff = 123;

// status in bits 0..7, data1 in bits 8..15, data2 in bits 16..23.
constexpr std::uint32_t packShortMsg(int status, int data1, int data2) {
    return static_cast<std::uint32_t>(status) + 256u * static_cast<std::uint32_t>(data1) +
           65536u * static_cast<std::uint32_t>(data2);
}
// A message that may go on the wire: status 128..255, both data bytes 0..127.
constexpr bool isValidShortMsg(int status, int data1, int data2) {
    return status >= 128 && status <= 255 && data1 >= 0 && data1 <= 127 && data2 >= 0 && data2 <= 127;
}

// The number of bytes a channel message with this status byte has on the wire: 3 for note,
// aftertouch, controller and pitch-bend messages, 2 for program change and channel pressure
// (the packed message still carries a third byte, which is not sent). 0 for everything else:
// the program sends channel messages only, never system messages such as a clock or a
// system reset, whatever a loaded keyboard table holds.
constexpr int shortMsgLength(int status) {
    if (status < 0x80 || status >= 0xF0) return 0;
    if (status >= 0xC0 && status < 0xE0) return 2;
    return 3;
}

class MidiPort {
public:
    explicit MidiPort(MidiService& service);
    ~MidiPort();
    MidiPort(const MidiPort&) = delete;
    MidiPort& operator=(const MidiPort&) = delete;

    // Routes the output to `deviceId`. The device open before hears the reset first; only the
    // connection the service made for it is removed, the port and every other connection stay.
    void openOutput(std::int16_t deviceId);
    // Resets the open device and removes the service's connection to it; nothing is sent after.
    void closeOutput();
    void sendShortMessage(int status, int data1, int data2);
    // Panic: a note-off for every note this port has started and not ended, then the reset
    // (sustain off and all notes off on every channel). The routing stays as it is.
    void allNotesOff();
    // After the service's change handler ran: a device that has gone (its destination or source
    // left, the MIDI system stopped) is closed and reported once through onError.
    void checkDevices();

    // Routes the input from `deviceId`; from then on what arrives is kept in input(). An error
    // the output's open just reported in the same words is not shown twice.
    void openInput(std::int16_t deviceId);
    // Removes the service's own input connection; nothing is kept after it.
    void closeInput();
    MidiInput& input() { return input_; }

    // An opening put off until the MIDI system is ready (the setup's devices at start-up, while
    // ZELK's MIDI client is still starting): it runs once, at settle() or before anything else
    // this port does, so nothing sent in between is lost. Empty: forgets one not yet run.
    void deferOpening(std::function<void()> opening) { deferredOpening_ = std::move(opening); }
    bool openingDeferred() const { return static_cast<bool>(deferredOpening_); }
    void settle() {
        if (deferredOpening_) std::exchange(deferredOpening_, {})();
    }

    std::int16_t openDevice = kNoDevice;
    MidiService::Handle outputHandle = 0;
    std::int16_t openInputDevice = kNoDevice;

    // Shows the service's text for a failed open or close; the operation waits for it.
    std::function<void(const std::string&)> onError;
    // Sees every message a panel asks for, as asked, before anything is checked or dropped
    // (tests watch what the panels ask the port to send). May be empty.
    std::function<void(int status, int data1, int data2)> onSendRequest;

    MidiService& service() { return service_; }

private:
    // Shows the text of `code` (unless it is `unlessText`) and returns it.
    std::string reportError(int code, const std::string& unlessText = {});
    void resetOpenDevice();
    MidiService& service_;
    MidiInput input_;
    std::atomic<bool> inputOpen_{false};
    std::string lastOpenError_;  // the text the last openOutput showed, "" after a success
    std::function<void()> deferredOpening_;
    // The notes sent on and not yet off, per channel: bit n of heldNotes_[ch][n / 64].
    std::array<std::array<std::uint64_t, 2>, 16> heldNotes_{};
};

}  // namespace zelk
