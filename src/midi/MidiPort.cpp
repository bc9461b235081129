// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/MidiPort.h"

namespace zelk {

void MidiPort::reportError(int code) {
    // The shown text holds at most 255 bytes; a cut never splits a UTF-8 character.
    std::string text = service_.errorText(code);
    if (text.size() > 255) {
        std::size_t n = 255;
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
        text.resize(n);
    }
    if (onError) onError(text);
}

void MidiPort::openOutput(std::int16_t deviceId) {
    if (openDevice != kNoDevice) {
        // Reset before close: the device may still hold notes that a panel sent.
        service_.reset(outputHandle);
        const int rc = service_.close(outputHandle);
        openDevice = kNoDevice;
        if (rc != 0) reportError(rc);
    }
    MidiService::Handle h = 0;
    const int rc = service_.open(h, static_cast<int>(deviceId));
    if (rc == 0) {
        outputHandle = h;
        openDevice = deviceId;
    } else {
        openDevice = kNoDevice;
        reportError(rc);
    }
}

void MidiPort::closeOutput() {
    if (openDevice == kNoDevice) return;
    service_.reset(outputHandle);
    const int rc = service_.close(outputHandle);
    openDevice = kNoDevice;
    if (rc != 0) reportError(rc);
}

void MidiPort::sendShortMessage(int status, int data1, int data2) {
    if (onSendRequest) onSendRequest(status, data1, data2);
    if (openDevice == kNoDevice) return;
    // Never put an invalid byte on the wire (a controller number above 127 is dropped).
    if (!isValidShortMsg(status, data1, data2)) return;
    service_.sendShortMessage(outputHandle, packShortMsg(status, data1, data2));
}

}  // namespace zelk
