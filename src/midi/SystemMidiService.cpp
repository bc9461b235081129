// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/SystemMidiService.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "midi/MidiClient.h"
#include "midi/MidiPort.h"

namespace zelk {

namespace {

// ALSA's and JACK's libraries print their own diagnostics; the program prints nothing.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}
void quietJack(const char*) {}

void silenceSystemLibraries() {
    static std::once_flag once;
    std::call_once(once, [] {
        snd_lib_error_set_handler(&quietAlsa);
        jack_set_error_function(&quietJack);
        jack_set_info_function(&quietJack);
    });
}

std::string trimmed(std::string s) {
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
    s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
    return s;
}

// The MIDI system in use.
enum class RunningSystem { None, Alsa, Jack };

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

struct SystemMidiService::Impl {
    MidiSystem choice;
    std::string invalidValue;
    RunningSystem running = RunningSystem::None;
    std::shared_ptr<MidiRelay> relay = std::make_shared<MidiRelay>();
    // ZELK's client on the running system, and a count of the clients made so far: a handle or
    // a list of another generation belongs to a system that has gone.
    std::unique_ptr<MidiClient> client;
    unsigned generation = 0;

    // The port lists of the last enumerations, and the generation they came from.
    std::vector<std::string> outPorts, inPorts;
    bool outListed = false;
    unsigned outListGeneration = 0;

    // Where the output goes: the handle of the last open, the destination ("" for the port
    // alone), and whether the connection to it is ZELK's own (made by ZELK, not found there).
    struct Route {
        Handle handle = 0;
        unsigned generation = 0;
        bool open = false;
        std::string target;
        bool own = false;
    } route;
    Handle nextHandle = 1;
    // The same for the input: the source connected to "ZELK In" ("" for the port alone).
    struct InputRoute {
        unsigned generation = 0;
        bool open = false;
        std::string source;
        bool own = false;
    } inputRoute;
    bool inListed = false;
    unsigned inListGeneration = 0;

    bool inputIsCurrent() const { return inputRoute.open && client && inputRoute.generation == generation; }
    void removeOwnInputConnection() {
        if (inputIsCurrent() && inputRoute.own && client->alive()) client->disconnectInput(inputRoute.source);
        inputRoute.own = false;
    }

    // Start-up work done on a thread of its own (see prepare()).
    std::thread warmUp;
    bool warmUpBegun = false;
    void joinWarmUp() {
        if (warmUp.joinable()) {
            warmUp.join();
        } else if (!ready()) {
            // Asked for before the warm-up began (see prepareLater): done here and now.
            warmUpBegun = true;
            pickSystem();
            endWarmUp();
        }
    }
    // Whether the warm-up is still to end, and who is to hear when it does (see whenReady).
    mutable std::mutex readyMutex;
    bool warming = false;
    std::function<void()> onReady;
    bool ready() const {
        const std::lock_guard<std::mutex> lock(readyMutex);
        return !warming;
    }
    void endWarmUp() {
        // Called under the lock, so that whenReady({}) waits for a call under way.
        const std::lock_guard<std::mutex> lock(readyMutex);
        warming = false;
        if (onReady) std::exchange(onReady, {})();
    }

    // Details for the texts of the last error of each code (a device name, the system's reason).
    std::map<int, std::string> errorDetail;

    int fail(int code, std::string what = {}) {
        errorDetail[code] = std::move(what);
        return code;
    }

    // Picks the MIDI system when none is in use (or the JACK server in use has stopped).
    void ensureSystem() {
        joinWarmUp();
        pickSystem();
    }
    void pickSystem() {
        if (client && !client->alive()) {
            // Never closed: once a new server runs under the same name, closing a client of
            // the old one touches the new one's memory and can crash. It is left as it is.
            (void)client.release();
            running = RunningSystem::None;
        }
        if (running != RunningSystem::None) return;
        silenceSystemLibraries();
        const bool tryAlsa = choice == MidiSystem::Auto || choice == MidiSystem::Alsa;
        const bool tryJack = choice == MidiSystem::Auto || choice == MidiSystem::Jack;
        std::string failure;
        if (tryAlsa && (client = makeAlsaMidiClient(relay, failure)))
            running = RunningSystem::Alsa;
        else if (tryJack && (client = makeJackMidiClient(relay, failure)))
            running = RunningSystem::Jack;
        if (client) ++generation;
    }

    bool routeIsCurrent() const { return route.open && client && route.generation == generation; }
    bool routeIsStale() const { return route.open && (!client || route.generation != generation || !client->alive()); }

