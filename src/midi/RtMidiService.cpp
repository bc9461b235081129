// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/RtMidiService.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>
#include <rtmidi/RtMidi.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdarg>
#include <cstdlib>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "midi/MidiPort.h"
#include "midi/SystemMidiService.h"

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

// RtMidi reports errors in its constructors on std::cerr, before an error callback can be
// set; they are captured here and turned into the service's texts.
class CerrCapture {
public:
    CerrCapture() : old_(std::cerr.rdbuf(buf_.rdbuf())) {}
    ~CerrCapture() { std::cerr.rdbuf(old_); }
    std::string text() const { return buf_.str(); }

private:
    std::ostringstream buf_;
    std::streambuf* old_;
};

std::string trimmed(std::string s) {
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
    s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
    return s;
}

bool allDigits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Our own port as a MIDI system names it: "ZELK:ZELK Out" on JACK (the client may carry a
// "-NN" suffix when the name was taken), "ZELK:ZELK Out 128:0" on ALSA.
bool isOwnPort(const std::string& name) {
    const std::string client = RtMidiService::kClientName;
    const std::string port = RtMidiService::kPortName;
    const auto colon = name.find(':');
    if (colon == std::string::npos) return false;
    const std::string c = name.substr(0, colon), p = name.substr(colon + 1);
    const bool ownClient = c == client || (c.rfind(client + "-", 0) == 0 && allDigits(c.substr(client.size() + 1)));
    if (!ownClient || p.rfind(port, 0) != 0) return false;
    const std::string rest = p.substr(port.size());
    if (rest.empty()) return true;
    const auto addrColon = rest.find(':');
    return rest[0] == ' ' && addrColon != std::string::npos && allDigits(rest.substr(1, addrColon - 1)) &&
           allDigits(rest.substr(addrColon + 1));
}

bool alsaSequencerOpens() {
    snd_seq_t* seq = nullptr;
    if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_DUPLEX, 0) < 0) return false;
    snd_seq_close(seq);
    return true;
}

// A JACK client of our own that learns when the server goes away. RtMidi keeps its clients
// to itself, and a send to a stopped server would wait forever once its buffer is full.
// A client whose server has gone is never closed: once a new server runs under the same
// name, closing it touches that server's memory and can crash. It is left as it is.
class JackWatch {
public:
    ~JackWatch() { stop(); }
    bool start() {
        stop();
        jack_status_t status{};
        client_ = jack_client_open("ZELK monitor", JackNoStartServer, &status);
        if (!client_) return false;
        stopped_.store(false);
        // Not activated: outside the process graph it has no cycle deadline to miss, so a
        // busy machine cannot get it thrown out; it still hears of the server's end.
        jack_on_info_shutdown(client_, &JackWatch::onShutdown, this);
        ++epoch_;
        return true;
    }
    bool alive() const { return client_ && !stopped_.load(std::memory_order_acquire); }
    jack_client_t* client() const { return client_; }
    // Counts the servers watched so far: a client made under another epoch is stale.
    unsigned epoch() const { return epoch_; }
    void stop() {
        if (alive()) jack_client_close(client_);
        client_ = nullptr;
    }

private:
    static void onShutdown(jack_status_t, const char*, void* self) {
        static_cast<JackWatch*>(self)->stopped_.store(true, std::memory_order_release);
    }
    jack_client_t* client_ = nullptr;
    std::atomic<bool> stopped_{false};
    unsigned epoch_ = 0;
};

// The MIDI system in use.
enum class RunningSystem { None, Alsa, Jack };

RtMidi::Api rtMidiApi(RunningSystem s) { return s == RunningSystem::Alsa ? RtMidi::LINUX_ALSA : RtMidi::UNIX_JACK; }

}  // namespace

struct RtMidiService::Impl {
    MidiSystem choice;
    std::string invalidValue;
    RunningSystem running = RunningSystem::None;
    JackWatch watch;

    // The port lists of the last enumerations, and the system they came from.
    std::vector<std::string> outPorts, inPorts;
    bool outListed = false;
    RunningSystem outListSystem = RunningSystem::None;

