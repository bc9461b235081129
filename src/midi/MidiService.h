// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The MIDI service the port sits on: device lists, routing by id, short messages, reset,
// incoming messages, error texts, and word of ports that went away. Codes are 0 for success,
// otherwise the service's own.
//
// The service's output is one port that lives as long as the service: output id 0 is that
// port alone, ids 1 and up the system's destinations, each reached through a connection the
// service makes from that port. "Opening" a device routes the port there; only the service's
// own connection is ever changed. The input is the same: one port, input id 0 that port
// alone, ids 1 and up the system's sources, each connected to it by the service.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace zelk {

class MidiService {
public:
    using Handle = std::uint32_t;

    virtual ~MidiService() = default;

    // Each count reads the system's current list; the names are those of the last count.
    virtual int outCount() = 0;
    virtual std::string outName(int id) = 0;  // "" when the id has no device
    virtual int inCount() = 0;
    virtual std::string inName(int id) = 0;

    // Routes the output to device `id` (-1: the default device, the port alone): the service's
    // connection of the handle before goes, a new one is made. 0 and a handle, or an error code.
    // A handle is good until the next open or its close.
    virtual int open(Handle& handle, int id) = 0;
    // Sends the low three bytes of `msg` (status, data1, data2) as one channel message.
    virtual int sendShortMessage(Handle handle, std::uint32_t msg) = 0;
    // Turns every sounding note off on all 16 channels.
    virtual int reset(Handle handle) = 0;
    // Removes the service's own connection once what was sent has left; the port stays.
    virtual int close(Handle handle) = 0;
    virtual std::string errorText(int code) = 0;

    // Whether the device of an open handle is still there: 0, or the code that says what went
    // (the destination left, the MIDI system stopped). Asked after the change handler ran.
    virtual int outputStatus(Handle /*handle*/) { return 0; }
    // Called, on any thread, when ports or clients of the MIDI system went away or the system
    // stopped; the receiver then asks outputStatus on its own thread. Empty: nobody is told.
    // NOLINTNEXTLINE(performance-unnecessary-value-param): services keep the handler they are given
    virtual void setChangeHandler(std::function<void()> /*handler*/) {}

    // Routes the input from device `id` (-1: the default device, the port alone), as open does
    // for the output. 0, or an error code.
    virtual int openInput(int /*id*/) { return 0; }
    // Removes the service's own input connection; the port stays and still receives.
    virtual int closeInput() { return 0; }
    // As outputStatus, for the open input.
    virtual int inputStatus() { return 0; }
    // Called, on a thread of the service's own, with every message the input port receives,
    // as the MIDI system delivered it. Empty: incoming messages are dropped.
    using InputHandler = std::function<void(const unsigned char* bytes, std::size_t size)>;
    // NOLINTNEXTLINE(performance-unnecessary-value-param): services keep the handler they are given
    virtual void setInputHandler(InputHandler /*handler*/) {}

    // Whether the service answers at once. A service may still be starting its MIDI client on
    // a thread of its own; every call then waits for it.
    virtual bool ready() const { return true; }
    // Calls `done` once the service is ready: at once, on this thread, when it is already;
    // otherwise on the service's thread, as soon as it is (`done` should only post a message).
    // Empty: a call not yet made is forgotten, after one under way has ended.
    // NOLINTNEXTLINE(performance-unnecessary-value-param): services keep the handler they are given
    virtual void whenReady(std::function<void()> done) {
        if (done) done();
    }
};

}  // namespace zelk
