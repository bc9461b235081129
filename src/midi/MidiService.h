// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The MIDI output service the port sits on: device lists, open by id, short messages,
// reset, close and error texts. Codes are 0 for success, otherwise the service's own.
#include <cstdint>
#include <string>

namespace zelk {

class MidiService {
public:
    using Handle = std::uint32_t;

    virtual ~MidiService() = default;

    virtual int outCount() = 0;
    virtual std::string outName(int id) = 0;  // "" when the id has no device
    virtual int inCount() = 0;
    virtual std::string inName(int id) = 0;

    // Opens output device `id` (-1: the default device). 0 and a handle, or an error code.
    virtual int open(Handle& handle, int id) = 0;
    // Sends the low three bytes of `msg` (status, data1, data2) as one channel message.
    virtual int sendShortMessage(Handle handle, std::uint32_t msg) = 0;
    // Turns every sounding note off on all 16 channels.
    virtual int reset(Handle handle) = 0;
    virtual int close(Handle handle) = 0;
    virtual std::string errorText(int code) = 0;
};

}  // namespace zelk
