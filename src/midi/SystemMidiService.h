// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The MIDI service the program runs on: RtMidi over the system chosen by ZELK_MIDI_API
// ("alsa" or "jack"), else the ALSA sequencer if it can be opened, else a running JACK server.
#include <memory>

#include "midi/MidiService.h"

namespace zelk {

std::unique_ptr<MidiService> makeSystemMidiService();

}  // namespace zelk
