#include "support/JackServer.h"

#include <fcntl.h>
#include <jack/jack.h>
#include <rtmidi/RtMidi.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace zelk::test {

namespace {

void quiet(const char*) {}

void quietJack() {
    jack_set_error_function(&quiet);
    jack_set_info_function(&quiet);
}

// A short-lived plain client on the named server, or null.
jack_client_t* openClient(const std::string& server, const char* name) {
    jack_status_t status{};
    return jack_client_open(name, static_cast<jack_options_t>(JackNoStartServer | JackServerName), &status,
                            server.c_str());
}

}  // namespace

JackServer::JackServer(std::string name) : name_(std::move(name)) {
    if (name_.empty()) name_ = "zelk-test-" + std::to_string(::getpid());
    log_ = (std::filesystem::temp_directory_path() / ("zelk-jackd-" + name_ + ".log")).string();
    quietJack();
}

JackServer::~JackServer() { stop(); }

bool JackServer::start(std::string* error, std::chrono::milliseconds timeout) {
    auto fail = [&](const std::string& why) {
        stop();
        if (error) {
            std::ifstream f(log_);
            std::stringstream s;
            s << f.rdbuf();
            *error = why + " (jackd said: " + s.str() + ")";
        }
        return false;
    };
    if (running()) return true;
    ::setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
    ::setenv("JACK_NO_START_SERVER", "1", 1);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<std::string> args = {"jackd", "-n", name_, "--no-realtime", "-S", "-d", "dummy", "-r", "48000",
                                     "-p", "512"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int rc = posix_spawnp(&pid_, "jackd", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        pid_ = -1;
        return fail("jackd could not be started: " + std::string(std::strerror(rc)));
    }

    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return fail("jackd ended while starting");
        }
        if (jack_client_t* c = openClient(name_, "zelk-test-probe")) {
            jack_client_close(c);
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return fail("jackd was not ready in time");
}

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

void JackServer::stop() { reap(SIGTERM, std::chrono::seconds(5)); }

void JackServer::kill() { reap(SIGKILL, std::chrono::seconds(5)); }

bool JackServer::connect(const std::string& source, const std::string& destination) const {
    jack_client_t* c = openClient(name_, "zelk-test-patch");
    if (!c) return false;
    const int rc = jack_connect(c, source.c_str(), destination.c_str());
    jack_client_close(c);
    return rc == 0 || rc == EEXIST;
}

bool JackServer::hasPort(const std::string& fullName) const {
    jack_client_t* c = openClient(name_, "zelk-test-look");
    if (!c) return false;
    const bool found = jack_port_by_name(c, fullName.c_str()) != nullptr;
    jack_client_close(c);
    return found;
}

JackReceiver::JackReceiver(const std::string& client, const std::string& port) : client_(client), port_(port) {
    quietJack();
    try {
        in_ = std::make_unique<RtMidiIn>(RtMidi::UNIX_JACK, client_, 4096);
        in_->ignoreTypes(false, false, false);
        in_->setCallback(&JackReceiver::onMessage, this);
        in_->openVirtualPort(port_);
    } catch (const RtMidiError& e) {
        throw std::runtime_error("JACK receiver " + portName() + ": " + e.getMessage());
    }
}

JackReceiver::~JackReceiver() {
    if (in_) {
        in_->cancelCallback();
        in_->closePort();
    }
}

void JackReceiver::abandon() { (void)in_.release(); }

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
    arrived_.wait_for(lock, timeout, [&] { return messages_.size() >= count; });
    lock.unlock();
    // Strays and duplicates would come within a few cycles.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return received();
}

std::vector<MidiBytes> JackReceiver::received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
}

void JackReceiver::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    messages_.clear();
}

}  // namespace zelk::test