    struct OpenOutput {
        Handle handle;
        RunningSystem system;
        unsigned epoch;  // of the JACK server it was opened on
        std::unique_ptr<RtMidiOut> out;
    };
    std::vector<OpenOutput> openOutputs;
    Handle nextHandle = 1;

    // Start-up work done on a thread of its own while the windows are built (see prepare()):
    // the system picked and, on JACK, one RtMidi output client made for the first open.
    std::thread warmUp;
    std::unique_ptr<RtMidiOut> spare;
    unsigned spareEpoch = 0;

    void joinWarmUp() {
        if (warmUp.joinable()) warmUp.join();
    }

    // The last error RtMidi reported through its callback.
    bool rtMidiFailed = false;
    std::string rtMidiText;
    // Details for the texts of the last error of each code (a device name, RtMidi's reason).
    std::map<int, std::string> errorDetail;

    static void onRtError(RtMidiError::Type type, const std::string& text, void* self) {
        auto* d = static_cast<Impl*>(self);
        if (type == RtMidiError::WARNING || type == RtMidiError::DEBUG_WARNING) return;
        d->rtMidiFailed = true;
        d->rtMidiText = trimmed(text);
    }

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
        if (running == RunningSystem::Jack && !watch.alive()) {
            watch.stop();
            running = RunningSystem::None;
        }
        if (running != RunningSystem::None) return;
        silenceSystemLibraries();
        const bool tryAlsa = choice == MidiSystem::Auto || choice == MidiSystem::Alsa;
        const bool tryJack = choice == MidiSystem::Auto || choice == MidiSystem::Jack;
        if (tryAlsa && alsaSequencerOpens())
            running = RunningSystem::Alsa;
        else if (tryJack && watch.start())
            running = RunningSystem::Jack;
    }

    // Drops an RtMidi object that is not kept; see JackWatch for why a stale one is not closed.
    template <class T>
    void discard(std::unique_ptr<T>& p) {
        if (running == RunningSystem::Jack && !watch.alive())
            (void)p.release();
        else
            p.reset();
    }

    template <class T>
    std::unique_ptr<T> makeClient(std::string& failure) {
        CerrCapture capture;
        try {
            auto p = std::make_unique<T>(rtMidiApi(running), kClientName);
            p->setErrorCallback(&Impl::onRtError, this);
            // On JACK a client that could not connect is only a warning to RtMidi.
            if (running == RunningSystem::Jack && (!watch.alive() || !capture.text().empty())) {
                failure = watch.alive() ? trimmed(capture.text()) : "the JACK server stopped";
                discard(p);
            }
            return p;
        } catch (const RtMidiError& e) {
            failure = trimmed(e.getMessage());
        } catch (const std::exception& e) {
            failure = e.what();
        }
        if (failure.empty()) failure = trimmed(capture.text());
        return nullptr;
    }

    template <class T>
    std::vector<std::string> listPorts() {
        std::vector<std::string> names;
        ensureSystem();
        if (running == RunningSystem::None) return names;
        if (running == RunningSystem::Jack) {
            // The watch's client lists the ports as RtMidi would. A client of RtMidi's for a
            // listing costs a JACK client open, activation and close (tens of ms each), which
            // was most of the time to the first window.
            const unsigned long flags = std::is_same_v<T, RtMidiOut> ? JackPortIsInput : JackPortIsOutput;
            if (const char** ports = jack_get_ports(watch.client(), nullptr, JACK_DEFAULT_MIDI_TYPE, flags)) {
                for (const char** p = ports; *p; ++p)
                    if (!isOwnPort(*p)) names.emplace_back(*p);
                jack_free(ports);
            }
            return names;
        }
        std::string failure;
        auto api = makeClient<T>(failure);
        if (!api) return names;
        const unsigned n = api->getPortCount();
        for (unsigned i = 0; i < n; ++i) {
            std::string name = api->getPortName(i);
            if (!isOwnPort(name)) names.push_back(std::move(name));
        }
        discard(api);
        return names;
    }

    bool isStale(const OpenOutput& o) const {
        return o.system == RunningSystem::Jack && (o.epoch != watch.epoch() || !watch.alive());
    }

    // Closes a device; one of a JACK server that has gone is let go without a close (see JackWatch).
    void release(OpenOutput& o) {
        if (isStale(o))
            (void)o.out.release();
        else
            o.out.reset();
    }

    OpenOutput* findOutput(Handle h) {
        for (OpenOutput& o : openOutputs)
            if (o.handle == h) return &o;
        return nullptr;
    }

    int send(OpenOutput& o, const unsigned char* bytes, std::size_t size) {
        if (isStale(o)) return kMidiSystemStopped;
        rtMidiFailed = false;
        o.out->sendMessage(bytes, size);
        return rtMidiFailed ? fail(kMidiDriverError, rtMidiText) : 0;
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

RtMidiService::RtMidiService(MidiSystem choice, std::string invalidValue) : d_(std::make_unique<Impl>()) {
    d_->choice = choice;
    d_->invalidValue = std::move(invalidValue);
}

RtMidiService::~RtMidiService() {
    d_->joinWarmUp();
    // Devices still open are closed before the JACK watch goes.
    for (Impl::OpenOutput& o : d_->openOutputs) d_->release(o);
    if (d_->spare) {
        if (d_->spareEpoch == d_->watch.epoch())
            d_->discard(d_->spare);
        else
            (void)d_->spare.release();  // of a server that has gone: see JackWatch
    }
}

void RtMidiService::prepare() {
    if (d_->warmUp.joinable()) return;
    // Opening JACK clients takes tens of milliseconds of waiting for the server; done here, it
    // overlaps the building of the windows instead of delaying the first one.
    d_->warmUp = std::thread([d = d_.get()] {
        d->pickSystem();
        if (d->running != RunningSystem::Jack) return;
        std::string failure;
        d->spare = d->makeClient<RtMidiOut>(failure);
        d->spareEpoch = d->watch.epoch();
    });
}

MidiSystem RtMidiService::systemFromEnvironment(std::string* value) {
    const char* env = std::getenv("ZELK_MIDI_API");
    std::string v = env ? trimmed(env) : std::string();
    if (value) *value = v;
    std::transform(v.begin(), v.end(), v.begin(), [](unsigned char c) { return std::tolower(c); });
    if (v.empty()) return MidiSystem::Auto;
    if (v == "alsa") return MidiSystem::Alsa;
    if (v == "jack") return MidiSystem::Jack;
    return MidiSystem::Invalid;
}

int RtMidiService::outCount() {
    d_->outPorts = d_->listPorts<RtMidiOut>();
    d_->outListed = true;
    d_->outListSystem = d_->running;
    return d_->running == RunningSystem::None ? 0 : 1 + static_cast<int>(d_->outPorts.size());
}

std::string RtMidiService::outName(int id) {
    d_->joinWarmUp();
    if (!d_->outListed || d_->outListSystem == RunningSystem::None) return {};
    if (id == 0) return kPortName;
    if (id < 1 || id > static_cast<int>(d_->outPorts.size())) return {};
    return d_->outPorts[static_cast<std::size_t>(id - 1)];
}

int RtMidiService::inCount() {
    d_->inPorts = d_->listPorts<RtMidiIn>();
    return static_cast<int>(d_->inPorts.size());
}

std::string RtMidiService::inName(int id) {
    d_->joinWarmUp();
    if (id < 0 || id >= static_cast<int>(d_->inPorts.size())) return {};
    return d_->inPorts[static_cast<std::size_t>(id)];
}

int RtMidiService::open(Handle& handle, int id) {
    Impl& d = *d_;
    d.ensureSystem();
    if (d.running == RunningSystem::None) return d.fail(kMidiNoSystem);
    // An open without any enumeration before it goes by a fresh one.
    if (!d.outListed) outCount();
    const bool virtualPort = id == 0 || id == -1;
    std::string target;
    if (!virtualPort) {
        if (id < 1 || id > static_cast<int>(d.outPorts.size())) return d.fail(kMidiBadDeviceId, std::to_string(id));
        target = d.outPorts[static_cast<std::size_t>(id - 1)];
        if (d.outListSystem != d.running) return d.fail(kMidiDeviceGone, target);
    }

    std::string failure;
    std::unique_ptr<RtMidiOut> out;
    if (d.spare && d.running == RunningSystem::Jack && d.spareEpoch == d.watch.epoch() && d.watch.alive())
        out = std::move(d.spare);
    else
        out = d.makeClient<RtMidiOut>(failure);
    if (!out) {
        if (d.running == RunningSystem::Jack && !d.watch.alive()) return d.fail(kMidiNoSystem);
        return d.fail(kMidiDriverError, failure);
    }
    d.rtMidiFailed = false;
    if (virtualPort) {
        out->openVirtualPort(kPortName);
    } else {
        // By name, not by number: the system's numbering shifts when ports come and go.
        const unsigned n = out->getPortCount();
        unsigned index = n;
        for (unsigned i = 0; i < n && index == n; ++i)
            if (out->getPortName(i) == target) index = i;
        if (index == n) {
            d.discard(out);
            return d.fail(kMidiDeviceGone, target);
        }
        out->openPort(index, kPortName);
    }
    if (d.rtMidiFailed) {
        d.discard(out);
        return d.fail(kMidiDriverError, d.rtMidiText);
    }
    handle = d.nextHandle++;
    d.openOutputs.push_back({handle, d.running, d.watch.epoch(), std::move(out)});
    return 0;
}

int RtMidiService::sendShortMessage(Handle handle, std::uint32_t msg) {
    // No wait for the warm-up: a handle exists only after an open, which waited.
    Impl::OpenOutput* o = d_->findOutput(handle);
    if (!o) return kMidiNotOpen;
    const unsigned char bytes[3] = {static_cast<unsigned char>(msg & 0xFF),
                                    static_cast<unsigned char>((msg >> 8) & 0x7F),
                                    static_cast<unsigned char>((msg >> 16) & 0x7F)};
    const int size = shortMsgLength(bytes[0]);
    if (size == 0) return kMidiBadMessage;
    return d_->send(*o, bytes, static_cast<std::size_t>(size));
}

int RtMidiService::reset(Handle handle) {
    d_->joinWarmUp();
    Impl::OpenOutput* o = d_->findOutput(handle);
    if (!o) return kMidiNotOpen;
    // Sustain off before all notes off: a held pedal would keep the released notes sounding.
    int result = 0;
    for (int ch = 0; ch < 16; ++ch) {
        const unsigned char status = static_cast<unsigned char>(kControlChange + ch);
        const unsigned char sustainOff[3] = {status, kSustainPedal, 0};
        const unsigned char allNotesOff[3] = {status, kAllNotesOff, 0};
        for (const unsigned char* m : {sustainOff, allNotesOff}) {
            const int rc = d_->send(*o, m, 3);
            if (rc != 0 && result == 0) result = rc;
        }
    }
    return result;
}

int RtMidiService::close(Handle handle) {
    d_->joinWarmUp();
    auto& openOutputs = d_->openOutputs;
    auto it = std::find_if(openOutputs.begin(), openOutputs.end(),
                           [&](const Impl::OpenOutput& o) { return o.handle == handle; });
    if (it == openOutputs.end()) return kMidiNotOpen;
    // A device of a stopped JACK server is let go: there is nothing left to close.
    d_->release(*it);
    openOutputs.erase(it);
    return 0;
}

std::string RtMidiService::errorText(int code) {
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
        default:
            return "Unknown MIDI error " + std::to_string(code) + ".";
    }
}

std::string RtMidiService::systemName() const {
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

std::unique_ptr<MidiService> makeSystemMidiService() {
    std::string value;
    const MidiSystem choice = RtMidiService::systemFromEnvironment(&value);
    auto service = std::make_unique<RtMidiService>(choice, value);
    service->prepare();
    return service;
}

}  // namespace zelk
