// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A private JACK server for tests, and a MIDI receiver on it.
//
// The server runs the dummy driver in synchronous mode without realtime scheduling
// (jackd -n NAME --no-realtime -S -d dummy): no sound card is needed, and a late client on a
// loaded machine sees every message once. start() also sets JACK_DEFAULT_SERVER, so every
// JACK client of the test process (RtMidi's too) connects to this server.
// Tests that use it are registered with the JACK option of zelk_add_gtest: they share a lock,
// since all JACK servers of one user share a metadata database in /dev/shm.
// Link: PkgConfig::ZELK_JACK, and RtMidi (through zelk_core).
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class RtMidiIn;

namespace zelk::test {

using MidiBytes = std::vector<unsigned char>;

class JackServer {
public:
    // Without a name, one unique to this process and object. A server keeps its name across
    // kill() and start(): JACK's registry of servers has eight slots, and the slot of a server
    // that did not end cleanly is only taken back by a server of the same name.
    explicit JackServer(std::string name = {});
    ~JackServer();
    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;

    // Starts jackd and waits until a client can connect; sets JACK_DEFAULT_SERVER to its name.
    // Tries again until the timeout (all registry slots may be taken for a while). False (and
    // `error` says why) when jackd is missing or no server was ready within the timeout.
    bool start(std::string* error = nullptr, std::chrono::milliseconds timeout = std::chrono::seconds(15));
    // Ends the server with SIGTERM (SIGKILL if it does not go) and waits for it.
    void stop();
    // Ends the server at once with SIGKILL, as a crash would, and waits for it. Its registry
    // slot stays taken until start() runs it again, which the destructor does when no test did.
    void kill();
    bool running() const { return pid_ > 0; }
    const std::string& name() const { return name_; }
    // Where jackd's own output goes (kept after a failed start for the test's message).
    const std::string& logPath() const { return log_; }

    // Connects two ports by their full names ("client:port"); true on success.
    bool connect(const std::string& source, const std::string& destination) const;
    // Whether a port of this full name exists on the server.
    bool hasPort(const std::string& fullName) const;
    // The full names of the ports connected to the port `fullName`, sorted.
    std::vector<std::string> connections(const std::string& fullName) const;

private:
    bool launch(const std::string& jackd, const std::string& name, std::chrono::steady_clock::time_point deadline,
                std::string& why);
    void reap(int signal, std::chrono::milliseconds grace);
    std::string name_;
    std::string log_;
    pid_t pid_ = -1;
    bool killed_ = false;  // killed, and not started again since
};

// A JACK MIDI input port made by the test (RtMidi input, virtual port) that keeps every
// message it receives, in order.
class JackReceiver {
public:
    // Throws std::runtime_error when the port cannot be made.
    explicit JackReceiver(const std::string& client, const std::string& port = "in");
    ~JackReceiver();

    // The full JACK name, as MIDI output device lists show it.
    std::string portName() const { return client_ + ":" + port_; }
    // Waits until at least `count` messages arrived or `timeout` passed, then a little longer
    // for strays, and returns everything received so far.
    std::vector<MidiBytes> waitFor(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    std::vector<MidiBytes> received();
    void clear();
    // A new connection carries data only from a later JACK cycle on. Calls `sendProbe` (which
    // sends one message towards this port, its last byte `probe`, 0..127) every 20 ms until a
    // message arrives, waits for the last probe sent, then clears what was received; false
    // when that did not happen within the timeout.
    bool waitUntilConnected(const std::function<void(int probe)>& sendProbe,
                            std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Once its server has died the port's JACK client cannot be closed safely (a new server
    // under the same name would be touched): call this before the receiver goes.
    void abandon();

private:
    static void onMessage(double, std::vector<unsigned char>* msg, void* self);
    std::string client_, port_;
    std::unique_ptr<RtMidiIn> in_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<MidiBytes> messages_;
};

}  // namespace zelk::test
