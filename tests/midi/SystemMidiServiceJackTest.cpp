// SPDX-License-Identifier: GPL-3.0-or-later
// The system MIDI service against a real JACK server that each test starts for itself.
#include <gtest/gtest.h>

#include <rtmidi/RtMidi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "midi/MidiPort.h"
#include "midi/SystemMidiService.h"
#include "support/JackServer.h"

using namespace zelk;
using zelk::test::JackReceiver;
using zelk::test::JackServer;
using zelk::test::MidiBytes;
using namespace std::chrono_literals;

namespace {

const std::string kOwnPort = "ZELK:ZELK Out";

struct JackMidi : ::testing::Test {
    JackServer server;
    std::unique_ptr<SystemMidiService> service;
    std::unique_ptr<MidiPort> port;
    std::vector<std::string> shown;

    void SetUp() override {
        std::string error;
        ASSERT_TRUE(server.start(&error)) << error;
        service = std::make_unique<SystemMidiService>(MidiSystem::Jack);
        port = std::make_unique<MidiPort>(*service);
        port->onError = [this](const std::string& t) { shown.push_back(t); };
    }
    void TearDown() override {
        port.reset();
        service.reset();
    }

    // Waits until what the port sends reaches `rx` (probes: controller 127 on channel 16).
    void waitConnected(JackReceiver& rx) {
        ASSERT_TRUE(rx.waitUntilConnected([this](int probe) { port->sendShortMessage(0xBF, 127, probe); }));
    }

    // The output id under which the service lists `name`, or -1.
    int outputId(const std::string& name) {
        const int n = service->outCount();
        for (int id = 0; id < n; ++id)
            if (service->outName(id) == name) return id;
        return -1;
    }
};

// What sendShortMessage is given, and the bytes that must arrive (nothing for a dropped message).
struct Sent {
    int status, data1, data2;
    MidiBytes wire;
};
const std::vector<Sent> kTable = {
    {0x90, 60, 100, {0x90, 60, 100}},  // note on, channel 1
    {0x8F, 60, 0, {0x8F, 60, 0}},      // note off, channel 16
    {0xB0, 64, 127, {0xB0, 64, 127}},
    {0xB3, 128, 5, {}},  // a controller number above 127 never reaches the wire
    {0xA2, 61, 33, {0xA2, 61, 33}},
    {0xC4, 17, 99, {0xC4, 17}},  // program change has one data byte
    {0xD5, 90, 0, {0xD5, 90}},   // so has channel pressure
    {0xE0, 0, 64, {0xE0, 0, 64}},
    {0xEF, 127, 127, {0xEF, 127, 127}},
    {0x40, 1, 2, {}},  // not a status byte
    {0xF8, 0, 0, {}},  // system messages (a clock, a system reset) are never sent
    {0xFF, 0, 0, {}},
    {0xF0, 1, 2, {}},
    {0x9F, 127, 0, {0x9F, 127, 0}},
};

std::vector<MidiBytes> sendTable(MidiPort& port) {
    std::vector<MidiBytes> expected;
    for (const Sent& s : kTable) {
        port.sendShortMessage(s.status, s.data1, s.data2);
        if (!s.wire.empty()) expected.push_back(s.wire);
    }
    return expected;
}

TEST_F(JackMidi, ListsOwnPortFirstThenDestinationsAndSourcesWithoutOwnPort) {
    JackReceiver rx("zelk-test-rx");
    RtMidiOut src(RtMidi::UNIX_JACK, "zelk-test-src");
    src.openVirtualPort("out");
    port->openOutput(0);  // our port exists now, and must not be listed
    ASSERT_EQ(port->openDevice, 0);
    EXPECT_TRUE(server.hasPort(kOwnPort));

    const int n = service->outCount();
    ASSERT_GE(n, 2);
    EXPECT_EQ(service->outName(0), "ZELK Out");
    std::vector<std::string> outputNames;
    for (int id = 1; id < n; ++id) outputNames.push_back(service->outName(id));
    EXPECT_NE(std::find(outputNames.begin(), outputNames.end(), rx.portName()), outputNames.end());
    EXPECT_EQ(std::find(outputNames.begin(), outputNames.end(), kOwnPort), outputNames.end());
    EXPECT_EQ(service->outName(n), "");

    std::vector<std::string> inputNames;
    for (int id = 1, m = service->inCount(); id < m; ++id) inputNames.push_back(service->inName(id));
    EXPECT_NE(std::find(inputNames.begin(), inputNames.end(), "zelk-test-src:out"), inputNames.end());
    EXPECT_EQ(std::find(inputNames.begin(), inputNames.end(), kOwnPort), inputNames.end());
    EXPECT_EQ(service->systemName(), "JACK");
    EXPECT_TRUE(shown.empty());
}

TEST_F(JackMidi, VirtualPortDeliversExactlyTheBytesSent) {
    JackReceiver rx("zelk-test-rx");
    port->openOutput(0);
    ASSERT_EQ(port->openDevice, 0);
    ASSERT_TRUE(server.connect(kOwnPort, rx.portName()));
    waitConnected(rx);
    const auto expected = sendTable(*port);
    EXPECT_EQ(rx.waitFor(expected.size()), expected);
}

TEST_F(JackMidi, DefaultDeviceIdOpensTheVirtualPort) {
    JackReceiver rx("zelk-test-rx");
    port->openOutput(-1);
    ASSERT_EQ(port->openDevice, -1);
    ASSERT_TRUE(server.connect(kOwnPort, rx.portName()));
    waitConnected(rx);
    port->sendShortMessage(0x91, 1, 2);
    EXPECT_EQ(rx.waitFor(1), (std::vector<MidiBytes>{{0x91, 1, 2}}));
}

TEST_F(JackMidi, ReceiverOpenedAsADeviceGetsExactlyTheBytesSent) {
    JackReceiver other("zelk-test-other");
    JackReceiver rx("zelk-test-rx");
    const int id = outputId(rx.portName());
    ASSERT_GE(id, 1);
    port->openOutput(static_cast<std::int16_t>(id));
    ASSERT_EQ(port->openDevice, id);
    ASSERT_TRUE(shown.empty()) << shown.front();
    waitConnected(rx);
    const auto expected = sendTable(*port);
    EXPECT_EQ(rx.waitFor(expected.size()), expected);
    EXPECT_TRUE(other.received().empty());
}

MidiBytes controlChange(int chan, int controller, int value) {
    return {static_cast<unsigned char>(0xB0 + chan), static_cast<unsigned char>(controller),
            static_cast<unsigned char>(value)};
}

// What "Send Current CCs" clicked on all eight controller panels sends, each panel on its own
// channel with its default controllers: four 7-bit panels (one message for each of 64
// sliders), two 14-bit panels (msb and lsb for each of 32 sliders) and two XY panels (both
// axes of 8 pads), 416 messages.
std::vector<MidiBytes> allPanelsCurrentControllers() {
    std::vector<MidiBytes> m;
    for (int panel = 0; panel < 4; ++panel)
        for (int i = 0; i < 64; ++i) m.push_back(controlChange(panel, i, (2 * i + 5 * panel) % 128));
    for (int panel = 4; panel < 6; ++panel)
        for (int i = 0; i < 32; ++i) {
            const int position = (517 * i + panel) % 16384;
            m.push_back(controlChange(panel, i, position >> 7));
            m.push_back(controlChange(panel, i + 32, position & 127));
        }
    for (int panel = 6; panel < 8; ++panel)
        for (int k = 0; k < 8; ++k) {
            m.push_back(controlChange(panel, 2 * k, (16 * k + panel) % 128));
            m.push_back(controlChange(panel, 2 * k + 1, (127 - 16 * k - panel) % 128));
        }
    return m;
}

// Sends every message of `burst` through the port at once and expects all of them at `rx`,
// in order.
void expectBurstArrives(MidiPort& port, JackReceiver& rx, const std::vector<MidiBytes>& burst) {
    for (const MidiBytes& m : burst) port.sendShortMessage(m[0], m[1], m[2]);
    const std::vector<MidiBytes> got = rx.waitFor(burst.size(), 10s);
    ASSERT_EQ(got.size(), burst.size()) << "messages lost or added";
    const auto first = std::mismatch(got.begin(), got.end(), burst.begin());
    EXPECT_TRUE(first.first == got.end()) << "message " << (first.first - got.begin()) << " differs";
}

TEST_F(JackMidi, SendCurrentCcsOfAllPanelsArrivesCompleteAndInOrder) {
    JackReceiver rx("zelk-test-rx");
    const int id = outputId(rx.portName());
    ASSERT_GE(id, 1);
    port->openOutput(static_cast<std::int16_t>(id));
    ASSERT_EQ(port->openDevice, id);
    waitConnected(rx);
    const std::vector<MidiBytes> burst = allPanelsCurrentControllers();
    ASSERT_EQ(burst.size(), 416u);
    expectBurstArrives(*port, rx, burst);
}

// 2,000 messages at once: close to what RtMidi's JACK buffer holds (about 2,300) and what one
// JACK cycle carries (about 2,700), and still all of them arrive.
TEST_F(JackMidi, BurstOfTwoThousandArrivesCompleteAndInOrder) {
    JackReceiver rx("zelk-test-rx");
    const int id = outputId(rx.portName());
    ASSERT_GE(id, 1);
    port->openOutput(static_cast<std::int16_t>(id));
    ASSERT_EQ(port->openDevice, id);
    waitConnected(rx);
    std::vector<MidiBytes> burst;
    for (int i = 0; i < 2000; ++i) burst.push_back(controlChange(i % 16, (i / 16) % 128, i % 128));
    expectBurstArrives(*port, rx, burst);
}

std::vector<MidiBytes> resetMessages() {
    std::vector<MidiBytes> m;
    for (unsigned char ch = 0; ch < 16; ++ch) {
        m.push_back({static_cast<unsigned char>(0xB0 + ch), 64, 0});
        m.push_back({static_cast<unsigned char>(0xB0 + ch), 123, 0});
    }
    return m;
}

TEST_F(JackMidi, ReopenAndCloseSendTheResetsThirtyTwoMessages) {
    JackReceiver rx("zelk-test-rx");
    const int id = outputId(rx.portName());
    ASSERT_GE(id, 1);
    port->openOutput(static_cast<std::int16_t>(id));
    waitConnected(rx);
    port->openOutput(static_cast<std::int16_t>(id));  // the same device: reset, close, open
    EXPECT_EQ(rx.waitFor(32), resetMessages());
    rx.clear();
    port->closeOutput();
    EXPECT_EQ(rx.waitFor(32), resetMessages());
    EXPECT_TRUE(shown.empty());
}

TEST_F(JackMidi, DeviceThatVanishedIsAnErrorNeverAnotherPort) {
    auto gone = std::make_unique<JackReceiver>("zelk-test-gone");
    const int id = outputId(gone->portName());
    ASSERT_GE(id, 1);
    gone.reset();
    JackReceiver later("zelk-test-later");  // may take the vanished port's place in the order
    port->openOutput(static_cast<std::int16_t>(id));
    EXPECT_EQ(port->openDevice, kNoDevice);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("zelk-test-gone:in"), std::string::npos) << shown[0];
    EXPECT_NE(shown[0].find("no longer there"), std::string::npos) << shown[0];
    port->sendShortMessage(0x90, 60, 100);
    EXPECT_TRUE(later.waitFor(1, 300ms).empty());
}

