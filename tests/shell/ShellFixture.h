#pragma once
// A main window on the recording MIDI service with scripted prompts and recording panels:
// each panel logs what the main window and the setup commands ask of it.
#include <QDir>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "model/AppState.h"
#include "model/SetupDefaults.h"
#include "model/SetupFile.h"
#include "shell/frmMain.h"
#include "support/FakeEnv.h"

namespace zelk::test {

class RecordingPanel : public QWidget, public PanelWindow {
public:
    RecordingPanel(int ndx, AppState& state, std::vector<std::string>& log)
        : QWidget(nullptr, Qt::Tool), ndx_(ndx), state_(state), log_(log) {}
    int ndx() const override { return ndx_; }
    void update() override {
        log_.push_back("update " + std::to_string(ndx_) + (state_.Updating ? " updating" : "") +
                       (isVisible() ? " visible" : " hidden"));
    }
    void fill_DD() override {
        log_.push_back("fill_DD " + std::to_string(ndx_));
        state_.panel(ndx_).values[0] = static_cast<std::int16_t>(100 + ndx_);
    }
    void layoutPanel() override { log_.push_back("layout " + std::to_string(ndx_)); }
    void setToolStripVisible(bool v) override {
        log_.push_back("toolstrip " + std::to_string(ndx_) + (v ? " on" : " off"));
    }
    QWidget* widget() override { return this; }

private:
    int ndx_;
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
    std::unique_ptr<frmMain> main;
    QTemporaryDir dir;

    explicit Shell(bool recordingPanels = true) {
        frmMain::PanelMaker maker;
        if (recordingPanels)
            maker = [this](int ndx, PanelEnv&) -> std::unique_ptr<PanelWindow> {
                return std::make_unique<RecordingPanel>(ndx, state, log);
            };
        main = std::make_unique<frmMain>(state, port, prompts, maker);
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
    std::string writeFile(const std::string& name, const SetupRec& rec) const {
        const std::string p = path(name);
        Status s = WriteSetupFile(p, rec);
        if (!s) throw std::runtime_error(s.message());
        return p;
    }

    bool panelShown(int i) { return main->panelForm(i).widget()->isVisible(); }
    std::string caption(int i) { return main->panelForm(i).widget()->windowTitle().toStdString(); }
    std::string mainCaption() { return main->windowTitle().toStdString(); }
};

// A saved setup: the defaults with the start options, panels `open` marked open.
inline SetupRec savedSetup(std::initializer_list<int> open = {}) {
    SetupRec r = DefaultSavedSetup();
    for (int i : open) r.Panels[static_cast<std::size_t>(i)].is_open = kTrue;
    return r;
}

}  // namespace zelk::test
