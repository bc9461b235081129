// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of one panel window from nothing to drawn: built, filled from the default setup, shown
// and painted once, then deleted, on the offscreen platform. The start-up builds nine of them
// (0: 7-bit sliders, 4: 14-bit sliders, 6: XY pads, 8: keyboard).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <memory>

#include "model/SetupDefaults.h"
#include "shell/PanelFactory.h"
#include "support/FakeEnv.h"

namespace {

void BM_PanelBuildShowPaint(benchmark::State& state) {
    zelk::test::TestEnv t;
    t.state.setup = zelk::defaultSetup();
    const int panelIndex = static_cast<int>(state.range(0));
    // The first one pays for the fonts and the style's caches, as the first panel of a start does.
    zelk::makePanel(panelIndex, t.env).reset();
    for (auto _ : state) {
        std::unique_ptr<zelk::PanelWindow> panel = zelk::makePanel(panelIndex, t.env);
        panel->loadFromRecord();
        QWidget* w = panel->widget();
        w->show();
        w->repaint();
        panel.reset();
        t.midi.clear();
    }
}
BENCHMARK(BM_PanelBuildShowPaint)->Arg(0)->Arg(4)->Arg(6)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace
