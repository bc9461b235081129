// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A slider panel on a default setup, shown and active, with nothing recorded yet; its MIDI
// bytes come from the recording service of the test environment.
#include <gtest/gtest.h>

#include <QTest>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "model/SetupDefaults.h"
#include "panels/sliders/SliderBank.h"
#include "panels/sliders/SliderPanel.h"
#include "support/FakeEnv.h"
#include "support/SliderDrive.h"

namespace zelk::test {

struct SliderHarness {
    using Msg = std::array<int, 3>;
    using Msgs = std::vector<Msg>;

    TestEnv t;
    std::unique_ptr<SliderPanel> panel;

    explicit SliderHarness(int panelIndex, const std::function<void(PanelRecord&)>& setup = {}) {
        t.state.setup = defaultSetup();
        if (setup) setup(t.state.panel(panelIndex));
        panel = std::make_unique<SliderPanel>(panelIndex, t.env);
        panel->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        panel->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(panel.get()));
        t.midi.clear();
    }
    PanelRecord& rec() { return t.state.panel(panel->panelIndex()); }
    Msgs msgs() const { return t.midi.messages(); }
    SliderBank& bank() { return panel->bank(); }
    SliderHandle slider(int i) { return {&panel->bank(), i}; }
};

}  // namespace zelk::test
