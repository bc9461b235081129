// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One client of a MIDI system, a JACK client or an ALSA sequencer client named "ZELK", that
// holds ZELK's own ports "ZELK Out" and "ZELK In" for as long as it lives. The system service
// makes one per run of the MIDI system and routes the ports through connections of its own.
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zelk {

// Passes a client's news to whoever listens, on the client's own threads. Shared by the service
// and its clients, so that a client whose system has gone (and which is never closed) can still
// call it after the service ended.
class MidiRelay {
public:
    void setChangeHandler(std::function<void()> handler) {
        std::lock_guard<std::mutex> lock(mutex_);
        change_ = std::move(handler);
    }
    void changed() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (change_) change_();
    }
    void setInputHandler(std::function<void(const unsigned char*, std::size_t)> handler) {
        std::lock_guard<std::mutex> lock(inputMutex_);
        input_ = std::move(handler);
    }
    // One message that arrived at the input port.
    void received(const unsigned char* bytes, std::size_t size) {
        std::lock_guard<std::mutex> lock(inputMutex_);
        if (input_) input_(bytes, size);
    }

private:
    std::mutex mutex_;
    std::function<void()> change_;
    std::mutex inputMutex_;
    std::function<void(const unsigned char*, std::size_t)> input_;
};

class MidiClient {
public:
    enum class Link { Made, AlreadyThere, Failed };

    virtual ~MidiClient() = default;

    // False once the MIDI system has gone (the JACK server stopped or dropped the client).
    virtual bool alive() const = 0;
    // The system's MIDI destinations, as full names, without this client's own ports.
    virtual std::vector<std::string> destinations() = 0;
    // The system's MIDI sources, as full names, without this client's own ports.
    virtual std::vector<std::string> sources() = 0;

    // Connects the output port to `destination` (a name from destinations()); AlreadyThere when
    // the connection exists already, made by anyone. Failed says why in `why`.
    virtual Link connectOutput(const std::string& destination, std::string& why) = 0;
    virtual void disconnectOutput(const std::string& destination) = 0;
    // Whether the output port is connected to `destination`, by anyone.
    virtual bool outputConnectedTo(const std::string& destination) = 0;
    // The same for the input port and a source (a name from sources()).
    virtual Link connectInput(const std::string& source, std::string& why) = 0;
    virtual void disconnectInput(const std::string& source) = 0;

    // Puts one channel message (1 to 3 bytes) on the output port. False when it cannot go.
    virtual bool send(const unsigned char* bytes, std::size_t size) = 0;
    // Returns once everything sent so far has reached the port's connections, or the system
    // has gone: after it, a connection may be removed without losing what was sent to it.
    virtual void flush() = 0;
};

// Null (with the reason in `failure`) when the system cannot be reached.
std::unique_ptr<MidiClient> makeJackMidiClient(std::shared_ptr<MidiRelay> relay, std::string& failure);
std::unique_ptr<MidiClient> makeAlsaMidiClient(std::shared_ptr<MidiRelay> relay, std::string& failure);

}  // namespace zelk
