// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of one pad move of a drag with the display on ("Update option" and "Always"), on the
// offscreen platform with the recording MIDI service: the move handler alone, and the move
// followed by the repaint it asks for.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <memory>

#include "model/SetupDefaults.h"
#include "panels/xy/XyPad.h"
#include "panels/xy/XyPanel.h"
#include "support/FakeEnv.h"

namespace {

struct Bench {
    zelk::test::TestEnv t;
    std::unique_ptr<zelk::XyPanel> panel;
    zelk::XyPad* pad = nullptr;
    Bench() {
        t.state.setup = zelk::defaultSetup();
        t.options.update = true;
        t.options.always = true;
        panel = std::make_unique<zelk::XyPanel>(6, t.env);
        panel->show();
        QApplication::processEvents();
        pad = panel->pad(3);
        send(QEvent::MouseButtonPress, QPoint(40, 40), Qt::LeftButton);
        t.midi.clear();
    }
    void send(QEvent::Type type, QPoint p, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(p), pad->mapToGlobal(QPointF(p)), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(pad, &e);
    }
    // Alternates between two points a pixel apart on both axes: each move sends X and Y.
    void move(int k) { send(QEvent::MouseMove, (k & 1) ? QPoint(60, 70) : QPoint(61, 71), Qt::LeftButton); }
    void trim() {
        if (t.midi.calls.size() > 4096) t.midi.clear();
    }
};

void BM_PadMoveDisplayOn(benchmark::State& state) {
    Bench b;
    int k = 0;
    for (auto _ : state) {
        b.move(k++);
        b.trim();
    }
}
BENCHMARK(BM_PadMoveDisplayOn)->Unit(benchmark::kMicrosecond);

void BM_PadMoveDisplayOnWithRepaint(benchmark::State& state) {
    Bench b;
    int k = 0;
    for (auto _ : state) {
        b.move(k++);
        QApplication::processEvents();
        b.trim();
    }
}
BENCHMARK(BM_PadMoveDisplayOnWithRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace
