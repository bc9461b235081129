// SPDX-License-Identifier: GPL-3.0-or-later
// ZELK's ALSA sequencer client: "ZELK" with the ports "ZELK Out", sent through directly, and
// "ZELK In", and a hidden port that hears the sequencer's announcements of ports and clients
// that leave. A thread of the client's own reads what arrives at both.
#include <alsa/asoundlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <thread>
#include <utility>

#include "midi/MidiClient.h"

namespace zelk {

namespace {

constexpr const char* kClientName = "ZELK";
constexpr const char* kOutputPortName = "ZELK Out";
constexpr const char* kInputPortName = "ZELK In";
constexpr const char* kWatchPortName = "ZELK Watch";  // hidden: no one can connect to it

struct Address {
    int client = 0;
    int port = 0;
};

class AlsaMidiClient final : public MidiClient {
public:
    explicit AlsaMidiClient(std::shared_ptr<MidiRelay> relay) : relay_(std::move(relay)) {}

    // Writing to the eventfd ends the reading thread's poll so that join() returns. The thread is
    // joined before anything is freed or closed, because watch() uses seq_, decoder_ and wake_
    // until it returns.
    ~AlsaMidiClient() override {
        if (watcher_.joinable()) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const auto n = ::write(wake_, &one, sizeof one);
            watcher_.join();
        }
        if (wake_ >= 0) ::close(wake_);
        if (encoder_) snd_midi_event_free(encoder_);
        if (decoder_) snd_midi_event_free(decoder_);
        if (seq_) snd_seq_close(seq_);
    }

