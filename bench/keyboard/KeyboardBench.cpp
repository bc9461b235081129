// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of one PC key on the keyboard panel, from the Qt key event (through the key preview,
// the key-code translation and the key map) to sendShortMessage, on the offscreen platform with
// the recording MIDI service. Goal: under 20 us a key. And the panel's share of start-up: made,
// shown and painted once.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <memory>

#include "model/KeyboardDefaults.h"
#include "panels/keyboard/KeyboardPanel.h"
#include "support/FakeEnv.h"

namespace {

struct Bench {
    zelk::test::TestEnv t;
    std::unique_ptr<zelk::KeyboardPanel> panel;
    Bench() {
        zelk::initKeyboardDefaults(t.state.setup);
        panel = std::make_unique<zelk::KeyboardPanel>(t.env);
        panel->show();
        QApplication::processEvents();
        t.midi.clear();
    }
    void send(QObject* target, QEvent::Type type, int key) {
        QKeyEvent e(type, key, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    }
    void trim() {
        if (t.midi.calls.size() > 4096) t.midi.clear();
    }
};

// Note-on keys pressed and released, two keys in turn: a key-up acts when the next key
// comes (or once the program is back at its queue), so each round is four key events, two
// note-ons, two note-offs.
void BM_NoteKeysDownUp(benchmark::State& state) {
    Bench b;
    for (auto _ : state) {
        b.send(b.panel.get(), QEvent::KeyPress, Qt::Key_Z);
        b.send(b.panel.get(), QEvent::KeyRelease, Qt::Key_Z);
        b.send(b.panel.get(), QEvent::KeyPress, Qt::Key_X);
        b.send(b.panel.get(), QEvent::KeyRelease, Qt::Key_X);
        b.trim();
    }
    state.SetItemsProcessed(4 * state.iterations());
}
BENCHMARK(BM_NoteKeysDownUp)->Unit(benchmark::kMicrosecond);

// A control-change key held down: every key event sends its message again.
void BM_ControlChangeKeyDown(benchmark::State& state) {
    Bench b;
    b.t.state.setup.KbdEvents[1] = {176, 0, 7, 100};
    for (auto _ : state) {
        b.send(b.panel.get(), QEvent::KeyPress, Qt::Key_Z);
        b.trim();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ControlChangeKeyDown)->Unit(benchmark::kMicrosecond);

// The same key typed into a text box of the panel: previewed, then typed.
void BM_KeyTypedIntoABox(benchmark::State& state) {
    Bench b;
    QLineEdit* box = b.panel->findChild<QLineEdit*>(QStringLiteral("data2Box"));
    for (auto _ : state) {
        b.send(box, QEvent::KeyPress, Qt::Key_Z);
        b.send(box, QEvent::KeyRelease, Qt::Key_Z);
        b.send(box, QEvent::KeyPress, Qt::Key_X);
        b.send(box, QEvent::KeyRelease, Qt::Key_X);
        b.trim();
    }
    state.SetItemsProcessed(4 * state.iterations());
}
BENCHMARK(BM_KeyTypedIntoABox)->Unit(benchmark::kMicrosecond);

// The panel's part of start-up: built, shown (polish, first paint) and gone again. The counter
// says how many widgets the panel is made of.
void BM_BuildAndShowPanel(benchmark::State& state) {
    zelk::test::TestEnv t;
    zelk::initKeyboardDefaults(t.state.setup);
    std::size_t widgets = 0;
    for (auto _ : state) {
        auto panel = std::make_unique<zelk::KeyboardPanel>(t.env);
        panel->show();
        panel->repaint();
        QApplication::processEvents();
        widgets = panel->findChildren<QWidget*>().size() + 1;
    }
    state.counters["widgets"] = static_cast<double>(widgets);
}
BENCHMARK(BM_BuildAndShowPanel)->Unit(benchmark::kMillisecond);

}  // namespace
