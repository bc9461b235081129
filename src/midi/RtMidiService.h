// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The MIDI service over RtMidi, on the ALSA sequencer or a JACK server.
//
// Output id 0 (and -1, the default device) is the program's own virtual output port
// "ZELK Out" of the MIDI client "ZELK", which any synthesizer can connect to. Ids 1 and up
// are the system's MIDI destinations in the MIDI system's order. The input list holds the
// system's MIDI sources; our own port appears in neither list.
//
// Opens go by the port list of the last enumeration: a port that vanished since is an error
// (kMidiDeviceGone), never a different port. What can fail, and how it is reported:
//   - no MIDI system at all: no devices, and opens return kMidiNoSystem;
//   - the JACK server stops while a device is open: sends are dropped (kMidiSystemStopped),
//     the close succeeds, and the next open reports that no MIDI system is running;
//   - RtMidi's own errors come through its error callback as kMidiDriverError with its text.
// Nothing is written to the terminal: RtMidi's, ALSA's and JACK's messages are captured.
#include <cstdint>
#include <memory>
#include <string>

#include "midi/MidiService.h"
#include "midi/SystemMidiService.h"  // makeSystemMidiService()

namespace zelk {

// Which MIDI system the service uses. Auto: the ALSA sequencer if it can be opened, else a
// running JACK server, else none. Invalid: ZELK_MIDI_API names no known system.
enum class MidiSystem { Auto, Alsa, Jack, Invalid };

// The service's error codes (0 is success).
enum MidiErrorCode : int {
    kMidiNoSystem = 1,       // neither the ALSA sequencer nor a JACK server can be reached
    kMidiBadDeviceId = 2,    // no output device has this id
    kMidiDeviceGone = 3,     // the port listed under this id has vanished
    kMidiSystemStopped = 4,  // the JACK server stopped while the device was open
    kMidiNotOpen = 5,        // the handle names no open device
    kMidiDriverError = 6,    // the MIDI system refused; the text carries its reason
    kMidiBadMessage = 7,     // the status byte starts no short message
};

class RtMidiService : public MidiService {
public:
    static constexpr const char* kClientName = "ZELK";
    static constexpr const char* kPortName = "ZELK Out";

    // `invalidValue`: for MidiSystem::Invalid, the value that was asked for (shown in texts).
    explicit RtMidiService(MidiSystem choice = MidiSystem::Auto, std::string invalidValue = {});
    ~RtMidiService() override;
    RtMidiService(const RtMidiService&) = delete;
    RtMidiService& operator=(const RtMidiService&) = delete;

    // ZELK_MIDI_API: "alsa" or "jack" force one system; unset or empty: Auto.
    static MidiSystem systemFromEnvironment(std::string* value = nullptr);

    int outCount() override;
    std::string outName(int id) override;
    int inCount() override;
    std::string inName(int id) override;
    int open(Handle& handle, int id) override;
    int sendShortMessage(Handle handle, std::uint32_t msg) override;
    int reset(Handle handle) override;
    int close(Handle handle) override;
    std::string errorText(int code) override;

    // Picks the MIDI system and, on JACK, makes the client of the first open on a thread of
    // its own, so that the waiting for the server overlaps other start-up work. Every other
    // call waits for it first. The system service factory calls it.
    void prepare();

    // The MIDI system in use: "ALSA", "JACK", or "" when there is none.
    std::string systemName() const;

    struct Impl;

private:
    std::unique_ptr<Impl> d_;
};

}  // namespace zelk
