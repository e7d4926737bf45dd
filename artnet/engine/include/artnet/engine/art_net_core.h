// The one Art-Net engine of the process, shared by every controller box.
//
// It owns the UDP transport, makes the Controllers and keeps weak registrations
// of them and of input listeners, and lives exactly as long as someone holds a
// shared handle to it: boxes and Controllers hold it, it holds them only weakly,
// so there is no ownership cycle. The last release tears down the socket and both
// threads before it returns; the next `instance()` builds a fresh engine.
#pragma once

#include "artnet/engine/art_net_udp_service.h"
#include "artnet/engine/poll_responder.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace zelartnet {

class Controller;
class InputListener;
class Packet;
struct DatagramSource;
struct NodeDescription;

class ArtNetCore : public std::enable_shared_from_this<ArtNetCore> {
public:
    // The live engine, or a new one when none is alive. Throws what the
    // transport's construction throws (boost::system::system_error naming
    // "open", "set_option" or "bind"); a failure leaves no engine behind and the
    // next call tries again. Called from one thread at a time (the host's main
    // thread); takes no lock.
    static std::shared_ptr<ArtNetCore> instance();

    // Use `instance()`; public only so that std::make_shared can reach it.
    ArtNetCore();
    ~ArtNetCore();

    ArtNetCore(const ArtNetCore&) = delete;
    ArtNetCore& operator=(const ArtNetCore&) = delete;

    // A new Controller holding this engine, registered weakly. Throws
    // std::bad_weak_ptr when the engine is not owned by a shared handle.
    std::shared_ptr<Controller> createController();

    // Drops registry entries whose Controller or listener no longer exists.
    void removeExpired();

    // Valid for the engine's whole life; its `send` may be called from any thread.
    ArtNetUdpService& udpService() { return *udpService_; }

    // The transport's PacketHandler, on the I/O thread: offers every received
    // ArtDmx to the listeners whose window contains its Port-Address, skipping
    // listeners that no longer exist, and every ArtPollReply, ArtTimeCode and
    // ArtSync to all listeners, each with the datagram's sender; an ArtPoll is
    // answered (see poll_responder.h). Everything else is dropped.
    void handlePacket(Packet& packet, const DatagramSource& source);

    // Registers a listener weakly; it is served on the I/O thread until it
    // expires. The receiving boxes (in, nodes, timecode) are its main users,
    // and the monitor tool; the controller box sends only and registers none.
    void addInputListener(std::weak_ptr<InputListener> listener);

    // Registers a wake weakly, for an owner that sends other than through a
    // Controller (a ListenerShare): it runs with the Controllers' wakes
    // whenever a destination's health changes, until it expires.
    void addHealthWake(std::weak_ptr<HealthWake> wake);

    // For tests of the boxes, which must survive an engine that throws: the
    // next `count` sends that boxes ask for (Controller::send and the sends of
    // ListenerShare) throw std::bad_alloc, as a full process would, before they
    // change anything. Only test programs call this; nothing a patch or the network
    // does arms it, and unarmed it costs one relaxed load per send.
    void failNextSends(std::uint32_t count) { failingSends_.store(count); }
    // Called first by those sends: throws while a failure is armed.
    void throwIfSendFails();

    // True for the first caller when another program shares the engine's UDP
    // port (ArtNetUdpService::portShared); false for every later one and for an
    // engine alone on its port. Thread-safe.
    bool takePortSharing() { return udpService_->portShared() && !portSharingTaken_.exchange(true); }

    // Registry sizes including expired entries (for tests of the purge).
    std::size_t controllerEntryCount();
    std::size_t inputListenerEntryCount();

    // Polls left unanswered because of the limits in poll_responder.h.
    std::uint64_t absorbedPollCount() const { return pollResponder_.absorbed(); }
    // Polls whose turn came: answered, or found to be our own (for tests).
    std::uint64_t settledPollCount() const { return settledPolls_.load(); }

private:
    void run();
    // Tells every Controller and health wake that a destination's health
    // changed (I/O thread).
    void sendHealthChanged();

    // Answering ArtPoll (art_net_core_poll.cpp).
    void pollArrived(const DatagramSource& source);
    void offerPollReply(const Packet& packet, const DatagramSource& source);
    // Hands a received ArtTimeCode to every listener.
    void offerTimecode(const Packet& packet, const DatagramSource& source);
    // Calls `offer` with every live listener, in the order they registered,
    // under the registry lock (I/O thread). Used where input_listener.h is
    // included.
    template <typename Offer>
    void offerToListeners(Offer offer) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const std::weak_ptr<InputListener>& entry : inputListeners_) {
            // A listener that went away must not silence the ones registered after it.
            if (const std::shared_ptr<InputListener> listener = entry.lock()) offer(*listener);
        }
    }
    void answerDuePolls(boost::asio::io_context& probes, PollResponder::Clock::time_point* next);
    void answerPoll(boost::asio::io_context& probes, const PollResponder::Poller& poller);
    NodeDescription describeNode(std::uint32_t address);

    std::mutex mutex_;
    std::vector<std::weak_ptr<Controller>> controllers_;
    std::vector<std::weak_ptr<InputListener>> inputListeners_;
    std::vector<std::weak_ptr<HealthWake>> healthWakes_;
    std::atomic<bool> stopRequested_{false};
    std::mutex stopMutex_;
    std::condition_variable stopSignal_;
    bool pollWake_ = false;  // guarded by stopMutex_
    PollResponder pollResponder_;
    std::minstd_rand pollDelays_;   // I/O thread only
    std::uint32_t replyCount_ = 0;  // core thread only
    std::atomic<std::uint64_t> settledPolls_{0};
    std::atomic<std::uint32_t> failingSends_{0};
    std::atomic<bool> portSharingTaken_{false};
    std::thread thread_;
    std::unique_ptr<ArtNetUdpService> udpService_;
};

}  // namespace zelartnet
