#include "artnet/engine/art_net_udp_service.h"

#include "artnet/wire/parse_packet.h"
#include "port_sharing.h"

#include <boost/asio/buffer.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/post.hpp>
#include <boost/system/system_error.hpp>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#if defined(_WIN32)
#include <mswsock.h>
#include <winsock2.h>
#ifndef SIO_UDP_CONNRESET
#define SIO_UDP_CONNRESET _WSAIOW(IOC_VENDOR, 12)
#endif
#elif defined(__linux__)
#include "datagram_batch.h"
#endif

namespace zelartnet {

namespace asio = boost::asio;
using boost::asio::ip::udp;

namespace {

// How many datagrams one run of the drain handler puts on the wire before it
// lets pending receive completions run; keeps a large output from starving the
// receive side without costing measurable throughput.
constexpr std::size_t drainSlice = 512;

// How many datagrams one receive completion takes from the socket at most before
// it re-arms and lets sends run. As many as one send slice puts out, so that an
// output looped back to this socket cannot pile up in the kernel's queue.
constexpr std::size_t receiveBurst = drainSlice;

// Room in the kernel for datagrams that arrive while the thread sends; the
// operating system may grant less, which only means more of them get dropped.
constexpr int socketReceiveBuffer = 4 * 1024 * 1024;

// A packet handler for an owner that does not ask who sent the packet. A named
// type, not a lambda: the Clang of the macOS builds names a capturing lambda's
// destructor in the debug information after the full path of its source file,
// which no prefix map rewrites, and a release holds no path of the machine
// that built it.
struct WithoutSender {
    ArtNetUdpService::PacketHandler handler;
    void operator()(Packet& packet, const udp::endpoint&) const { handler(packet); }
};

}  // namespace

ArtNetUdpService::ArtNetUdpService(PacketHandler handler)
    : ArtNetUdpService(SourcedPacketHandler(WithoutSender{std::move(handler)})) {}

ArtNetUdpService::ArtNetUdpService(SourcedPacketHandler handler)
    : broadcastEndpoint_(asio::ip::make_address("2.255.255.255"), artNetPort),
      altBroadcastEndpoint_(asio::ip::make_address("10.255.255.255"), artNetPort),
      ioService_(),
      work_(asio::make_work_guard(ioService_)),
      socket_(ioService_),
      packetHandler_(std::move(handler)) {
    // The throwing forms name their step ("open", "set_option", "bind") in the
    // exception; an exception here destroys what was built, closing the socket.
    socket_.open(udp::v4());
    socket_.set_option(asio::socket_base::reuse_address(true));
    socket_.set_option(asio::socket_base::broadcast(true));
#if defined(__APPLE__)
    // On macOS, as on the other BSDs, SO_REUSEADDR lets a second socket take
    // 6454 only on a different local address; other Art-Net programs bound to
    // the same wildcard address share the port only when every socket also
    // sets SO_REUSEPORT. Each then gets its own copy of broadcast datagrams.
    socket_.set_option(asio::detail::socket_option::boolean<SOL_SOCKET, SO_REUSEPORT>(true));
#endif
#if defined(_WIN32)
    // Windows reports an ICMP port-unreachable for any earlier datagram of ours
    // as a connection reset on the next receive of this unconnected socket. Turn
    // that reporting off; an older stack that refuses the request is still
    // covered by handleReceive, which keeps receiving on such errors.
    {
        BOOL reportReset = FALSE;
        DWORD returned = 0;
        ::WSAIoctl(socket_.native_handle(), SIO_UDP_CONNRESET, &reportReset, sizeof(reportReset), nullptr, 0,
                   &returned, nullptr, nullptr);
    }
#endif
    // Sends run on the I/O thread and must never block it: a full send buffer
    // makes it wait for writability asynchronously instead.
    {
        boost::system::error_code ec;
        socket_.non_blocking(true, ec);
        if (ec) throw boost::system::system_error(ec, "set_option");
    }
    {
        boost::system::error_code ignored;
        socket_.set_option(asio::socket_base::receive_buffer_size(socketReceiveBuffer), ignored);
    }
    socket_.bind(udp::endpoint(asio::ip::address_v4::any(), artNetPort));
#if defined(__linux__)
    segmenting_ = batch::segmentationSupported(socket_.native_handle());
#endif

    // Armed before the thread starts, so the socket is never touched by two
    // threads at once; nothing completes until the I/O thread runs.
    startReceive();
    // After the receive is armed: Wine names a socket's owner only once the
    // program has used it (port_sharing.cpp).
    portShared_ = detail::otherProgramHoldsPort(artNetPort);
    thread_ = std::thread([this] { run(); });
}

ArtNetUdpService::~ArtNetUdpService() {
    queue_.waitUntilIdle(shutdownFlushLimit);
    ioService_.stop();
    if (thread_.joinable()) thread_.join();
    // From here on this thread owns everything the I/O thread did.
    flushOnShutdown();
    packetHandler_ = nullptr;
    boost::system::error_code ignored;
    socket_.close(ignored);
    // The socket, the work guard and the I/O service are destroyed in that
    // order by the members' destructors; the abandoned completions never run.
}

void ArtNetUdpService::run() {
    // Running only ends through stop(). A handler that throws (a listener, say)
    // loses its own work but must not end the thread or the process.
    for (;;) {
        try {
            ioService_.run();
            return;
        } catch (...) {
            if (ioService_.stopped()) return;
        }
    }
}

void ArtNetUdpService::startReceive() {
    socket_.async_receive_from(asio::buffer(receiveBuffer_), senderEndpoint_,
                               [this](const boost::system::error_code& error, std::size_t bytesReceived) {
                                   handleReceive(error, bytesReceived);
                               });
}

void ArtNetUdpService::handleReceive(const boost::system::error_code& error, std::size_t bytesReceived) {
    if (!takeDatagram(error, bytesReceived)) return;
    // Whatever else is already waiting is taken right here, without a round
    // through the reactor per datagram: while the thread is busy sending a large
    // output, datagrams arrive as fast as it sends (an output to 127.0.0.1 comes
    // back to this very socket) and would overflow the socket's queue otherwise.
    for (std::size_t i = 1; i < receiveBurst; ++i) {
        boost::system::error_code ec;
        const std::size_t n = socket_.receive_from(asio::buffer(receiveBuffer_), senderEndpoint_, 0, ec);
        if (ec == asio::error::would_block || ec == asio::error::try_again) break;
        if (!takeDatagram(ec, n)) return;
    }
    startReceive();
}

bool ArtNetUdpService::takeDatagram(const boost::system::error_code& error, std::size_t bytesReceived) {
    // Only an abandoned operation or a closed socket ends the loop. Everything
    // else — a connection reset or refusal left by an ICMP error for one of our
    // own datagrams, a transient shortage — concerns one datagram at most, and
    // giving up would leave the engine deaf until the host restarts.
    if (error == asio::error::operation_aborted || error == asio::error::bad_descriptor ||
        !socket_.is_open()) {
        return false;
    }
    // A datagram longer than the buffer arrives cut to its first bytes (reported
    // as message_size on some platforms, silently elsewhere) and is still parsed.
    if (!error || error == asio::error::message_size) {
        received_.fetch_add(1, std::memory_order_relaxed);
        try {
            std::unique_ptr<Packet> packet;
            const std::size_t length = std::min(bytesReceived, receiveBufferSize);
            if (parsePacket(receiveBuffer_.data(), length, packet) == Ok) {
                delivered_.fetch_add(1, std::memory_order_relaxed);
                packetHandler_(*packet, senderEndpoint_);
            }
        } catch (...) {
            // Dropped like any datagram that cannot be handled.
        }
    } else {
        receiveErrors_.fetch_add(1, std::memory_order_relaxed);
    }
    return true;
}

ArtNetUdpService::SendOutcome ArtNetUdpService::send(const Packet& packet, const udp::endpoint& target) {
    const SendQueue::Pushed pushed = queue_.push(packet, target);
    if (pushed.wakeTaker) asio::post(ioService_, [this] { drain(); });
    return pushed.outcome;
}

void ArtNetUdpService::drain() {
    std::size_t budget = drainSlice;
    for (;;) {
        if (inFlight_.pending() == 0 && !queue_.take(inFlight_)) return;
        const std::size_t before = inFlight_.pending();
        const bool blocked = sendInFlight();
        budget -= std::min(budget, before - inFlight_.pending());
        if (blocked) {
            queue_.markBehind();
            socket_.async_wait(udp::socket::wait_write,
                               [this](const boost::system::error_code&) { drain(); });
            return;
        }
        if (budget == 0) {
            asio::post(ioService_, [this] { drain(); });
            return;
        }
    }
}

bool ArtNetUdpService::sendInFlight() {
    SendQueue::Burst& f = inFlight_;
    bool changed = false;
#if defined(__linux__)
    static_assert(SendQueue::burstSize <= batch::maxDatagrams, "a burst goes to the kernel in one call");
    batch::Datagram datagrams[SendQueue::burstSize];
    const std::size_t count = f.pending();
    for (std::size_t i = 0; i < count; ++i) {
        const SendQueue::Datagram d = f[i];
        datagrams[i] = batch::Datagram{d.bytes, d.length, d.target};
    }
    const batch::Progress progress = batch::send(socket_.native_handle(), datagrams, count, segmenting_);
    sent_.fetch_add(progress.sent, std::memory_order_relaxed);
    failed_.fetch_add(progress.failed, std::memory_order_relaxed);
    segmented_.fetch_add(progress.segmented, std::memory_order_relaxed);
    f.settle(progress.sent + progress.failed);
    // While every destination is well, a burst costs nothing more here.
    if (progress.failed > 0 || anyHealthEntry_.load(std::memory_order_relaxed)) {
        std::lock_guard<std::mutex> lock(healthMutex_);
        int lastError = 0;
        std::string text;
        for (std::size_t i = 0; i < progress.sent + progress.failed; ++i) {
            const int error = datagrams[i].error;
            if (error != 0 && error != lastError) {
                lastError = error;
                text = boost::system::error_code(error, boost::system::system_category()).message();
            }
            changed = noteOutcome(*datagrams[i].target, error, text) || changed;
        }
    }
    if (changed) healthChanged();
    if (progress.wouldBlock) return true;
#else
    while (f.pending() > 0) {
        const SendQueue::Datagram d = f[0];
        boost::system::error_code ec;
        socket_.send_to(asio::buffer(d.bytes, d.length), *d.target, 0, ec);
        if (ec == asio::error::would_block) {
            if (changed) healthChanged();
            return true;
        }
        if (ec) {
            failed_.fetch_add(1, std::memory_order_relaxed);
        } else {
            sent_.fetch_add(1, std::memory_order_relaxed);
        }
        if (ec || anyHealthEntry_.load(std::memory_order_relaxed)) {
            std::lock_guard<std::mutex> lock(healthMutex_);
            changed =
                noteOutcome(*d.target, ec ? ec.value() : 0, ec ? ec.message() : std::string()) || changed;
        }
        f.settle(1);
    }
    if (changed) healthChanged();
#endif
    return false;
}

bool ArtNetUdpService::noteOutcome(const udp::endpoint& target, int error, const std::string& text) {
    auto entry = std::find_if(healthEntries_.begin(), healthEntries_.end(),
                              [&](const HealthEntry& e) { return e.target == target; });
    if (error == 0) {
        if (entry == healthEntries_.end() || entry->health.recovered) return false;
        entry->health.recovered = true;
        return true;
    }
    if (entry == healthEntries_.end()) {
        // The destination refused longest ago makes room.
        if (healthEntries_.size() >= healthDestinations) healthEntries_.pop_back();
        healthEntries_.insert(healthEntries_.begin(), HealthEntry{target, DestinationHealth{}});
        entry = healthEntries_.begin();
        anyHealthEntry_.store(true, std::memory_order_relaxed);
    } else if (entry != healthEntries_.begin()) {
        std::rotate(healthEntries_.begin(), entry, entry + 1);
        entry = healthEntries_.begin();
    }
    ++entry->health.failures;
    entry->health.recovered = false;
    if (entry->health.error != text) entry->health.error = text;
    return true;
}

void ArtNetUdpService::healthChanged() {
    std::function<void()> handler;
    {
        std::lock_guard<std::mutex> lock(healthMutex_);
        handler = healthHandler_;
    }
    if (handler) handler();
}

ArtNetUdpService::DestinationHealth ArtNetUdpService::health(const udp::endpoint& target) const {
    std::lock_guard<std::mutex> lock(healthMutex_);
    for (const HealthEntry& e : healthEntries_) {
        if (e.target == target) return e.health;
    }
    return DestinationHealth{};
}

void ArtNetUdpService::setHealthHandler(std::function<void()> handler) {
    std::lock_guard<std::mutex> lock(healthMutex_);
    healthHandler_ = std::move(handler);
}

void ArtNetUdpService::flushOnShutdown() {
    // One more non-blocking attempt for what is still queued; whatever the kernel
    // will not take right now is dropped, since the destructor never waits.
    for (;;) {
        if (inFlight_.pending() == 0 && !queue_.take(inFlight_)) return;
        if (sendInFlight()) {
            queue_.dropBurst(inFlight_);
            return;
        }
    }
}

ArtNetUdpService::Statistics ArtNetUdpService::statistics() const {
    const SendQueue::Counters q = queue_.counters();
    Statistics s;
    s.queued = q.queued;
    s.sent = sent_.load(std::memory_order_relaxed);
    s.failed = failed_.load(std::memory_order_relaxed);
    s.dropped = q.dropped;
    s.superseded = q.superseded;
    s.segmented = segmented_.load(std::memory_order_relaxed);
    s.received = received_.load(std::memory_order_relaxed);
    s.delivered = delivered_.load(std::memory_order_relaxed);
    s.receiveErrors = receiveErrors_.load(std::memory_order_relaxed);
    return s;
}

}  // namespace zelartnet