    // Steps run in order, and the first failure returns false with `failure` set. Whatever was
    // made before that is released by the destructor. A missing encoder fails the start, since
    // send() uses encoder_ unchecked. A missing decoder only stops input, since watch() checks
    // decoder_ first.
    bool start(std::string& failure) {
        if (snd_seq_open(&seq_, "default", SND_SEQ_OPEN_DUPLEX, 0) < 0) {
            seq_ = nullptr;
            failure = "the ALSA sequencer cannot be opened";
            return false;
        }
        snd_seq_set_client_name(seq_, kClientName);
        own_ = snd_seq_client_id(seq_);
        output_ = snd_seq_create_simple_port(seq_, kOutputPortName, SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                             SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        input_ = snd_seq_create_simple_port(seq_, kInputPortName, SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                            SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        // If snd_midi_event_new fails, encoder_ is set back to null so that the destructor never
        // frees a pointer that was not allocated.
        if (output_ < 0 || input_ < 0 || snd_midi_event_new(16, &encoder_) < 0) {
            encoder_ = nullptr;
            failure = "the ALSA sequencer refused the ports \"" + std::string(kOutputPortName) + "\" and \"" +
                      kInputPortName + "\"";
            return false;
        }
        if (snd_midi_event_new(16, &decoder_) < 0) decoder_ = nullptr;
        if (decoder_) snd_midi_event_no_status(decoder_, 1);  // every message with its status byte
        // Ports and clients that leave are announced on System:Announce.
        const int watchPort = snd_seq_create_simple_port(
            seq_, kWatchPortName, SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_NO_EXPORT, SND_SEQ_PORT_TYPE_APPLICATION);
        // The watch port is optional. If it cannot be made or connected, start still succeeds, but
        // departures never reach the relay.
        if (watchPort >= 0) snd_seq_connect_from(seq_, watchPort, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE);
        wake_ = ::eventfd(0, EFD_CLOEXEC);
        if (wake_ < 0) {
            failure = "no event descriptor for the ALSA sequencer's reading thread";
            return false;
        }
        // The thread starts last, once wake_ exists, because watch() polls wake_ from its first
        // call.
        watcher_ = std::thread([this] { watch(); });
        return true;
    }

    bool alive() const override { return true; }

    std::vector<std::string> destinations() override { return names(list(true)); }
    std::vector<std::string> sources() override { return names(list(false)); }

    // The destination is looked up by its listed name on every call, so a port that has left fails
    // with `why` set. An existing subscription gives AlreadyThere without a new connect. An EBUSY
    // from ALSA is read the same way.
    Link connectOutput(const std::string& destination, std::string& why) override {
        Address a;
        if (!find(destination, a)) {
            why = "\"" + destination + "\" is no longer there";
            return Link::Failed;
        }
        if (connected(a)) return Link::AlreadyThere;
        const int rc = snd_seq_connect_to(seq_, output_, a.client, a.port);
        if (rc == -EBUSY) return Link::AlreadyThere;
        if (rc < 0) {
            why = "ALSA could not connect \"" + std::string(kOutputPortName) + "\" to \"" + destination +
                  "\": " + snd_strerror(rc);
            return Link::Failed;
        }
        return Link::Made;
    }

    void disconnectOutput(const std::string& destination) override {
        Address a;
        if (find(destination, a)) snd_seq_disconnect_to(seq_, output_, a.client, a.port);
    }

    bool outputConnectedTo(const std::string& destination) override {
        Address a;
        return find(destination, a) && connected(a);
    }

    // There is no subscription check on this side, because connected() only looks at links from
    // "ZELK Out". A repeated connect is caught by ALSA's EBUSY instead.
    Link connectInput(const std::string& source, std::string& why) override {
        Address a;
        if (!find(source, a, false)) {
            why = "\"" + source + "\" is no longer there";
            return Link::Failed;
        }
        const int rc = snd_seq_connect_from(seq_, input_, a.client, a.port);
        if (rc == -EBUSY) return Link::AlreadyThere;
        if (rc < 0) {
            why = "ALSA could not connect \"" + source + "\" to \"" + std::string(kInputPortName) +
                  "\": " + snd_strerror(rc);
            return Link::Failed;
        }
        return Link::Made;
    }

    void disconnectInput(const std::string& source) override {
        Address a;
        if (find(source, a, false)) snd_seq_disconnect_from(seq_, input_, a.client, a.port);
    }

    // The encoder is reset on every call, so no partial message or running status from an earlier
    // send carries over. The send fails unless all `size` bytes are taken and they make a whole
    // event. Example: Note On 0x90 0x3C 0x40 takes 3 bytes and gives one event, which goes to
    // every subscriber of "ZELK Out" without a queue.
    bool send(const unsigned char* bytes, std::size_t size) override {
        snd_seq_event_t ev;
        snd_seq_ev_clear(&ev);
        snd_midi_event_reset_encode(encoder_);
        if (snd_midi_event_encode(encoder_, bytes, static_cast<long>(size), &ev) < static_cast<long>(size) ||
            ev.type == SND_SEQ_EVENT_NONE)
            return false;
        snd_seq_ev_set_source(&ev, output_);
        snd_seq_ev_set_subs(&ev);
        snd_seq_ev_set_direct(&ev);
        return snd_seq_event_output_direct(seq_, &ev) >= 0;
    }

    // Direct output is delivered by the time the call returns.
    void flush() override {}

private:
    using Listing = std::vector<std::pair<std::string, Address>>;

    // The sequencer's MIDI ports that take (destinations) or give (sources) events, named
    // "client:port"; a name taken twice gets " (2)", " (3)", ... in the order listed.
    Listing list(bool destinations) {
        // Names are numbered in the order the sequencer enumerates the ports. If an earlier port
        // of the same name leaves, "X:Y (2)" can come to mean a different port or vanish.
        Listing out;
        snd_seq_client_info_t* client;
        snd_seq_port_info_t* port;
        snd_seq_client_info_alloca(&client);
        snd_seq_port_info_alloca(&port);
        // A port is listed only if it has both the plain capability and the subscription
        // capability for the direction asked.
        const unsigned need = destinations ? SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE
                                           : SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
        const unsigned midi = SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_SYNTH | SND_SEQ_PORT_TYPE_APPLICATION;
        std::map<std::string, int> seen;
        // Setting the client to -1 makes query_next_client start at the first client. Setting the
        // port to -1 does the same for the ports of each client.
        snd_seq_client_info_set_client(client, -1);
        while (snd_seq_query_next_client(seq_, client) >= 0) {
            const int id = snd_seq_client_info_get_client(client);
            // Skipping the System client and ZELK's own client keeps "ZELK Out" from being offered
            // as its own destination.
            if (id == SND_SEQ_CLIENT_SYSTEM || id == own_) continue;
            snd_seq_port_info_set_client(port, id);
            snd_seq_port_info_set_port(port, -1);
            while (snd_seq_query_next_port(seq_, port) >= 0) {
                const unsigned caps = snd_seq_port_info_get_capability(port);
                // Ports marked NO_EXPORT are hidden from every listing.
                if ((caps & need) != need || (caps & SND_SEQ_PORT_CAP_NO_EXPORT)) continue;
                if ((snd_seq_port_info_get_type(port) & midi) == 0) continue;
                std::string name =
                    std::string(snd_seq_client_info_get_name(client)) + ":" + snd_seq_port_info_get_name(port);
                // The map counts each name as it comes: the first "A:B" gets n = 1 and keeps its
                // name, and the second gets n = 2 and becomes "A:B (2)".
                if (const int n = ++seen[name]; n > 1) name += " (" + std::to_string(n) + ")";
                out.push_back({name, {id, snd_seq_port_info_get_port(port)}});
            }
        }
        return out;
    }

    static std::vector<std::string> names(const Listing& listing) {
        std::vector<std::string> out;
        out.reserve(listing.size());
        for (const auto& entry : listing) out.push_back(entry.first);
        return out;
    }

    // Each call rebuilds the whole listing from the sequencer, so a name always resolves against
    // the ports present right now. The direction defaults to destinations; the input side passes
    // false.
    bool find(const std::string& port, Address& address, bool destination = true) {
        for (const auto& [name, a] : list(destination)) {
            if (name == port) {
                address = a;
                return true;
            }
        }
        return false;
    }

    // Asks the sequencer for the subscription from ZELK's own output port to `a`. A zero return
    // means the link exists.
    bool connected(const Address& a) {
        snd_seq_port_subscribe_t* sub;
        snd_seq_port_subscribe_alloca(&sub);
        const snd_seq_addr_t sender{static_cast<unsigned char>(own_), static_cast<unsigned char>(output_)};
        const snd_seq_addr_t dest{static_cast<unsigned char>(a.client), static_cast<unsigned char>(a.port)};
        snd_seq_port_subscribe_set_sender(sub, &sender);
        snd_seq_port_subscribe_set_dest(sub, &dest);
        return snd_seq_get_port_subscription(seq_, sub) == 0;
    }

    // The reading thread: hands on what arrives at "ZELK In" and tells the relay of every port
    // or client that leaves.
    void watch() {
        // The sequencer's descriptors come first and the eventfd is placed last, so the checks
        // below can tell the two apart.
        const int count = snd_seq_poll_descriptors_count(seq_, POLLIN);
        std::vector<pollfd> fds(static_cast<std::size_t>(count) + 1);
        snd_seq_poll_descriptors(seq_, fds.data(), static_cast<unsigned>(count), POLLIN);
        fds.back() = {wake_, POLLIN, 0};
        for (;;) {
            if (::poll(fds.data(), fds.size(), -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            // A wake-up on the eventfd ends the thread at once, even if events are still pending.
            if (fds.back().revents & POLLIN) return;
            bool readable = false;
            // Only the sequencer's descriptors are checked here; the condition i + 1 < size leaves
            // out the eventfd.
            for (std::size_t i = 0; i + 1 < fds.size(); ++i) readable = readable || (fds[i].revents & POLLIN);
            if (!readable) continue;
            bool changed = false;
            // Every event already waiting is read before the next poll. Departures are gathered
            // into one flag, so a client leaving with three ports sends several exit events but
            // produces a single changed() call.
            do {
                snd_seq_event_t* ev = nullptr;
                if (snd_seq_event_input(seq_, &ev) < 0 || !ev) break;
                if (ev->type == SND_SEQ_EVENT_PORT_EXIT || ev->type == SND_SEQ_EVENT_CLIENT_EXIT) {
                    changed = true;
                } else if (ev->dest.port == input_ && decoder_) {
                    unsigned char bytes[16];
                    snd_midi_event_reset_decode(decoder_);
                    // Only results of 1 to 3 bytes are handed on. Longer decodes and failed
                    // decodes are dropped.
                    const long size = snd_midi_event_decode(decoder_, bytes, sizeof bytes, ev);
                    if (size > 0 && size <= 3) relay_->received(bytes, static_cast<std::size_t>(size));
                }
            } while (snd_seq_event_input_pending(seq_, 0) > 0);
            if (changed) relay_->changed();
        }
    }

    std::shared_ptr<MidiRelay> relay_;
    snd_seq_t* seq_ = nullptr;
    snd_midi_event_t* encoder_ = nullptr;
    snd_midi_event_t* decoder_ = nullptr;
    // own_, output_ and input_ stay at -1 until start() sets them. connected() narrows own_ and
    // output_ to single bytes.
    int own_ = -1;
    int output_ = -1;
    int input_ = -1;
    int wake_ = -1;
    std::thread watcher_;
};

}  // namespace

// A client that fails to start is destroyed here, and its destructor releases what start() made.
// The caller gets either a started client or nullptr with `failure` set.
std::unique_ptr<MidiClient> makeAlsaMidiClient(std::shared_ptr<MidiRelay> relay, std::string& failure) {
    auto client = std::make_unique<AlsaMidiClient>(std::move(relay));
    if (!client->start(failure)) return nullptr;
    return client;
}

}  // namespace zelk
