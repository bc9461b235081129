// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Test stand-ins for what a panel is handed: options set by the test, a Copy Board that
// records its text, a PC-key sink that records keys, prompts answered from a script, and a
// recording MIDI service behind an open port.
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "midi/MidiPort.h"
#include "midi/RecordingMidiService.h"
#include "model/AppState.h"
#include "ui/PanelEnv.h"
#include "ui/Prompts.h"

namespace zelk::test {

struct FakeOptions : MainOptions {
    bool update = true, always = false, toolbars = true, autoNoteOn = false;
    bool updateOption() const override { return update; }
    bool updateAlways() const override { return always; }
    bool showToolbars() const override { return toolbars; }
    bool autoNote() const override { return autoNoteOn; }
};

struct FakeBoard : CopyBoardSink {
    explicit FakeBoard(AppState& s) : state(s) {}
    void appendText(const std::string& text) override {
        state.setup.BoardText += text;
        ++shown;
    }
    AppState& state;
    int shown = 0;
};

struct FakeKeys : PcKeySink {
    std::vector<std::pair<int, int>> downs, ups;  // (keyCode, shift)
    void pcKeyDown(int keyCode, int shift) override { downs.emplace_back(keyCode, shift); }
    void pcKeyUp(int keyCode, int shift) override { ups.emplace_back(keyCode, shift); }
};

struct ScriptedPrompts : Prompts {
    std::vector<std::string> messages;                         // every message shown
    std::deque<std::optional<std::string>> fileAnswers;        // answers to the next file dialogs
    std::vector<std::pair<std::string, std::string>> dialogs;  // (title, initial) of each dialog
    void message(const std::string& text) override { messages.push_back(text); }
    std::optional<std::string> openFile(const std::string& title, const std::string& initial) override {
        return answer(title, initial);
    }
    std::optional<std::string> saveFile(const std::string& title, const std::string& initial) override {
        return answer(title, initial);
    }

private:
    std::optional<std::string> answer(const std::string& title, const std::string& initial) {
        dialogs.emplace_back(title, initial);
        if (fileAnswers.empty()) return std::nullopt;
        auto a = fileAnswers.front();
        fileAnswers.pop_front();
        return a;
    }
};

// Everything a panel needs, with the port open on fake device 0 and the open call cleared.
struct TestEnv {
    AppState state;
    RecordingMidiService midi;
    MidiPort port{midi};
    FakeOptions options;
    FakeBoard board{state};
    FakeKeys keys;
    PanelEnv env{state, port, options, board, &keys};

    TestEnv() {
        port.openOutput(0);
        midi.clear();
    }
};

}  // namespace zelk::test
