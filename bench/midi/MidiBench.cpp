// SPDX-License-Identifier: GPL-3.0-or-later
// MIDI output: the cost of one sendShortMessage through the system service (ZELK's own JACK
// client) to a JACK receiver, the same message through an RtMidi client for comparison, and how
// many messages one JACK cycle carries to the receiver. Starts its own JACK server (dummy
// driver, 512 frames at 48 kHz), as the tests do.
//
// Goal: the port and the service take no more than 2 us per message over a plain RtMidi client
// (compare BM_SendShortMessage_Jack with BM_RtMidiSendMessage_Jack).
#include <benchmark/benchmark.h>

#include <jack/jack.h>
#include <jack/midiport.h>
#include <rtmidi/RtMidi.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <thread>

#include "midi/MidiPort.h"
#include "midi/SystemMidiService.h"
#include "support/JackServer.h"

using namespace zelk;

namespace {

// The JACK period of the server the tests start (tests/support/JackServer.cpp: -p 512 -r 48000).
constexpr double kPeriodSeconds = 512.0 / 48000.0;

// A plain JACK MIDI input: each process call counts the messages of its cycle and notes when
// the last ones arrived. No work beyond that in JACK's process thread.
struct CountingReceiver {
    jack_client_t* client = nullptr;
    jack_port_t* port = nullptr;
    std::atomic<std::size_t> count{0};
    std::atomic<std::size_t> mostInOneCycle{0};
    std::atomic<std::int64_t> lastArrivalNs{0};  // steady clock
    std::string portName;

