// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of one slider Change with the display on (without and with drawing the bar and its
// position again), and of "Send Current CCs" on 64 sliders, on the offscreen platform with
// the recording MIDI service. Goal: one slider move under 50 us.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <memory>

#include "model/SetupDefaults.h"
#include "panels/sliders/SliderBank.h"
#include "panels/sliders/SliderPanel.h"
#include "support/FakeEnv.h"
#include "ui/ThumbStyle.h"

namespace {

struct Bench {
    zelk::test::TestEnv t;
    std::unique_ptr<zelk::SliderPanel> panel;
    explicit Bench(int panelIndex) {
        t.state.setup = zelk::defaultSetup();
        t.options.update = true;
        panel = std::make_unique<zelk::SliderPanel>(panelIndex, t.env);
        panel->show();
        QApplication::processEvents();
        t.midi.clear();
    }
    void trim() {
        if (t.midi.calls.size() > 4096) t.midi.clear();
    }
};

void BM_SliderChangeDisplayOn(benchmark::State& state) {
    Bench b(static_cast<int>(state.range(0)));
    zelk::SliderBank& bank = b.panel->bank();
    int k = 0;
    for (auto _ : state) {
        bank.setValue(5, (k++ & 1) ? 100 : 101);  // one step up or down: one Change each time
        b.trim();
    }
}
BENCHMARK(BM_SliderChangeDisplayOn)->Arg(0)->Arg(4)->Unit(benchmark::kMicrosecond);

// The same move, and the bank draws the moved bar and its position label at once.
void BM_SliderChangeWithRepaint(benchmark::State& state) {
    Bench b(static_cast<int>(state.range(0)));
    zelk::SliderBank& bank = b.panel->bank();
    const QRect moved = bank.barGeometry(5).united(bank.valueGeometry(5));
    int k = 0;
    for (auto _ : state) {
        bank.setValue(5, (k++ & 1) ? 100 : 101);
        bank.repaint(moved);
        b.trim();
    }
}
BENCHMARK(BM_SliderChangeWithRepaint)->Arg(0)->Arg(4)->Unit(benchmark::kMicrosecond);

// For comparison: a scroll bar widget of a slider's size in the same style, moved and drawn
// again (its drawing is the same style call the bank makes for one bar).
void BM_ScrollBarWidgetChangeWithRepaint(benchmark::State& state) {
    Bench b(0);
    QScrollBar bar(Qt::Vertical, b.panel.get());
    bar.setStyle(zelk::thumbStyle());
    bar.setRange(0, 127);
    bar.setPageStep(16);
    bar.setGeometry(b.panel->bank().barGeometry(5));
    bar.show();
    QApplication::processEvents();
    int k = 0;
    for (auto _ : state) {
        bar.setValue((k++ & 1) ? 100 : 101);
        bar.repaint();
    }
}
BENCHMARK(BM_ScrollBarWidgetChangeWithRepaint)->Unit(benchmark::kMicrosecond);

void BM_SendCurrentCCs(benchmark::State& state) {
    Bench b(static_cast<int>(state.range(0)));
    auto* send = b.panel->findChild<QPushButton*>(QStringLiteral("sendCurrentButton"));
    for (auto _ : state) {
        send->click();
        b.trim();
    }
}
BENCHMARK(BM_SendCurrentCCs)->Arg(0)->Arg(4)->Unit(benchmark::kMicrosecond);

}  // namespace
