// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/JackServer.h"

#include <fcntl.h>
#include <jack/jack.h>
#include <rtmidi/RtMidi.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace zelk::test {

namespace {

// JACK's error and info callbacks are routed here, so that the probe clients that fail while a
// server is still coming up print nothing into the test output.
void quiet(const char*) {}

void quietJack() {
    jack_set_error_function(&quiet);
    jack_set_info_function(&quiet);
}

// A short-lived plain client on the named server, or null.
jack_client_t* openClient(const std::string& server, const char* name) {
    // JackNoStartServer keeps the open from launching a server of its own, and JackServerName
    // makes it use `server` instead of the default one; the result is null while no server of that
    // name is ready, and the status is not looked at.
    jack_status_t status{};
    return jack_client_open(name, static_cast<jack_options_t>(JackNoStartServer | JackServerName), &status,
                            server.c_str());
}

// Tries jackd in each PATH directory in order, with /usr/bin:/bin when PATH is unset; an empty
// string means no executable jackd was found.
std::string findJackd() {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    // The `<=` and the clamp of npos to the size let the last directory, which has no colon after
    // it, be tried: for "/a:/b", end is 2 and "/a/jackd" is tried, then end is 5 and "/b/jackd" is
    // tried, then start is 6 and the loop ends. An empty entry gives "/jackd".
    while (start <= dirs.size()) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string candidate = dirs.substr(start, end - start) + "/jackd";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

}  // namespace

JackServer::JackServer(std::string name) : name_(std::move(name)) {
    // The counter is shared by every unnamed server of the process, so two of them get different
    // names, e.g. zelk-jack-1234-0 and zelk-jack-1234-1.
    static std::atomic<int> made{0};
    if (name_.empty()) name_ = "zelk-jack-" + std::to_string(::getpid()) + "-" + std::to_string(made++);
    quietJack();
}

JackServer::~JackServer() {
    // A killed server's registry slot is taken back only by a server of the same name: one is
    // started and ended cleanly, so that killing tests leave all eight slots free.
    if (killed_ && !running()) start(nullptr, std::chrono::seconds(5));
    stop();
}

bool JackServer::start(std::string* error, std::chrono::milliseconds timeout) {
    // Starting a running server again does nothing; the environment and killed_ are left as they
    // are.
    if (running()) return true;
    const std::string jackd = findJackd();
    if (jackd.empty()) {
        if (error) *error = "jackd is not installed (Debian package jackd2)";
        return false;
    }
    // JACK's server registry has eight slots, so while they are all taken this waits.
    std::string why = "no server was ready";
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        // launch() gets the same deadline, so one timeout covers all attempts and each attempt's
        // wait for readiness.
        if (launch(jackd, name_, deadline, why)) {
            ::setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
            ::setenv("JACK_NO_START_SERVER", "1", 1);
            // Cleared on success so that the destructor does not start this server once more.
            killed_ = false;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    if (error) *error = why;
    return false;
}

bool JackServer::launch(const std::string& jackd, const std::string& name,
                        std::chrono::steady_clock::time_point deadline, std::string& why) {
    // The log path follows the name, so a restart after kill() writes the same file, and the child
    // truncates it on each launch.
    log_ = (std::filesystem::temp_directory_path() / ("zelk-jackd-" + name + ".log")).string();
    // The strings stay alive in `args` while `argv` points into them, up to execv; the dummy
    // driver at 48000 Hz with 512-frame periods needs no sound card.
    std::vector<std::string> args = {"jackd", "-n", name, "--no-realtime", "-S", "-d", "dummy", "-r",
                                     "48000", "-p", "512"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Taken before fork so that the child can tell whether its parent died before PR_SET_PDEATHSIG
    // was in force.
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ < 0) {
        pid_ = -1;
        why = "jackd could not be started: " + std::string(std::strerror(errno));
        return false;
    }
    if (pid_ == 0) {
        // The server ends with the test process, also when a test crashes; SIGTERM lets it
        // take its name out of JACK's server registry.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // A parent that ended between fork and prctl would never send the death signal, so the
        // child leaves at once.
        if (::getppid() != parent) ::_exit(127);
        // Standard input comes from /dev/null, and output and errors go to the log that is read
        // back when jackd ends early; a failed open keeps the inherited descriptor. A failed execv
        // reaches _exit(127), which the parent sees as an early end.
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in >= 0) ::dup2(in, 0);
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        ::execv(jackd.c_str(), argv.data());
        ::_exit(127);
    }

    // Polls every 50 ms: a child that has exited fails the attempt with its log text, and a probe
    // client that opens means the server is ready.
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            // The child is reaped, so running() turns false and stop() leaves this log in place
            // for the message.
            pid_ = -1;
            std::ifstream f(log_);
            std::stringstream s;
            s << f.rdbuf();
            why = "jackd -n " + name + " ended while starting: " + s.str();
            return false;
        }
        if (jack_client_t* c = openClient(name, "zelk-test-probe")) {
            jack_client_close(c);
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // A server still not ready at the deadline is ended; as it was running, stop() also deletes
    // its log here.
    stop();
    why = "jackd -n " + name + " was not ready in time";
    return false;
}

// Sends `signal`, then polls every 10 ms; a child still there after `grace` gets SIGKILL and a
// blocking wait. pid_ becomes -1 however the wait ends.
void JackServer::reap(int signal, std::chrono::milliseconds grace) {
    if (pid_ <= 0) return;
    ::kill(pid_, signal);
    const auto deadline = std::chrono::steady_clock::now() + grace;
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = -1;
}

void JackServer::stop() {
    // The log is removed only when a child was still there; after an early exit pid_ is already -1
    // and the log stays.
    const bool wasRunning = running();
    reap(SIGTERM, std::chrono::seconds(5));
    if (wasRunning && !log_.empty()) std::filesystem::remove(log_);
}

void JackServer::kill() {
    // Records only whether there was a server to kill, so kill() on a stopped server clears the
    // flag and the destructor then starts nothing.
    killed_ = running();
    reap(SIGKILL, std::chrono::seconds(5));
}

bool JackServer::connect(const std::string& source, const std::string& destination) const {
    // Each helper opens and closes a short client of its own, so no client is kept between calls;
    // a failed open gives false.
    jack_client_t* c = openClient(name_, "zelk-test-patch");
    if (!c) return false;
    const int rc = jack_connect(c, source.c_str(), destination.c_str());
    jack_client_close(c);
    // A connection that already exists counts as success, so connecting twice is harmless.
    return rc == 0 || rc == EEXIST;
}

bool JackServer::hasPort(const std::string& fullName) const {
    jack_client_t* c = openClient(name_, "zelk-test-look");
    if (!c) return false;
    const bool found = jack_port_by_name(c, fullName.c_str()) != nullptr;
    jack_client_close(c);
    return found;
}

std::vector<std::string> JackServer::connections(const std::string& fullName) const {
    std::vector<std::string> names;
    jack_client_t* c = openClient(name_, "zelk-test-look");
    if (!c) return names;
    // A missing port and a port with no connections both give an empty list; the list JACK returns
    // is freed with jack_free.
    if (const jack_port_t* port = jack_port_by_name(c, fullName.c_str())) {
        if (const char** list = jack_port_get_all_connections(c, port)) {
            for (const char** p = list; *p; ++p) names.emplace_back(*p);
            jack_free(list);
        }
    }
    jack_client_close(c);
    // Sorted so that tests can compare against a fixed list whatever order JACK reports.
    std::sort(names.begin(), names.end());
    return names;
}

JackReceiver::JackReceiver(const std::string& client, const std::string& port) : client_(client), port_(port) {
    quietJack();
    try {
        in_ = std::make_unique<RtMidiIn>(RtMidi::UNIX_JACK, client_, 4096);
        // With all three false, SysEx, timing and active sensing messages are kept instead of
        // being dropped.
        in_->ignoreTypes(false, false, false);
        // The callback is in place before the port opens, so no message comes before onMessage can
        // take it.
        in_->setCallback(&JackReceiver::onMessage, this);
        in_->openVirtualPort(port_);
    } catch (const RtMidiError& e) {
        // RtMidi errors become std::runtime_error, naming the port.
        throw std::runtime_error("JACK receiver " + portName() + ": " + e.getMessage());
    }
}

JackReceiver::~JackReceiver() {
    // in_ is null after abandon(), so an abandoned receiver's client is not touched here; the
    // callback is cancelled before the port closes.
    if (in_) {
        in_->cancelCallback();
        in_->closePort();
    }
}

bool JackReceiver::waitUntilConnected(const std::function<void(int probe)>& sendProbe,
                                      std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int probe = 0;
    bool arrived = false;
    while (!arrived && std::chrono::steady_clock::now() < deadline) {
        // Probes run 1..127 and then 0, so each stays a valid MIDI data byte.
        probe = (probe + 1) % 128;
        sendProbe(probe);
        std::unique_lock<std::mutex> lock(mutex_);
        // Each round sends one probe and waits up to 20 ms for any message.
        arrived = arrived_.wait_for(lock, std::chrono::milliseconds(20), [&] { return !messages_.empty(); });
    }
    // Every probe after the first that arrived is on its way, and the connection keeps their
    // order: once the last one sent is in, none is left to come.
    std::unique_lock<std::mutex> lock(mutex_);
    // Only once some probe has come is the last one sent awaited, up to the overall deadline, by
    // its last byte.
    const bool lastIn = arrived && arrived_.wait_until(lock, deadline, [&] {
        return !messages_.empty() && !messages_.back().empty() && messages_.back().back() == probe;
    });
    // The probes are cleared whether or not the wait succeeded, so the test starts from an empty
    // list.
    messages_.clear();
    return lastIn;
}

// release() gives up ownership without deleting, so the RtMidiIn and its JACK client are left
// untouched.
void JackReceiver::abandon() { (void)in_.release(); }

// Runs on RtMidi's thread; the message is copied under the lock and waiters are woken after it is
// let go.
void JackReceiver::onMessage(double, std::vector<unsigned char>* msg, void* self) {
    auto* r = static_cast<JackReceiver*>(self);
    {
        std::lock_guard<std::mutex> lock(r->mutex_);
        r->messages_.push_back(*msg);
    }
    r->arrived_.notify_all();
}

std::vector<MidiBytes> JackReceiver::waitFor(std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The timeout can pass with fewer than `count` messages; the caller checks how many came back.
    arrived_.wait_for(lock, timeout, [&] { return messages_.size() >= count; });
    lock.unlock();
    // Strays and duplicates would come within a few cycles.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return received();
}

// Returns a copy made under the lock, so the caller may keep it while more messages arrive.
std::vector<MidiBytes> JackReceiver::received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
}

void JackReceiver::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    messages_.clear();
}

}  // namespace zelk::test