TEST_F(JackMidi, IdBeyondTheListIsAnError) {
    const int n = service->outCount();
    port->openOutput(static_cast<std::int16_t>(n));
    EXPECT_EQ(port->openDevice, kNoDevice);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], service->errorText(kMidiBadDeviceId));
}

TEST_F(JackMidi, ServerKilledWhileOpenSendsAreHarmlessAndTheNextOpenIsReported) {
    JackReceiver rx("zelk-test-rx");
    const int id = outputId(rx.portName());
    ASSERT_GE(id, 1);
    port->openOutput(static_cast<std::int16_t>(id));
    ASSERT_EQ(port->openDevice, id);
    server.kill();
    rx.abandon();
    // The service learns of it from the JACK library within moments.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (service->sendShortMessage(port->outputHandle, packShortMsg(0xB0, 1, 1)) == 0 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(service->sendShortMessage(port->outputHandle, packShortMsg(0xB0, 1, 1)), kMidiSystemStopped);

    // More than RtMidi's JACK buffer holds: a send must not wait for a server that is gone.
    for (int i = 0; i < 20000; ++i) port->sendShortMessage(0xB0, i % 128, i % 100);

    port->openOutput(0);
    EXPECT_EQ(port->openDevice, kNoDevice);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], service->errorText(kMidiNoSystem));
    EXPECT_EQ(service->outCount(), 0);
    port->sendShortMessage(0x90, 60, 100);
    port->closeOutput();

    // A new server: the service finds it again.
    std::string error;
    ASSERT_TRUE(server.start(&error)) << error;
    JackReceiver rx2("zelk-test-rx2");
    port->openOutput(0);
    ASSERT_EQ(port->openDevice, 0);
    ASSERT_TRUE(server.connect(kOwnPort, rx2.portName()));
    waitConnected(rx2);
    port->sendShortMessage(0x92, 3, 4);
    EXPECT_EQ(rx2.waitFor(1), (std::vector<MidiBytes>{{0x92, 3, 4}}));
}