    // Removes ZELK's own connection once what was sent to it has arrived.
    void removeOwnConnection() {
        if (routeIsCurrent() && route.own && client->alive()) {
            client->flush();
            client->disconnectOutput(route.target);
        }
        route.own = false;
    }

    int send(const unsigned char* bytes, std::size_t size) {
        if (!client->alive()) return kMidiSystemStopped;
        return client->send(bytes, size) ? 0 : fail(kMidiDriverError, "the message did not fit in the output queue");
    }

    std::string noSystemText() const {
        switch (choice) {
            case MidiSystem::Alsa:
                return "The ALSA sequencer cannot be opened (ZELK_MIDI_API is set to alsa). Load the ALSA "
                       "sequencer (snd-seq) or unset ZELK_MIDI_API, then choose the device again in MIDI Setup.";
            case MidiSystem::Jack:
                return "No JACK server is running (ZELK_MIDI_API is set to jack). Start the JACK server, "
                       "then choose the device again in MIDI Setup.";
            case MidiSystem::Invalid:
                return "ZELK_MIDI_API is set to \"" + invalidValue.substr(0, 40) +
                       "\", which names no MIDI system. Set it to alsa or jack, or unset it, and start ZELK again.";
            case MidiSystem::Auto:
                break;
        }
        return "No MIDI system was found: the ALSA sequencer cannot be opened and no JACK server is "
               "running. Start a JACK server or load the ALSA sequencer, then choose the device again in "
               "MIDI Setup.";
    }
};

SystemMidiService::SystemMidiService(MidiSystem choice, std::string invalidValue) : d_(std::make_unique<Impl>()) {
    d_->choice = choice;
    d_->invalidValue = std::move(invalidValue);
}

SystemMidiService::~SystemMidiService() {
    // A warm-up that never began is not begun now.
    if (d_->warmUp.joinable()) d_->warmUp.join();
    d_->relay->setChangeHandler({});
    d_->relay->setInputHandler({});
    // ZELK's own connections go first, once what was sent has arrived; then the client with its ports.
    d_->removeOwnConnection();
    d_->removeOwnInputConnection();
    if (d_->client && !d_->client->alive()) (void)d_->client.release();  // see pickSystem
    d_->client.reset();
}

void SystemMidiService::prepare() {
    if (d_->warmUpBegun) return;
    d_->warmUpBegun = true;
    // Opening a JACK client takes tens of milliseconds of waiting for the server; on a thread
    // of its own it overlaps the program's other start-up work.
    prepareLater();
    d_->warmUp = std::thread([d = d_.get()] {
        d->pickSystem();
        d->endWarmUp();
    });
}

void SystemMidiService::prepareLater() {
    const std::lock_guard<std::mutex> lock(d_->readyMutex);
    d_->warming = true;
}

bool SystemMidiService::ready() const { return d_->ready(); }

void SystemMidiService::whenReady(std::function<void()> done) {
    const std::lock_guard<std::mutex> lock(d_->readyMutex);
    if (d_->warming) {
        d_->onReady = std::move(done);
        return;
    }
    d_->onReady = {};
    if (done) done();
}

MidiSystem SystemMidiService::systemFromEnvironment(std::string* value) {
    const char* env = std::getenv("ZELK_MIDI_API");
    std::string v = env ? trimmed(env) : std::string();
    if (value) *value = v;
    std::transform(v.begin(), v.end(), v.begin(), [](unsigned char c) { return std::tolower(c); });
    if (v.empty()) return MidiSystem::Auto;
    if (v == "alsa") return MidiSystem::Alsa;
    if (v == "jack") return MidiSystem::Jack;
    return MidiSystem::Invalid;
}

int SystemMidiService::outCount() {
    Impl& d = *d_;
    d.ensureSystem();
    d.outListed = true;
    d.outListGeneration = d.generation;
    if (d.running == RunningSystem::None) {
        d.outPorts.clear();
        return 0;
    }
    d.outPorts = d.client->destinations();
    return 1 + static_cast<int>(d.outPorts.size());
}

std::string SystemMidiService::outName(int id) {
    Impl& d = *d_;
    d.joinWarmUp();
    if (!d.outListed || d.running == RunningSystem::None) return {};
    if (id == 0) return kPortName;
    if (id < 1 || id > static_cast<int>(d.outPorts.size())) return {};
    return d.outPorts[static_cast<std::size_t>(id - 1)];
}

int SystemMidiService::inCount() {
    Impl& d = *d_;
    d.ensureSystem();
    d.inListed = true;
    d.inListGeneration = d.generation;
    if (d.running == RunningSystem::None) {
        d.inPorts.clear();
        return 0;
    }
    d.inPorts = d.client->sources();
    return 1 + static_cast<int>(d.inPorts.size());
}

std::string SystemMidiService::inName(int id) {
    Impl& d = *d_;
    d.joinWarmUp();
    if (!d.inListed || d.running == RunningSystem::None) return {};
    if (id == 0) return kInputPortName;
    if (id < 1 || id > static_cast<int>(d.inPorts.size())) return {};
    return d.inPorts[static_cast<std::size_t>(id - 1)];
}

int SystemMidiService::openInput(int id) {
    Impl& d = *d_;
    d.ensureSystem();
    if (d.inputRoute.open && !d.inputIsCurrent()) d.inputRoute = {};
    if (d.running == RunningSystem::None) return d.fail(kMidiNoSystem);
    if (!d.inListed) inCount();
    std::string source;
    if (id != 0 && id != -1) {
        if (id < 1 || id > static_cast<int>(d.inPorts.size())) return d.fail(kMidiBadInputId, std::to_string(id));
        source = d.inPorts[static_cast<std::size_t>(id - 1)];
        if (d.inListGeneration != d.generation) return d.fail(kMidiInputGone, source);
    }
    const bool wasOwnHere = d.inputIsCurrent() && d.inputRoute.own && d.inputRoute.source == source;
    if (!wasOwnHere) d.removeOwnInputConnection();
    d.inputRoute = {};
    bool own = false;
    if (!source.empty()) {
        if (!contains(d.client->sources(), source)) return d.fail(kMidiInputGone, source);
        std::string why;
        const MidiClient::Link link = d.client->connectInput(source, why);
        if (link == MidiClient::Link::Failed) {
            if (!d.client->alive()) return d.fail(kMidiNoSystem);
            return d.fail(kMidiDriverError, why);
        }
        own = link == MidiClient::Link::Made || wasOwnHere;
    }
    d.inputRoute = {d.generation, true, source, own};
    return 0;
}

int SystemMidiService::closeInput() {
    Impl& d = *d_;
    d.joinWarmUp();
    if (!d.inputRoute.open) return 0;
    d.removeOwnInputConnection();
    d.inputRoute = {};
    return 0;
}

int SystemMidiService::inputStatus() {
    Impl& d = *d_;
    d.joinWarmUp();
    if (!d.inputRoute.open) return 0;
    if (!d.inputIsCurrent() || !d.client->alive()) return kMidiSystemStopped;
    if (!d.inputRoute.source.empty() && !contains(d.client->sources(), d.inputRoute.source))
        return d.fail(kMidiInputGone, d.inputRoute.source);
    return 0;
}

void SystemMidiService::setInputHandler(InputHandler handler) { d_->relay->setInputHandler(std::move(handler)); }

int SystemMidiService::open(Handle& handle, int id) {
    Impl& d = *d_;
    d.ensureSystem();
    if (d.routeIsStale()) d.route = {};
    if (d.running == RunningSystem::None) return d.fail(kMidiNoSystem);
    // An open without any enumeration before it goes by a fresh one.
    if (!d.outListed) outCount();
    const bool portAlone = id == 0 || id == -1;
    std::string target;
    if (!portAlone) {
        if (id < 1 || id > static_cast<int>(d.outPorts.size())) return d.fail(kMidiBadDeviceId, std::to_string(id));
        target = d.outPorts[static_cast<std::size_t>(id - 1)];
        if (d.outListGeneration != d.generation) return d.fail(kMidiDeviceGone, target);
    }

    // The same destination keeps its connection; any other change removes ZELK's own first.
    const bool wasOwnHere = d.routeIsCurrent() && d.route.own && d.route.target == target;
    if (!wasOwnHere) d.removeOwnConnection();
    d.route = {};
    bool own = false;
    if (!target.empty()) {
        if (!contains(d.client->destinations(), target)) return d.fail(kMidiDeviceGone, target);
        std::string why;
        const MidiClient::Link link = d.client->connectOutput(target, why);
        if (link == MidiClient::Link::Failed) {
            if (!d.client->alive()) return d.fail(kMidiNoSystem);
            return d.fail(kMidiDriverError, why);
        }
        own = link == MidiClient::Link::Made || wasOwnHere;
    }
    handle = d.nextHandle++;
    d.route = {handle, d.generation, true, target, own};
    return 0;
}

int SystemMidiService::sendShortMessage(Handle handle, std::uint32_t msg) {
    // No wait for the warm-up: a handle exists only after an open, which waited.
    Impl& d = *d_;
    if (!d.route.open || d.route.handle != handle) return kMidiNotOpen;
    if (!d.routeIsCurrent()) return kMidiSystemStopped;
    const unsigned char bytes[3] = {static_cast<unsigned char>(msg & 0xFF),
                                    static_cast<unsigned char>((msg >> 8) & 0x7F),
                                    static_cast<unsigned char>((msg >> 16) & 0x7F)};
    const int size = shortMsgLength(bytes[0]);
    if (size == 0) return kMidiBadMessage;
    return d.send(bytes, static_cast<std::size_t>(size));
}

int SystemMidiService::reset(Handle handle) {
    Impl& d = *d_;
    d.joinWarmUp();
    if (!d.route.open || d.route.handle != handle) return kMidiNotOpen;
    if (!d.routeIsCurrent()) return kMidiSystemStopped;
    // Sustain off before all notes off: a held pedal would keep the released notes sounding.
    int result = 0;
    for (int ch = 0; ch < 16; ++ch) {
        const unsigned char status = static_cast<unsigned char>(kControlChange + ch);
        const unsigned char sustainOff[3] = {status, kSustainPedal, 0};
        const unsigned char allNotesOff[3] = {status, kAllNotesOff, 0};
        for (const unsigned char* m : {sustainOff, allNotesOff}) {
            const int rc = d.send(m, 3);
            if (rc != 0 && result == 0) result = rc;
        }
    }
    return result;
}

int SystemMidiService::close(Handle handle) {
    Impl& d = *d_;
    d.joinWarmUp();
    if (!d.route.open || d.route.handle != handle) return kMidiNotOpen;
    // A route of a stopped JACK server is let go: there is nothing left to remove.
    d.removeOwnConnection();
    d.route = {};
    return 0;
}

int SystemMidiService::outputStatus(Handle handle) {
    Impl& d = *d_;
    d.joinWarmUp();
    if (!d.route.open || d.route.handle != handle) return 0;
    if (!d.routeIsCurrent() || !d.client->alive()) return kMidiSystemStopped;
    if (!d.route.target.empty() && !contains(d.client->destinations(), d.route.target))
        return d.fail(kMidiDeviceGone, d.route.target);
    return 0;
}

void SystemMidiService::setChangeHandler(std::function<void()> handler) {
    d_->relay->setChangeHandler(std::move(handler));
}

std::string SystemMidiService::errorText(int code) {
    d_->joinWarmUp();
    const std::string& what = d_->errorDetail[code];
    switch (code) {
        case 0:
            return "The MIDI operation succeeded.";
        case kMidiNoSystem:
            return d_->noSystemText();
        case kMidiBadDeviceId:
            return "There is no MIDI output device number " + what + ". Open MIDI Setup and choose an output device.";
        case kMidiDeviceGone:
            return "The MIDI output device \"" + what.substr(0, 80) +
                   "\" is no longer there. Open MIDI Setup and choose an output device.";
        case kMidiSystemStopped:
            return "The JACK server has stopped. Start it again, then choose the device again in MIDI Setup.";
        case kMidiNotOpen:
            return "The MIDI output device is not open. Open MIDI Setup and choose an output device.";
        case kMidiDriverError:
            return "The MIDI system refused the operation: " +
                   (what.empty() ? std::string("no reason given") : what.substr(0, 120)) +
                   ". Open MIDI Setup and choose the device again.";
        case kMidiBadMessage:
            return "The message is not a MIDI short message and was not sent.";
        case kMidiInputGone:
            return "The MIDI input device \"" + what.substr(0, 80) +
                   "\" is no longer there. Open MIDI Setup and choose an input device.";
        case kMidiBadInputId:
            return "There is no MIDI input device number " + what + ". Open MIDI Setup and choose an input device.";
        default:
            return "Unknown MIDI error " + std::to_string(code) + ".";
    }
}

std::string SystemMidiService::systemName() const {
    d_->joinWarmUp();
    switch (d_->running) {
        case RunningSystem::Alsa:
            return "ALSA";
        case RunningSystem::Jack:
            return "JACK";
        case RunningSystem::None:
            break;
    }
    return {};
}

std::unique_ptr<SystemMidiService> makeSystemMidiService(ClientStart start) {
    std::string value;
    const MidiSystem choice = SystemMidiService::systemFromEnvironment(&value);
    auto service = std::make_unique<SystemMidiService>(choice, value);
    if (start == ClientStart::Now)
        service->prepare();
    else
        service->prepareLater();
    return service;
}

}  // namespace zelk
