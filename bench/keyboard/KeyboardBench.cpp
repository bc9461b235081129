// Cost of one PC key on the keyboard panel, from the Qt key event (through the key preview,
// the key-code translation and the key map) to SendShortMsg, on the offscreen platform with
// the recording MIDI service. Goal: under 20 us a key.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <memory>

#include "panels/keyboard/Keyboard.h"
#include "panels/keyboard/KeyboardDefaults.h"
#include "support/FakeEnv.h"

namespace {

struct Bench {
    zelk::test::TestEnv t;
    std::unique_ptr<zelk::Keyboard> panel;
    Bench() {
        zelk::InitKeyboardDefaults(t.state.setup);
        panel = std::make_unique<zelk::Keyboard>(t.env);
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

// A note-on key pressed and released: two key events, note-on and note-off.
void BM_NoteKeyDownUp(benchmark::State& state) {
    Bench b;
    for (auto _ : state) {
        b.send(b.panel.get(), QEvent::KeyPress, Qt::Key_Z);
        b.send(b.panel.get(), QEvent::KeyRelease, Qt::Key_Z);
        b.trim();
    }
    state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_NoteKeyDownUp)->Unit(benchmark::kMicrosecond);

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
    QLineEdit* box = b.panel->controls().Text3;
    int n = 0;
    for (auto _ : state) {
        b.send(box, QEvent::KeyPress, Qt::Key_Z);
        b.send(box, QEvent::KeyRelease, Qt::Key_Z);
        b.trim();
        if (++n % 64 == 0) box->clear();  // keep the typed text short
    }
    state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_KeyTypedIntoABox)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