TEST_F(JackMidi, ServerRestartedBeforeTheNextOpenIsUsedWithoutAnError) {
    JackReceiver rx("zelk-test-rx");
    port->openOutput(0);
    ASSERT_EQ(port->openDevice, 0);
    server.kill();
    rx.abandon();
    std::string error;
    ASSERT_TRUE(server.start(&error)) << error;
    JackReceiver rx2("zelk-test-rx2");
    port->openOutput(0);  // lets go of the device of the old server, opens on the new one
    ASSERT_EQ(port->openDevice, 0);
    EXPECT_TRUE(shown.empty());
    ASSERT_TRUE(server.connect(kOwnPort, rx2.portName()));
    waitConnected(rx2);
    port->sendShortMessage(0x9A, 5, 6);
    EXPECT_EQ(rx2.waitFor(1), (std::vector<MidiBytes>{{0x9A, 5, 6}}));
}

TEST_F(JackMidi, SystemServiceHonoursZelkMidiApiAndAutoFindsTheServer) {
    ::setenv("ZELK_MIDI_API", "jack", 1);
    auto forced = makeSystemMidiService();
    ::unsetenv("ZELK_MIDI_API");
    ASSERT_GE(forced->outCount(), 1);
    EXPECT_EQ(forced->outName(0), "ZELK Out");

    if (std::filesystem::exists("/dev/snd/seq")) GTEST_SKIP() << "Auto takes the ALSA sequencer here";
    SystemMidiService automatic(MidiSystem::Auto);
    ASSERT_GE(automatic.outCount(), 1);
    EXPECT_EQ(automatic.systemName(), "JACK");
}

// prepare() makes the client of the first open ahead of time; that open uses it, as a device
// or as the virtual port.
TEST_F(JackMidi, PreparedServiceOpensADeviceAndTheVirtualPort) {
    JackReceiver rx("zelk-test-rx");
    service->prepare();
    const int id = outputId(rx.portName());
    ASSERT_GE(id, 1);
    port->openOutput(static_cast<std::int16_t>(id));
    ASSERT_EQ(port->openDevice, id);
    waitConnected(rx);
    const auto expected = sendTable(*port);
    EXPECT_EQ(rx.waitFor(expected.size()), expected);

    auto second = std::make_unique<SystemMidiService>(MidiSystem::Jack);
    second->prepare();
    MidiPort port2(*second);
    port2.openOutput(0);
    ASSERT_EQ(port2.openDevice, 0);
    port2.closeOutput();
    EXPECT_TRUE(shown.empty());
}

// The client made ahead of time belongs to the server of that moment: after a restart the
// first open goes to the new server, and a service that never opened ends without a wait.
TEST_F(JackMidi, PreparedClientOfAStoppedServerIsNotUsed) {
    auto idle = std::make_unique<SystemMidiService>(MidiSystem::Jack);
    idle->prepare();
    idle.reset();

    service->prepare();
    EXPECT_EQ(service->systemName(), "JACK");  // waits for the preparation
    server.kill();
    // The service learns of the server's end from the JACK library within moments.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (service->outCount() != 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
    ASSERT_EQ(service->outCount(), 0);
    std::string error;
    ASSERT_TRUE(server.start(&error)) << error;
    JackReceiver rx("zelk-test-rx");
    port->openOutput(0);
    ASSERT_EQ(port->openDevice, 0);
    EXPECT_TRUE(shown.empty());
    ASSERT_TRUE(server.connect(kOwnPort, rx.portName()));
    waitConnected(rx);
    port->sendShortMessage(0x93, 7, 8);
    EXPECT_EQ(rx.waitFor(1), (std::vector<MidiBytes>{{0x93, 7, 8}}));
}