    explicit CountingReceiver(const std::string& name) : portName(name + ":in") {
        jack_status_t status{};
        client = jack_client_open(name.c_str(), JackNoStartServer, &status);
        if (!client) throw std::runtime_error("bench_midi: no JACK client for the receiver");
        port = jack_port_register(client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(client, &CountingReceiver::process, this);
        if (!port || jack_activate(client) != 0) throw std::runtime_error("bench_midi: the receiver did not start");
    }
    ~CountingReceiver() {
        if (client) jack_client_close(client);
    }
    CountingReceiver(const CountingReceiver&) = delete;
    CountingReceiver& operator=(const CountingReceiver&) = delete;

    static int process(jack_nframes_t frames, void* self) {
        auto* rx = static_cast<CountingReceiver*>(self);
        const std::size_t n = jack_midi_get_event_count(jack_port_get_buffer(rx->port, frames));
        if (n == 0) return 0;
        rx->lastArrivalNs.store(std::chrono::steady_clock::now().time_since_epoch().count(), std::memory_order_relaxed);
        if (n > rx->mostInOneCycle.load(std::memory_order_relaxed))
            rx->mostInOneCycle.store(n, std::memory_order_relaxed);
        rx->count.fetch_add(n, std::memory_order_release);
        return 0;
    }

    // Seconds from `t0` to the last arrival.
    double secondsToLastArrival(std::chrono::steady_clock::time_point t0) const {
        const std::chrono::steady_clock::time_point last{
            std::chrono::steady_clock::duration(lastArrivalNs.load(std::memory_order_relaxed))};
        return std::chrono::duration<double>(last - t0).count();
    }
};

struct Rig {
    test::JackServer server{"zelk-bench-midi"};
    std::unique_ptr<CountingReceiver> rx;
    std::unique_ptr<SystemMidiService> service;
    std::unique_ptr<MidiPort> port;
    std::unique_ptr<RtMidiOut> raw;  // RtMidi alone, connected to the same receiver
};
Rig* rig = nullptr;

// RtMidi's JACK buffer holds about 2300 messages per cycle; sending in bursts below that and
// letting a few cycles pass between them measures the call, not the wait for the server.
constexpr int kBurst = 1000;
void drainPause(benchmark::State& state, int& sent) {
    if (++sent % kBurst != 0) return;
    state.PauseTiming();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    state.ResumeTiming();
}

// The port's own work: packing, checking, the call into a service that does nothing.
struct NullService : MidiService {
    int outCount() override { return 1; }
    std::string outName(int) override { return "null"; }
    int inCount() override { return 0; }
    std::string inName(int) override { return {}; }
    int open(Handle& h, int) override {
        h = 1;
        return 0;
    }
    int sendShortMessage(Handle, std::uint32_t msg) override {
        benchmark::DoNotOptimize(msg);
        return 0;
    }
    int reset(Handle) override { return 0; }
    int close(Handle) override { return 0; }
    std::string errorText(int) override { return {}; }
};

void BM_SendShortMessage_NullService(benchmark::State& state) {
    NullService svc;
    MidiPort port(svc);
    port.openOutput(0);
    int i = 0;
    for (auto _ : state) {
        port.sendShortMessage(0xB0, i & 0x7F, (i >> 7) & 0x7F);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendShortMessage_NullService);

void BM_RtMidiSendMessage_Jack(benchmark::State& state) {
    int sent = 0;
    for (auto _ : state) {
        const unsigned char m[3] = {0xB0, static_cast<unsigned char>(sent & 0x7F), 64};
        rig->raw->sendMessage(m, 3);
        drainPause(state, sent);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RtMidiSendMessage_Jack)->Iterations(20000);

void BM_SendShortMessage_Jack(benchmark::State& state) {
    int sent = 0;
    for (auto _ : state) {
        rig->port->sendShortMessage(0xB0, sent & 0x7F, 64);
        drainPause(state, sent);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendShortMessage_Jack)->Iterations(20000);

// As fast as the sender can, far beyond what a JACK cycle carries: RtMidi's process callback
// moves what its buffer holds into the port's buffer for the cycle and drops whatever that
// buffer refuses (about 2,700 messages a cycle here), and the service learns nothing of it.
// How much of a flood gets through depends on how the sender and JACK's threads take turns on
// the machine (from a few per cent to nearly all), so the share that arrived is no measure of
// the program and is not reported. The time per iteration is the cost of a send while the
// buffer is kept full; the receiver's side shows the room of a cycle:
//   most_per_cycle  the most messages that arrived in one JACK cycle (the receiver's own
//                   process call counts them);
//   received_per_s  the messages that arrived, per second from the first send to the last
//                   arrival (the wait for the end of the flood is not counted).
void BM_Throughput_Jack(benchmark::State& state) {
    const std::size_t start = rig->rx->count.load();
    rig->rx->mostInOneCycle.store(0);
    int sent = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        rig->port->sendShortMessage(0x90 | (sent & 0x0F), sent & 0x7F, 1 + (sent % 126));
        ++sent;
    }
    // Outside the measured span: wait until the receiver stops getting messages.
    std::size_t got = 0, before = 0;
    do {
        before = got;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        got = rig->rx->count.load() - start;
    } while (got != before);
    state.counters["most_per_cycle"] = static_cast<double>(rig->rx->mostInOneCycle.load());
    const double seconds = rig->rx->secondsToLastArrival(t0);
    if (got > 0 && seconds > 0) state.counters["received_per_s"] = static_cast<double>(got) / seconds;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Throughput_Jack)->Iterations(100000)->UseRealTime();

// Bursts of 1,000 messages, each sent at once and waited for at the receiver before the next.
// A burst fits in one cycle, so each one arrives with the next cycle: the time per iteration
// is about one JACK period (10.7 ms here) whatever ZELK does, and 1,000 messages a period is
// the pace of the benchmark, not a ceiling of the program. What it shows:
//   delivered         the share of the bursts' messages that arrived (1: every burst whole);
//   periods_per_burst JACK periods from a burst's first send to its last arrival.
void BM_ThroughputPaced_Jack(benchmark::State& state) {
    constexpr int kBurstSize = 1000;
    std::size_t sent = 0, got = 0;
    double periods = 0;
    for (auto _ : state) {
        const std::size_t start = rig->rx->count.load();
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kBurstSize; ++i) rig->port->sendShortMessage(0xB0 | (i & 0x0F), i & 0x7F, 64);
        sent += kBurstSize;
        const auto deadline = t0 + std::chrono::seconds(1);
        while (rig->rx->count.load() - start < kBurstSize && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        got += rig->rx->count.load() - start;
        periods += rig->rx->secondsToLastArrival(t0) / kPeriodSeconds;
    }
    state.counters["delivered"] = static_cast<double>(got) / static_cast<double>(sent);
    state.counters["periods_per_burst"] = periods / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ThroughputPaced_Jack)->Iterations(200)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Rig r;
    std::string error;
    if (!r.server.start(&error)) {
        std::fprintf(stderr, "bench_midi: the JACK server did not start: %s\n", error.c_str());
        return 1;
    }
    try {
        r.rx = std::make_unique<CountingReceiver>("zelk-bench-rx");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    r.service = std::make_unique<SystemMidiService>(MidiSystem::Jack);
    r.port = std::make_unique<MidiPort>(*r.service);
    r.port->onError = [](const std::string& t) { std::fprintf(stderr, "bench_midi: %s\n", t.c_str()); };
    int id = -1;
    for (int i = 0, n = r.service->outCount(); i < n; ++i)
        if (r.service->outName(i) == r.rx->portName) id = i;
    r.port->openOutput(static_cast<std::int16_t>(id));
    if (r.port->openDevice != id) return 1;
    r.raw = std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, "zelk-bench-raw");
    for (unsigned i = 0; i < r.raw->getPortCount(); ++i)
        if (r.raw->getPortName(i) == r.rx->portName) r.raw->openPort(i, "out");
    rig = &r;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    rig = nullptr;
    r.raw.reset();
    r.port->closeOutput();
    return 0;
}
