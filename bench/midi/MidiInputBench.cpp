// SPDX-License-Identifier: GPL-3.0-or-later
// MIDI input: from a message handed on by the MIDI system's thread to the slider moved on the
// GUI thread, through the real main window and panels on the offscreen platform, with the
// recording MIDI service standing in for the system (its input handler is the one a real
// service calls). A thread of its own hands the message on, as the MIDI thread does, so the
// time includes the hop to the GUI thread and its wake-up.
//
// Goal: under 1 ms from the message to the moved slider (BM_InputToSliderMoved). A burst of
// 8000 messages (BM_InputBurst8000) ends with the last value in place, in a handful of batches.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "midi/MidiPort.h"
#include "midi/RecordingMidiService.h"
#include "model/AppState.h"
#include "panels/sliders/SliderPanel.h"
#include "shell/MainWindow.h"
#include "support/FakeEnv.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Rig {
    zelk::AppState state;
    zelk::RecordingMidiService midi;
    zelk::MidiPort port{midi};
    zelk::test::ScriptedPrompts prompts;
    std::unique_ptr<zelk::MainWindow> main;
    zelk::SliderPanel* sliders = nullptr;

    Rig() {
        main = std::make_unique<zelk::MainWindow>(state, port, prompts);
        main->showAbout = [](QWidget*) {};
        main->quitApp = [] {};
        main->startUp("");
        main->setPanelSwitch(0, true);
        sliders = dynamic_cast<zelk::SliderPanel*>(main->panelWindow(0).widget());
        port.openInput(0);
        QCoreApplication::processEvents();
    }
};

// The MIDI thread's stand-in: hands on what it is given, when it is told to, and notes when.
class Sender {
public:
    explicit Sender(zelk::RecordingMidiService& midi) : midi_(midi), thread_([this] { run(); }) {}
    ~Sender() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ending_ = true;
        }
        go_.notify_one();
        thread_.join();
    }
    // Hands on `count` Control Changes of controller 5, the last one of value `last`.
    void send(int count, unsigned char last) {
        std::lock_guard<std::mutex> lock(mutex_);
        count_ = count;
        last_ = last;
        go_.notify_one();
    }
    Clock::time_point sentAt() {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this] { return count_ == 0; });
        return sentAt_;
    }

private:
    void run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            go_.wait(lock, [this] { return ending_ || count_ > 0; });
            if (ending_) return;
            const int count = count_;
            const unsigned char last = last_;
            lock.unlock();
            const Clock::time_point at = Clock::now();
            for (int i = count - 1; i >= 0; --i)
                midi_.injectInput({0xB0, 5, static_cast<unsigned char>(i == 0 ? last : (last + i) % 128)});
            lock.lock();
            sentAt_ = at;
            count_ = 0;
            done_.notify_all();
        }
    }

    zelk::RecordingMidiService& midi_;
    std::mutex mutex_;
    std::condition_variable go_, done_;
    int count_ = 0;
    unsigned char last_ = 0;
    bool ending_ = false;
    Clock::time_point sentAt_;
    std::thread thread_;
};

// Runs the GUI thread's event loop until slider 5 stands at `value`.
void waitForSlider(Rig& rig, int value) {
    while (rig.sliders->position(5) != value) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void BM_InputToSliderMoved(benchmark::State& state) {
    Rig rig;
    Sender sender(rig.midi);
    int value = 0;
    for (auto _ : state) {
        value = value == 100 ? 101 : 100;
        sender.send(1, static_cast<unsigned char>(value));
        waitForSlider(rig, value);
        const Clock::time_point moved = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(moved - sender.sentAt()).count());
        // Past the input tick, so that the next message is applied at once, not batched.
        std::this_thread::sleep_for(std::chrono::milliseconds(12));
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_InputToSliderMoved)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

void BM_InputBurst8000(benchmark::State& state) {
    Rig rig;
    Sender sender(rig.midi);
    int value = 0;
    for (auto _ : state) {
        value = value == 100 ? 101 : 100;
        sender.send(8000, static_cast<unsigned char>(value));
        waitForSlider(rig, value);
        const Clock::time_point moved = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(moved - sender.sentAt()).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(12));
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(8000 * state.iterations());
}
BENCHMARK(BM_InputBurst8000)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace
