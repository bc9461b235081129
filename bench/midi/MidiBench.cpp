// SPDX-License-Identifier: GPL-3.0-or-later
// MIDI output: the cost of one sendShortMessage through the system service (ZELK's own JACK
// client) to a JACK receiver, the same message through an RtMidi client for comparison, and the
// messages per second that reach the receiver. Starts its own JACK server (dummy driver), as
// the tests do.
//
// Goal: the port and the service take no more than 2 us per message over a plain RtMidi client
// (compare BM_SendShortMessage_Jack with BM_RtMidiSendMessage_Jack).
#include <benchmark/benchmark.h>

#include <rtmidi/RtMidi.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "midi/MidiPort.h"
#include "midi/SystemMidiService.h"
#include "support/JackServer.h"

using namespace zelk;

namespace {

// Counts what arrives, with no work in JACK's process thread beyond RtMidi's own.
struct CountingReceiver {
    std::unique_ptr<RtMidiIn> in;
    std::atomic<std::size_t> count{0};
    std::string portName;
    explicit CountingReceiver(const std::string& client) : portName(client + ":in") {
        in = std::make_unique<RtMidiIn>(RtMidi::UNIX_JACK, client, 4096);
        in->setCallback(
            [](double, std::vector<unsigned char>*, void* self) {
                static_cast<CountingReceiver*>(self)->count.fetch_add(1, std::memory_order_relaxed);
            },
            this);
        in->openVirtualPort("in");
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

// As fast as the sender can: the service waits for the server when its queue (about 16000
// messages) is full. Counts what the receiver got; "delivered" is the share of the sent
// messages that arrived.
void BM_Throughput_Jack(benchmark::State& state) {
    const std::size_t start = rig->rx->count.load();
    int sent = 0;
    const auto t0 = std::chrono::steady_clock::now();
    int refused = 0;
    for (auto _ : state) {
        refused += rig->service->sendShortMessage(
                       rig->port->outputHandle, packShortMsg(0x90 | (sent & 0x0F), sent & 0x7F, 1 + (sent % 126))) != 0;
        ++sent;
    }
    state.counters["refused"] = refused;
    // Wait until the receiver stops getting messages.
    std::size_t got = 0, before = 0;
    do {
        before = got;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        got = rig->rx->count.load() - start;
    } while (got != before);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() - 0.1;
    state.counters["received_per_s"] = static_cast<double>(got) / seconds;
    state.counters["delivered"] = static_cast<double>(got) / static_cast<double>(sent);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Throughput_Jack)->Iterations(100000)->UseRealTime();

// Bursts of 1000 messages, each waited for at the receiver: the rate the receiver gets them at
// without overfilling the output queue. Bound by the JACK period (512 frames at 48 kHz here).
void BM_ThroughputPaced_Jack(benchmark::State& state) {
    constexpr int kBurstSize = 1000;
    std::size_t sent = 0, got = 0;
    for (auto _ : state) {
        const std::size_t start = rig->rx->count.load();
        for (int i = 0; i < kBurstSize; ++i) rig->port->sendShortMessage(0xB0 | (i & 0x0F), i & 0x7F, 64);
        sent += kBurstSize;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (rig->rx->count.load() - start < kBurstSize && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        got += rig->rx->count.load() - start;
    }
    state.counters["received_per_s"] = benchmark::Counter(static_cast<double>(got), benchmark::Counter::kIsRate);
    state.counters["delivered"] = static_cast<double>(got) / static_cast<double>(sent);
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
    r.rx = std::make_unique<CountingReceiver>("zelk-bench-rx");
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