// "ZELK Out" is there before any open, and a connection someone else made to it stays through
// every open of the port alone or of a destination, and through a close.
TEST_F(JackMidi, OwnPortLastsAndConnectionsOfOthersSurviveEveryOpenAndClose) {
    service->prepare();
    EXPECT_EQ(service->systemName(), "JACK");
    EXPECT_TRUE(server.hasPort(kOwnPort));
    JackReceiver patched("zelk-test-patched");
    JackReceiver a("zelk-test-a");
    JackReceiver b("zelk-test-b");
    ASSERT_TRUE(server.connect(kOwnPort, patched.portName()));
    const std::int16_t idA = static_cast<std::int16_t>(outputId(a.portName()));
    const std::int16_t idB = static_cast<std::int16_t>(outputId(b.portName()));
    ASSERT_GE(idA, 1);
    ASSERT_GE(idB, 1);
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"port alone", [&] { port->openOutput(0); }},      {"port alone again", [&] { port->openOutput(0); }},
        {"destination A", [&] { port->openOutput(idA); }}, {"A again", [&] { port->openOutput(idA); }},
        {"destination B", [&] { port->openOutput(idB); }}, {"default device", [&] { port->openOutput(-1); }},
        {"close", [&] { port->closeOutput(); }},           {"port alone after the close", [&] { port->openOutput(0); }},
    };
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        step();
        EXPECT_TRUE(server.hasPort(kOwnPort));
        const auto linked = server.connections(kOwnPort);
        EXPECT_NE(std::find(linked.begin(), linked.end(), patched.portName()), linked.end());
    }
    waitConnected(patched);
    port->sendShortMessage(0x94, 1, 2);
    EXPECT_EQ(patched.waitFor(1), (std::vector<MidiBytes>{{0x94, 1, 2}}));
    EXPECT_TRUE(shown.empty()) << shown.front();
}

// ZELK's own connection is one at a time; one it found made by someone else is never removed.
TEST_F(JackMidi, OwnConnectionIsExactlyOneAtATimeAndOnlyItIsRemoved) {
    JackReceiver a("zelk-test-a");
    JackReceiver b("zelk-test-b");
    JackReceiver c("zelk-test-c");
    ASSERT_GE(service->outCount(), 4);                    // the service's client, with its port, is made now
    ASSERT_TRUE(server.connect(kOwnPort, c.portName()));  // someone else's
    const auto id = [&](const JackReceiver& r) { return static_cast<std::int16_t>(outputId(r.portName())); };
    using Names = std::vector<std::string>;
    port->openOutput(id(a));
    EXPECT_EQ(server.connections(kOwnPort), (Names{a.portName(), c.portName()}));
    port->openOutput(id(b));
    EXPECT_EQ(server.connections(kOwnPort), (Names{b.portName(), c.portName()}));
    port->openOutput(id(c));  // already connected by someone else: ZELK makes nothing
    EXPECT_EQ(server.connections(kOwnPort), (Names{c.portName()}));
    port->openOutput(id(a));  // and so leaves it when it goes elsewhere
    EXPECT_EQ(server.connections(kOwnPort), (Names{a.portName(), c.portName()}));
    port->openOutput(0);
    EXPECT_EQ(server.connections(kOwnPort), (Names{c.portName()}));
    port->openOutput(id(b));
    port->closeOutput();
    EXPECT_EQ(server.connections(kOwnPort), (Names{c.portName()}));
    EXPECT_TRUE(shown.empty()) << shown.front();
}

