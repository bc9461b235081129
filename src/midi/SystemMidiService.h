// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The MIDI service the program runs on: the ALSA sequencer or a JACK server, chosen by
// ZELK_MIDI_API ("alsa" or "jack"), else the ALSA sequencer if it can be opened, else a
// running JACK server.
//
// ZELK is one client of the MIDI system, "ZELK", with the output port "ZELK Out" and the input
// port "ZELK In", made as soon as the system is chosen and kept until the service ends (or the
// JACK server stops). Output id 0 (and -1, the default device) is "ZELK Out" alone: whoever
// wants ZELK's messages connects to it, and those connections are never touched. Ids 1 and up
// are the system's MIDI destinations in the system's order; opening one makes a connection of
// ZELK's own from "ZELK Out" to it, and the next open or a close removes that connection and no
// other. The inputs are the same the other way: id 0 is "ZELK In" alone, ids 1 and up the
// system's MIDI sources, each connected to "ZELK In" by ZELK. ZELK's own ports appear in
// neither list.
//
// Every count reads the system's current list. Opens go by the names of the last count: a port
// that vanished since is an error (kMidiDeviceGone), never a different port. What can fail, and
// how it is reported:
//   - no MIDI system at all: no devices, and opens return kMidiNoSystem;
//   - the JACK server stops: the change handler runs, outputStatus says kMidiSystemStopped,
//     sends are dropped, and the next open makes a new client if a server runs again;
//   - a routed destination leaves: the change handler runs and outputStatus says kMidiDeviceGone;
//     a routed source that leaves: inputStatus says kMidiInputGone.
// Nothing is written to the terminal: ALSA's and JACK's messages are silenced.
#include <cstdint>
#include <memory>
#include <string>

#include "midi/MidiService.h"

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
    kMidiInputGone = 8,      // the input source listed under this id, or routed, has vanished
    kMidiBadInputId = 9,     // no input device has this id
};

class SystemMidiService : public MidiService {
public:
    static constexpr const char* kClientName = "ZELK";
    static constexpr const char* kPortName = "ZELK Out";
    static constexpr const char* kInputPortName = "ZELK In";

    // `invalidValue`: for MidiSystem::Invalid, the value that was asked for (shown in texts).
    explicit SystemMidiService(MidiSystem choice = MidiSystem::Auto, std::string invalidValue = {});
    ~SystemMidiService() override;
    SystemMidiService(const SystemMidiService&) = delete;
    SystemMidiService& operator=(const SystemMidiService&) = delete;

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
    int outputStatus(Handle handle) override;
    void setChangeHandler(std::function<void()> handler) override;
    int openInput(int id) override;
    int closeInput() override;
    int inputStatus() override;
    void setInputHandler(InputHandler handler) override;
    bool ready() const override;
    void whenReady(std::function<void()> done) override;

    // Picks the MIDI system and makes ZELK's client with its port on a thread of its own, so
    // that the waiting for a JACK server overlaps other start-up work. Every other call waits
    // for it first; ready() is false until it is done. Once is enough: a second call, or one
    // after a call that needed the system already started it, does nothing.
    void prepare();
    // Says that prepare() is to come: ready() is false until it has run. A call that needs the
    // system before then picks it on its own thread.
    void prepareLater();

    // The MIDI system in use: "ALSA", "JACK", or "" when there is none.
    std::string systemName() const;

    struct Impl;

private:
    std::unique_ptr<Impl> d_;
};

// When the service's MIDI client starts: at once (prepare()), or at a prepare() the caller
// makes later (prepareLater()).
enum class ClientStart { Now, Later };
// The service of the system ZELK_MIDI_API names (see SystemMidiService).
std::unique_ptr<SystemMidiService> makeSystemMidiService(ClientStart start = ClientStart::Now);

}  // namespace zelk
