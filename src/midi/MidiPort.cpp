// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/MidiPort.h"

namespace zelk {

MidiPort::MidiPort(MidiService& service) : service_(service) {
    service_.setInputHandler([this](const unsigned char* bytes, std::size_t size) {
        if (inputOpen_.load(std::memory_order_acquire)) input_.receive(bytes, size);
    });
}

MidiPort::~MidiPort() {
    // Waits for a message being handed on; none comes after.
    service_.setInputHandler({});
}

std::string MidiPort::reportError(int code, const std::string& unlessText) {
    // The shown text holds at most 255 bytes; a cut never splits a UTF-8 character.
    std::string text = service_.errorText(code);
    if (text.size() > 255) {
        std::size_t n = 255;
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
        text.resize(n);
    }
    if (onError && text != unlessText) onError(text);
    return text;
}

void MidiPort::resetOpenDevice() {
    // Sustain off and all notes off on every channel: the device may still hold notes that a
    // panel sent. Nothing is held after it.
    service_.reset(outputHandle);
    heldNotes_ = {};
}

void MidiPort::openOutput(std::int16_t deviceId) {
    settle();
    if (openDevice != kNoDevice) resetOpenDevice();
    // No close in between: the service routes its one port anew and keeps every connection
    // but its own.
    MidiService::Handle h = 0;
    const int rc = service_.open(h, static_cast<int>(deviceId));
    lastOpenError_.clear();
    if (rc == 0) {
        outputHandle = h;
        openDevice = deviceId;
    } else {
        openDevice = kNoDevice;
        lastOpenError_ = reportError(rc);
    }
}

void MidiPort::openInput(std::int16_t deviceId) {
    settle();
    const int rc = service_.openInput(static_cast<int>(deviceId));
    if (rc == 0) {
        openInputDevice = deviceId;
        inputOpen_.store(true, std::memory_order_release);
    } else {
        closeInput();
        reportError(rc, lastOpenError_);
    }
}

void MidiPort::closeInput() {
    settle();
    inputOpen_.store(false, std::memory_order_release);
    if (openInputDevice == kNoDevice) return;
    openInputDevice = kNoDevice;
    service_.closeInput();
    (void)input_.take();
}

void MidiPort::closeOutput() {
    settle();
    if (openDevice == kNoDevice) return;
    resetOpenDevice();
    const int rc = service_.close(outputHandle);
    openDevice = kNoDevice;
    if (rc != 0) reportError(rc);
}

void MidiPort::sendShortMessage(int status, int data1, int data2) {
    if (onSendRequest) onSendRequest(status, data1, data2);
    settle();
    if (openDevice == kNoDevice) return;
    // Never put an invalid byte on the wire (a controller number above 127 is dropped).
    if (!isValidShortMsg(status, data1, data2)) return;
    const int kind = status & 0xF0;
    if (kind == kNoteOn || kind == kNoteOff) {
        std::uint64_t& bits = heldNotes_[static_cast<std::size_t>(status & 0x0F)][static_cast<std::size_t>(data1 / 64)];
        const std::uint64_t bit = std::uint64_t{1} << (data1 % 64);
        if (kind == kNoteOn && data2 > 0)
            bits |= bit;
        else
            bits &= ~bit;
    }
    service_.sendShortMessage(outputHandle, packShortMsg(status, data1, data2));
}

void MidiPort::allNotesOff() {
    settle();
    if (openDevice == kNoDevice) return;
    for (int ch = 0; ch < 16; ++ch)
        for (int note = 0; note < 128; ++note)
            if (heldNotes_[static_cast<std::size_t>(ch)][static_cast<std::size_t>(note / 64)] &
                (std::uint64_t{1} << (note % 64)))
                service_.sendShortMessage(outputHandle, packShortMsg(kNoteOff + ch, note, 0));
    resetOpenDevice();
}

void MidiPort::checkDevices() {
    settle();
    std::string shown;
    if (openDevice != kNoDevice) {
        if (const int rc = service_.outputStatus(outputHandle); rc != 0) {
            // What is left of the route goes; nothing more is sent until a device is chosen again.
            service_.close(outputHandle);
            openDevice = kNoDevice;
            heldNotes_ = {};
            shown = reportError(rc);
        }
    }
    if (openInputDevice != kNoDevice) {
        // A stopped system is said once for both.
        if (const int rc = service_.inputStatus(); rc != 0) {
            closeInput();
            reportError(rc, shown);
        }
    }
}

}  // namespace zelk