// The reset of a device that is left reaches it, and only it, before the route changes.
TEST_F(JackMidi, ResetReachesTheDeviceLeftBeforeTheRouteChanges) {
    JackReceiver a("zelk-test-a");
    JackReceiver b("zelk-test-b");
    port->openOutput(static_cast<std::int16_t>(outputId(a.portName())));
    waitConnected(a);
    port->openOutput(static_cast<std::int16_t>(outputId(b.portName())));
    EXPECT_EQ(a.waitFor(32), resetMessages());
    // Messages keep their order: once this one has arrived, nothing sent before it is on its way.
    port->sendShortMessage(0x9E, 5, 5);
    EXPECT_EQ(b.waitFor(1), (std::vector<MidiBytes>{{0x9E, 5, 5}}));
    EXPECT_EQ(a.received().size(), 32u);
}

// A destination that leaves is announced; the port closes it and says so once.
TEST_F(JackMidi, DestinationThatLeavesIsAnnouncedAndReportedOnce) {
    std::atomic<int> changes{0};
    service->setChangeHandler([&] { ++changes; });
    auto a = std::make_unique<JackReceiver>("zelk-test-leaving");
    const std::string name = a->portName();
    port->openOutput(static_cast<std::int16_t>(outputId(name)));
    ASSERT_GE(port->openDevice, 1);
    EXPECT_EQ(service->outputStatus(port->outputHandle), 0);
    a.reset();
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (changes.load() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    ASSERT_GT(changes.load(), 0);
    EXPECT_EQ(service->outputStatus(port->outputHandle), kMidiDeviceGone);
    port->checkDevices();
    port->checkDevices();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find(name), std::string::npos) << shown[0];
    EXPECT_NE(shown[0].find("no longer there"), std::string::npos) << shown[0];
    EXPECT_EQ(port->openDevice, kNoDevice);
    service->setChangeHandler({});
}

// A server that stops is announced too, and reported once with its own text.
TEST_F(JackMidi, ServerThatStopsIsAnnouncedAndReportedOnce) {
    std::atomic<int> changes{0};
    service->setChangeHandler([&] { ++changes; });
    port->openOutput(0);
    ASSERT_EQ(port->openDevice, 0);
    server.kill();
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (changes.load() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    ASSERT_GT(changes.load(), 0);
    port->checkDevices();
    port->checkDevices();
    EXPECT_EQ(shown, std::vector<std::string>{service->errorText(kMidiSystemStopped)});
    EXPECT_EQ(port->openDevice, kNoDevice);
    service->setChangeHandler({});
}

// Every count reads the system afresh: a receiver started after one count is in the next.
TEST_F(JackMidi, EveryCountReadsTheCurrentDestinations) {
    const int before = service->outCount();
    JackReceiver late("zelk-test-late");
    EXPECT_EQ(service->outCount(), before + 1);
    EXPECT_GE(outputId(late.portName()), 1);
}

// ---- input

const std::string kOwnInput = "ZELK:ZELK In";

// A sending client of the test: an RtMidi output with a virtual port.
struct JackSender {
    RtMidiOut out{RtMidi::UNIX_JACK, "zelk-test-src"};
    explicit JackSender(const std::string& port = "out") : name("zelk-test-src:" + port) { out.openVirtualPort(port); }
    void send(std::vector<unsigned char> bytes) { out.sendMessage(&bytes); }
    std::string name;
};

// Waits until the port's input holds something (sending `probe` again and again, as a new
// connection carries data only from a later cycle on), then returns what it holds.
MidiInput::Batch waitForInput(MidiPort& port, const std::function<void()>& probe) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    MidiInput::Batch b;
    while (b.empty() && std::chrono::steady_clock::now() < deadline) {
        probe();
        std::this_thread::sleep_for(5ms);
        b = port.input().take();
    }
    return b;
}

TEST_F(JackMidi, InputZeroIsZelkInAndSourcesFollowWithoutOwnPorts) {
    JackSender src;
    const int n = service->inCount();
    ASSERT_GE(n, 2);
    EXPECT_EQ(service->inName(0), "ZELK In");
    std::vector<std::string> names;
    for (int id = 1; id < n; ++id) names.push_back(service->inName(id));
    EXPECT_NE(std::find(names.begin(), names.end(), src.name), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), kOwnPort), names.end());
    EXPECT_TRUE(server.hasPort(kOwnInput));
    // ZELK's input is no destination of its own output.
    for (int id = 0, m = service->outCount(); id < m; ++id) EXPECT_NE(service->outName(id), kOwnInput);
}

