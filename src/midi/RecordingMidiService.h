// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A MIDI service for tests and soaks: fake device lists, every call and message recorded
// in order, opens and closes that fail with a chosen code on request, and a device that goes
// away on request (announceChange with outputState set).
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "midi/MidiService.h"

namespace zelk {

class RecordingMidiService : public MidiService {
public:
    struct Call {
        enum Kind { Open, ShortMessage, Reset, Close, OpenInput, CloseInput } kind;
        int arg = 0;            // device id for Open and OpenInput, handle otherwise
        std::uint32_t msg = 0;  // packed message for ShortMessage
    };

    std::vector<std::string> outputNames{"Fake Out A", "Fake Out B"};
    std::vector<std::string> inputNames{"Fake In A"};
    int failOpen = 0;       // non-zero: the next opens return this code
    int failClose = 0;      // non-zero: the next closes return this code
    int outputState = 0;    // what outputStatus answers: non-zero once the open device has gone
    int failOpenInput = 0;  // non-zero: the next input opens return this code
    int inputState = 0;     // what inputStatus answers

    std::vector<Call> calls;
    int outCountCalls = 0;  // enumerations of the output devices (one per dialog filling)
    int inCountCalls = 0;

    int outCount() override {
        ++outCountCalls;
        return static_cast<int>(outputNames.size());
    }
    std::string outName(int id) override { return at(outputNames, id); }
    int inCount() override {
        ++inCountCalls;
        return static_cast<int>(inputNames.size());
    }
    std::string inName(int id) override { return at(inputNames, id); }

    int open(Handle& handle, int id) override {
        calls.push_back({Call::Open, id, 0});
        if (failOpen) return failOpen;
        handle = ++lastHandle_;
        return 0;
    }
    int sendShortMessage(Handle handle, std::uint32_t msg) override {
        calls.push_back({Call::ShortMessage, static_cast<int>(handle), msg});
        return 0;
    }
    int reset(Handle handle) override {
        calls.push_back({Call::Reset, static_cast<int>(handle), 0});
        return 0;
    }
    int close(Handle handle) override {
        calls.push_back({Call::Close, static_cast<int>(handle), 0});
        return failClose;
    }
    std::string errorText(int code) override { return "Fake MIDI error " + std::to_string(code); }
    int outputStatus(Handle) override { return outputState; }
    void setChangeHandler(std::function<void()> handler) override { changeHandler_ = std::move(handler); }

    // As the MIDI system's own thread would: tells the receiver that something has changed.
    void announceChange() {
        if (changeHandler_) changeHandler_();
    }
    bool hasChangeHandler() const { return static_cast<bool>(changeHandler_); }

    int openInput(int id) override {
        calls.push_back({Call::OpenInput, id, 0});
        return failOpenInput;
    }
    int closeInput() override {
        calls.push_back({Call::CloseInput, 0, 0});
        return 0;
    }
    int inputStatus() override { return inputState; }
    void setInputHandler(InputHandler handler) override { inputHandler_ = std::move(handler); }
    // As the MIDI system's thread would: one message arrives at the input port.
    void injectInput(std::initializer_list<unsigned char> bytes) {
        const std::vector<unsigned char> message(bytes);
        if (inputHandler_) inputHandler_(message.data(), message.size());
    }
    bool hasInputHandler() const { return static_cast<bool>(inputHandler_); }

    // A service still starting its MIDI client: not ready until becomeReady(), which calls
    // the waiting whenReady handler as the service's thread would.
    bool starting = false;
    bool ready() const override { return !starting; }
    void whenReady(std::function<void()> done) override {
        if (!starting) {
            if (done) done();
            return;
        }
        readyHandler_ = std::move(done);
    }
    void becomeReady() {
        starting = false;
        if (readyHandler_) std::exchange(readyHandler_, {})();
    }

    // The messages sent so far, each as its three bytes.
    std::vector<std::array<int, 3>> messages() const {
        std::vector<std::array<int, 3>> out;
        for (const Call& c : calls)
            if (c.kind == Call::ShortMessage)
                out.push_back({int(c.msg & 0xFF), int((c.msg >> 8) & 0xFF), int((c.msg >> 16) & 0xFF)});
        return out;
    }
    void clear() { calls.clear(); }

private:
    static std::string at(const std::vector<std::string>& v, int id) {
        return id >= 0 && id < static_cast<int>(v.size()) ? v[static_cast<std::size_t>(id)] : std::string();
    }
    Handle lastHandle_ = 0;
    std::function<void()> changeHandler_;
    std::function<void()> readyHandler_;
    InputHandler inputHandler_;
};

}  // namespace zelk
