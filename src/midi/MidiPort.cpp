#include "midi/MidiPort.h"

namespace zelk {

void MidiPort::report(int code) {
    // The shown text holds at most 255 bytes; a cut never splits a UTF-8 character.
    std::string text = service_.errorText(code);
    if (text.size() > 255) {
        std::size_t n = 255;
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
        text.resize(n);
    }
    if (onError) onError(text);
}

void MidiPort::OpenMidiOut(std::int16_t deviceId) {
    if (OpenOutDev != kNoDevice) {
        // Reset before close: the device may still hold notes that a panel sent.
        service_.reset(hMidiOut);
        const int rc = service_.close(hMidiOut);
        OpenOutDev = kNoDevice;
        if (rc != 0) report(rc);
    }
    MidiService::Handle h = 0;
    const int rc = service_.open(h, static_cast<int>(deviceId));
    if (rc == 0) {
        hMidiOut = h;
        OpenOutDev = deviceId;
    } else {
        OpenOutDev = kNoDevice;
        report(rc);
    }
}

void MidiPort::CloseMidiOut() {
    if (OpenOutDev == kNoDevice) return;
    service_.reset(hMidiOut);
    const int rc = service_.close(hMidiOut);
    OpenOutDev = kNoDevice;
    if (rc != 0) report(rc);
}

void MidiPort::SendShortMsg(int status, int data1, int data2) {
    if (OpenOutDev == kNoDevice) return;
    // Never put an invalid byte on the wire (a controller number above 127 is dropped).
    if (!isValidShortMsg(status, data1, data2)) return;
    service_.shortMsg(hMidiOut, packShortMsg(status, data1, data2));
}

}  // namespace zelk