// A source chosen as the input device is connected by ZELK and heard; the port alone hears
// whoever connects to it; only ZELK's own connection ever goes.
TEST_F(JackMidi, ChosenSourceIsConnectedAndHeardAndOnlyOwnConnectionsGo) {
    JackSender src;
    RtMidiOut other(RtMidi::UNIX_JACK, "zelk-test-other");
    other.openVirtualPort("out");
    const std::string otherName = "zelk-test-other:out";
    ASSERT_GE(service->inCount(), 3);
    int id = -1;
    for (int i = 0, n = service->inCount(); i < n; ++i)
        if (service->inName(i) == src.name) id = i;
    ASSERT_GE(id, 1);
    port->openInput(static_cast<std::int16_t>(id));
    ASSERT_EQ(port->openInputDevice, id);
    EXPECT_EQ(server.connections(kOwnInput), (std::vector<std::string>{src.name}));
    const MidiInput::Batch b = waitForInput(*port, [&] { src.send({0xB4, 20, 99}); });
    EXPECT_EQ(b.controls, (std::vector<MidiInput::ControlChange>{{4, 20, 99}}));

    // The port alone: ZELK's connection goes; one that another program makes is heard and stays.
    port->openInput(0);
    EXPECT_TRUE(server.connections(kOwnInput).empty());
    ASSERT_TRUE(server.connect(otherName, kOwnInput));
    std::vector<unsigned char> m = {0x91, 64, 100};
    const MidiInput::Batch n = waitForInput(*port, [&] { other.sendMessage(&m); });
    EXPECT_EQ(n.notes, (std::vector<MidiInput::Note>{{1, 64, true}}));
    port->openInput(static_cast<std::int16_t>(id));
    port->closeInput();
    EXPECT_EQ(server.connections(kOwnInput), (std::vector<std::string>{otherName}));
    EXPECT_TRUE(shown.empty()) << shown.front();
}

TEST_F(JackMidi, SourceThatLeavesIsReportedOnce) {
    std::atomic<int> changes{0};
    service->setChangeHandler([&] { ++changes; });
    auto src = std::make_unique<JackSender>("leaving");
    const std::string name = src->name;
    int id = -1;
    for (int i = 0, n = service->inCount(); i < n; ++i)
        if (service->inName(i) == name) id = i;
    ASSERT_GE(id, 1);
    port->openInput(static_cast<std::int16_t>(id));
    port->openOutput(0);
    src.reset();
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (changes.load() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    ASSERT_GT(changes.load(), 0);
    port->checkDevices();
    port->checkDevices();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find(name), std::string::npos) << shown[0];
    EXPECT_NE(shown[0].find("input device"), std::string::npos) << shown[0];
    EXPECT_EQ(port->openInputDevice, kNoDevice);
    EXPECT_EQ(port->openDevice, 0);
    service->setChangeHandler({});
}

// Without a server: no devices, a clear error, no wait and nothing printed.
TEST(JackMidiWithoutServer, NoDevicesOpenFailsQuietly) {
    ::setenv("JACK_DEFAULT_SERVER", "zelk-test-nobody-runs-this", 1);
    ::setenv("JACK_NO_START_SERVER", "1", 1);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    SystemMidiService prepared(MidiSystem::Jack);
    prepared.prepare();
    EXPECT_EQ(prepared.outCount(), 0);
    MidiService::Handle ph = 0;
    EXPECT_EQ(prepared.open(ph, 0), kMidiNoSystem);
    SystemMidiService service(MidiSystem::Jack);
    EXPECT_EQ(service.outCount(), 0);
    EXPECT_EQ(service.inCount(), 0);
    EXPECT_EQ(service.outName(0), "");
    MidiService::Handle h = 0;
    EXPECT_EQ(service.open(h, 0), kMidiNoSystem);
    EXPECT_EQ(service.open(h, -1), kMidiNoSystem);
    EXPECT_EQ(service.systemName(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_NE(service.errorText(kMidiNoSystem).find("JACK"), std::string::npos);
}

}  // namespace
