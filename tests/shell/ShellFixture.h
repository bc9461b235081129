// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A main window on the recording MIDI service with scripted prompts and recording panels:
// each panel logs what the main window and the setup commands ask of it.
#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "model/AppState.h"
#include "model/SetupDefaults.h"
#include "model/SetupFile.h"
#include "shell/MainWindow.h"
#include "support/Controls.h"
#include "support/FakeEnv.h"

namespace zelk::test {

class RecordingPanel : public QWidget, public PanelWindow {
public:
    RecordingPanel(int panelIndex, AppState& state, std::vector<std::string>& log)
        : QWidget(nullptr, Qt::Tool), panelIndex_(panelIndex), state_(state), log_(log) {}
    int panelIndex() const override { return panelIndex_; }
    void loadFromRecord() override {
        log_.push_back("update " + std::to_string(panelIndex_) + (state_.fillingFromRecord ? " updating" : "") +
                       (isVisible() ? " visible" : " hidden"));
    }
    void storeWindowState() override {
        log_.push_back("store " + std::to_string(panelIndex_));
        state_.panel(panelIndex_).values[0] = static_cast<std::int16_t>(100 + panelIndex_);
    }
    void layoutPanel() override { log_.push_back("layout " + std::to_string(panelIndex_)); }
    void setToolStripVisible(bool v) override {
        log_.push_back("toolstrip " + std::to_string(panelIndex_) + (v ? " on" : " off"));
    }
    QWidget* widget() override { return this; }

private:
    int panelIndex_;
    AppState& state_;
    std::vector<std::string>& log_;
};

struct Shell {
    AppState state;
    RecordingMidiService midi;
    MidiPort port{midi};
    ScriptedPrompts prompts;
    std::vector<std::string> log;  // panel calls, in order
    int aboutShown = 0;
    int quits = 0;
    std::unique_ptr<MainWindow> main;
    QTemporaryDir dir;

    explicit Shell(bool recordingPanels = true) {
        MainWindow::PanelMaker maker;
        if (recordingPanels)
            maker = [this](int panelIndex, PanelEnv&) -> std::unique_ptr<PanelWindow> {
                return std::make_unique<RecordingPanel>(panelIndex, state, log);
            };
        main = std::make_unique<MainWindow>(state, port, prompts, maker);
        main->showAbout = [this](QWidget*) {
            ++aboutShown;
            log.push_back(main->isVisible() ? "about (main visible)" : "about");
        };
        main->quitApp = [this] { ++quits; };
    }

    std::string path(const std::string& name) const {
        return QDir(dir.path()).filePath(QString::fromStdString(name)).toStdString();
    }

    // Writes `rec` as a setup file and returns its path.
    std::string writeFile(const std::string& name, const SetupRecord& rec) const {
        const std::string p = path(name);
        Status s = writeSetupFile(p, rec);
        if (!s) throw std::runtime_error(s.message());
        return p;
    }

    bool panelShown(int i) { return main->panelWindow(i).widget()->isVisible(); }
    std::string caption(int i) { return main->panelWindow(i).widget()->windowTitle().toStdString(); }
    std::string mainCaption() { return main->windowTitle().toStdString(); }
};

// The main window's controls by their objectNames.
inline QCheckBox* box(MainWindow& main, const QString& name) { return control<QCheckBox>(main, name); }
inline QAbstractButton* button(MainWindow& main, const QString& name) { return control<QAbstractButton>(main, name); }
inline QAction* action(MainWindow& main, const QString& name) { return control<QAction>(main, name); }
// Panel i's switch in the button area and its item in the "Open/close windows" menu.
inline QCheckBox* panelSwitchBox(MainWindow& main, int i) { return box(main, QStringLiteral("panelSwitch%1").arg(i)); }
inline QAction* panelAction(MainWindow& main, int i) { return action(main, QStringLiteral("panelAction%1").arg(i)); }

// A saved setup: the defaults with the start options, panels `open` marked open.
inline SetupRecord savedSetup(std::initializer_list<int> open = {}) {
    SetupRecord r = defaultSavedSetup();
    for (int i : open) r.Panels[static_cast<std::size_t>(i)].is_open = kTrue;
    return r;
}

}  // namespace zelk::test
