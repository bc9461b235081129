// SPDX-License-Identifier: GPL-3.0-or-later
// ZELK's JACK client: "ZELK" with the MIDI ports "ZELK Out" and "ZELK In". What the program
// sends goes into a ring buffer, which the process callback empties into the output port's
// buffer every cycle; what arrives at the input port goes the other way, into a ring buffer that
// a thread of the client's own hands on, so that nothing slow runs in JACK's process thread.
#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>
#include <semaphore.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "midi/MidiClient.h"

namespace zelk {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr const char* kClientName = "ZELK";
constexpr const char* kOutputPortName = "ZELK Out";
constexpr const char* kInputPortName = "ZELK In";
// Room for about 16000 messages (a length byte and up to three bytes each).
constexpr std::size_t kQueueBytes = 1 << 16;
// How long a send waits for room while the server is slow, and a flush for the server's cycles.
constexpr auto kSendPatience = 200ms;
constexpr auto kFlushPatience = 1s;

class JackMidiClient final : public MidiClient {
public:
    explicit JackMidiClient(std::shared_ptr<MidiRelay> relay) : relay_(std::move(relay)) { sem_init(&arrived_, 0, 0); }

    ~JackMidiClient() override {
        // The service lets go of a client of a server that has gone without destroying it: closing
        // it would touch the memory of a new server under the same name, and can crash.
        if (client_ && !alive()) return;
        if (client_) {
            flush();
            jack_client_close(client_);
        }
        if (dispatcher_.joinable()) {
            ending_.store(true);
            sem_post(&arrived_);
            dispatcher_.join();
        }
        sem_destroy(&arrived_);
        if (queue_) jack_ringbuffer_free(queue_);
        if (incoming_) jack_ringbuffer_free(incoming_);
    }

    bool start(std::string& failure) {
        jack_status_t status{};
        client_ = jack_client_open(kClientName, JackNoStartServer, &status);
        if (!client_) {
            failure = "no JACK server is running";
            return false;
        }
        queue_ = jack_ringbuffer_create(kQueueBytes);
        incoming_ = jack_ringbuffer_create(kQueueBytes);
        output_ = jack_port_register(client_, kOutputPortName, JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        input_ = jack_port_register(client_, kInputPortName, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        if (!queue_ || !incoming_ || !output_ || !input_) {
            failure = "the JACK server refused the ports \"" + std::string(kOutputPortName) + "\" and \"" +
                      kInputPortName + "\"";
            return false;
        }
        dispatcher_ = std::thread([this] { dispatch(); });
        jack_set_process_callback(client_, &JackMidiClient::process, this);
        jack_on_info_shutdown(client_, &JackMidiClient::onShutdown, this);
        jack_set_port_registration_callback(client_, &JackMidiClient::onPortRegistration, this);
        jack_set_client_registration_callback(client_, &JackMidiClient::onClientRegistration, this);
        if (jack_activate(client_) != 0) {
            failure = "the JACK server did not take the client \"" + std::string(kClientName) + "\"";
            return false;
        }
        active_ = true;
        return true;
    }

    bool alive() const override { return !stopped_.load(std::memory_order_acquire); }

    std::vector<std::string> destinations() override { return ports(JackPortIsInput); }
    std::vector<std::string> sources() override { return ports(JackPortIsOutput); }

    Link connectOutput(const std::string& destination, std::string& why) override {
        if (!alive()) {
            why = "the JACK server stopped";
            return Link::Failed;
        }
        const int rc = jack_connect(client_, jack_port_name(output_), destination.c_str());
        if (rc == 0) return Link::Made;
        if (rc == EEXIST) return Link::AlreadyThere;
        why = "JACK could not connect \"" + std::string(jack_port_name(output_)) + "\" to \"" + destination + "\"";
        return Link::Failed;
    }

    void disconnectOutput(const std::string& destination) override {
        if (alive()) jack_disconnect(client_, jack_port_name(output_), destination.c_str());
    }

    bool outputConnectedTo(const std::string& destination) override {
        return alive() && jack_port_connected_to(output_, destination.c_str()) != 0;
    }

    Link connectInput(const std::string& source, std::string& why) override {
        if (!alive()) {
            why = "the JACK server stopped";
            return Link::Failed;
        }
        const int rc = jack_connect(client_, source.c_str(), jack_port_name(input_));
        if (rc == 0) return Link::Made;
        if (rc == EEXIST) return Link::AlreadyThere;
        why = "JACK could not connect \"" + source + "\" to \"" + std::string(jack_port_name(input_)) + "\"";
        return Link::Failed;
    }

    void disconnectInput(const std::string& source) override {
        if (alive()) jack_disconnect(client_, source.c_str(), jack_port_name(input_));
    }

    bool send(const unsigned char* bytes, std::size_t size) override {
        if (size == 0 || size > 3) return false;
        std::lock_guard<std::mutex> lock(sendMutex_);
        unsigned char record[4] = {static_cast<unsigned char>(size), 0, 0, 0};
        std::memcpy(record + 1, bytes, size);
        const std::size_t need = size + 1;
        if (jack_ringbuffer_write_space(queue_) < need) {
            // A full queue empties at the next cycle; a server that has stopped or hangs is not
            // waited for again until the queue has room once more.
            if (stalled_) return false;
            const auto deadline = Clock::now() + kSendPatience;
            while (jack_ringbuffer_write_space(queue_) < need) {
                if (!alive() || Clock::now() >= deadline) {
                    stalled_ = true;
                    return false;
                }
                std::this_thread::sleep_for(1ms);
            }
        }
        stalled_ = false;
        if (!alive()) return false;
        jack_ringbuffer_write(queue_, reinterpret_cast<const char*>(record), need);
        return true;
    }

    void flush() override {
        // Whatever the process callback took in cycle n has been read by the connected ports once
        // cycle n + 1 has begun, and the counter has passed it by two.
        if (!active_) return;
        auto deadline = Clock::now() + kFlushPatience;
        while (alive() && jack_ringbuffer_read_space(queue_) > 0 && Clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        const std::uint64_t seen = cycles_.load(std::memory_order_acquire);
        deadline = Clock::now() + kFlushPatience;
        while (alive() && cycles_.load(std::memory_order_acquire) < seen + 2 && Clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
    }

private:
    std::vector<std::string> ports(unsigned long flags) {
        std::vector<std::string> names;
        if (!alive()) return names;
        if (const char** list = jack_get_ports(client_, nullptr, JACK_DEFAULT_MIDI_TYPE, flags)) {
            for (const char** p = list; *p; ++p) {
                const jack_port_t* port = jack_port_by_name(client_, *p);
                if (port && jack_port_is_mine(client_, port)) continue;
                names.emplace_back(*p);
            }
            jack_free(list);
        }
        return names;
    }

    static int process(jack_nframes_t frames, void* arg) {
        auto* self = static_cast<JackMidiClient*>(arg);
        void* buffer = jack_port_get_buffer(self->output_, frames);
        jack_midi_clear_buffer(buffer);
        // Every message at the cycle's first frame, in the order sent; what does not fit waits
        // for the next cycle.
        unsigned char record[4];
        for (;;) {
            const std::size_t ready = jack_ringbuffer_read_space(self->queue_);
            if (ready == 0) break;
            jack_ringbuffer_peek(self->queue_, reinterpret_cast<char*>(record), 1);
            const std::size_t size = record[0];
            if (ready < size + 1) break;
            jack_ringbuffer_peek(self->queue_, reinterpret_cast<char*>(record), size + 1);
            if (jack_midi_event_write(buffer, 0, record + 1, size) != 0) break;
            jack_ringbuffer_read_advance(self->queue_, size + 1);
        }
        // Incoming channel messages (one to three bytes) go to the dispatching thread; longer
        // ones (system exclusive) and what does not fit are dropped.
        void* incoming = jack_port_get_buffer(self->input_, frames);
        const jack_nframes_t count = jack_midi_get_event_count(incoming);
        bool any = false;
        for (jack_nframes_t i = 0; i < count; ++i) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, incoming, i) != 0 || event.size == 0 || event.size > 3) continue;
            if (jack_ringbuffer_write_space(self->incoming_) < event.size + 1) break;
            record[0] = static_cast<unsigned char>(event.size);
            std::memcpy(record + 1, event.buffer, event.size);
            jack_ringbuffer_write(self->incoming_, reinterpret_cast<const char*>(record), event.size + 1);
            any = true;
        }
        if (any) sem_post(&self->arrived_);
        self->cycles_.fetch_add(1, std::memory_order_release);
        return 0;
    }

    // The dispatching thread: hands every incoming message to the relay.
    void dispatch() {
        unsigned char record[4];
        for (;;) {
            while (sem_wait(&arrived_) != 0 && errno == EINTR) {}
            if (ending_.load()) return;
            while (jack_ringbuffer_read_space(incoming_) > 0) {
                jack_ringbuffer_read(incoming_, reinterpret_cast<char*>(record), 1);
                const std::size_t size = record[0];
                jack_ringbuffer_read(incoming_, reinterpret_cast<char*>(record + 1), size);
                relay_->received(record + 1, size);
            }
        }
    }

    static void onShutdown(jack_status_t, const char*, void* arg) {
        auto* self = static_cast<JackMidiClient*>(arg);
        self->stopped_.store(true, std::memory_order_release);
        self->relay_->changed();
    }
    static void onPortRegistration(jack_port_id_t, int registered, void* arg) {
        if (!registered) static_cast<JackMidiClient*>(arg)->relay_->changed();
    }
    static void onClientRegistration(const char*, int registered, void* arg) {
        if (!registered) static_cast<JackMidiClient*>(arg)->relay_->changed();
    }

    std::shared_ptr<MidiRelay> relay_;
    jack_client_t* client_ = nullptr;
    jack_port_t* output_ = nullptr;
    jack_port_t* input_ = nullptr;
    jack_ringbuffer_t* queue_ = nullptr;
    jack_ringbuffer_t* incoming_ = nullptr;
    sem_t arrived_{};
    std::atomic<bool> ending_{false};
    std::thread dispatcher_;
    std::mutex sendMutex_;
    bool stalled_ = false;
    bool active_ = false;
    std::atomic<bool> stopped_{false};
    std::atomic<std::uint64_t> cycles_{0};
};

}  // namespace

std::unique_ptr<MidiClient> makeJackMidiClient(std::shared_ptr<MidiRelay> relay, std::string& failure) {
    auto client = std::make_unique<JackMidiClient>(std::move(relay));
    if (!client->start(failure)) return nullptr;
    return client;
}

}  // namespace zelk
