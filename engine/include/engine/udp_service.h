// One UDP endpoint of the process, for any protocol: a socket bound to one
// port on every local IPv4 interface, run by a dedicated I/O thread. A protocol
// gives the port, reads the datagrams and writes the packets; the service owns
// the socket, the thread, the queue and what the system said to the sends.
//
// Receiving: the I/O thread keeps one receive pending and hands every datagram's
// bytes to the owner's DatagramHandler.
//
// Sending: `send` may be called from any thread (the host's main and scheduler
// threads may call it at the same time). It only has the datagram written into
// the service's SendQueue (send_queue.h: newest frame wins per destination and
// stream once the network is behind) and, if the I/O thread was idle,
// wakes it; the I/O thread then takes the queue's head in bursts and puts them
// on the wire with non-blocking sends. So the caller pays about one copy per
// packet and never touches the socket, the socket is only ever used from the I/O
// thread, and a datagram's bytes stay in their slot until the kernel has taken
// them.
#pragma once

#include "engine/send_health.h"
#include "engine/send_queue.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/system/error_code.hpp>

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zelengine {

class UdpService {
public:
    // One received datagram (cut to receiveBufferSize), on the I/O thread; true
    // when the protocol took it (it decoded), which `delivered` counts. What it
    // throws is dropped with the datagram.
    using DatagramHandler = std::function<bool(const std::uint8_t* bytes, std::size_t length,
                                               const boost::asio::ip::udp::endpoint& sender)>;

    // Size of the receive buffer and the largest datagram the service sends.
    static constexpr std::size_t receiveBufferSize = 1024;
    // How many datagrams may wait before the queue counts as behind (send_queue.h).
    static constexpr std::size_t calmBacklog = SendQueue::calmBacklog;

    // Counters, for tests and benchmarks; read them from any thread.
    struct Statistics {
        std::uint64_t queued = 0;         // datagrams accepted by `send`
        std::uint64_t sent = 0;           // datagrams the kernel accepted
        std::uint64_t failed = 0;         // datagrams the kernel refused (dropped)
        std::uint64_t dropped = 0;        // datagrams refused for want of room, or
                                          // dropped on shut-down because they would block
        std::uint64_t superseded = 0;     // queued datagrams a newer one replaced before
                                          // they reached the kernel
        std::uint64_t segmented = 0;      // messages of several sent datagrams that the
                                          // kernel cut back into them (Linux)
        std::uint64_t received = 0;       // datagrams received (parsed or not)
        std::uint64_t delivered = 0;      // datagrams the handler took
        std::uint64_t receiveErrors = 0;  // receives that failed and were re-armed
    };

    // Opens the socket, sets address reuse and broadcast, binds 0.0.0.0:`port`,
    // starts the I/O thread with one receive pending. Throws
    // boost::system::system_error whose what() names "open", "set_option" or
    // "bind"; nothing of a failed construction remains.
    UdpService(unsigned short port, DatagramHandler handler);

    // First waits, at most shutdownFlushLimit, until the I/O thread has handed
    // every queued datagram to the kernel, so that an output made right before
    // the last box goes away reaches the wire even on a slow link. Then stops
    // the I/O service and joins the I/O thread: no packet is delivered after the
    // join. Datagrams still queued are offered once more to the kernel with
    // non-blocking sends and dropped if they would block. Must not run on the
    // I/O thread.
    ~UdpService();

    // How long the destructor waits for the queue to reach the kernel.
    static constexpr std::chrono::milliseconds shutdownFlushLimit{1000};

    UdpService(const UdpService&) = delete;
    UdpService& operator=(const UdpService&) = delete;

    // queued, replaced (a waiting datagram of an earlier output will not go
    // out) or dropped (no room for another slot).
    using SendOutcome = SendQueue::Outcome;

    // Has `write` put one datagram of `stream` for `target` into the queue
    // (SendQueue::push) and returns at once. Neither `queued` nor `replaced`
    // says that it reached the wire. Thread-safe.
    template <typename Write>
    SendOutcome send(const boost::asio::ip::udp::endpoint& target, SendQueue::StreamKey stream,
                     const Write& write) {
        const SendQueue::Pushed pushed = queue_.push(target, stream, write);
        if (pushed.wakeTaker) wakeTaker();
        return pushed.outcome;
    }

    // The port the socket is bound to.
    unsigned short port() const { return port_; }

    Statistics statistics() const;

    // Whether another program had the port bound as well when the socket was
    // bound (port_sharing.h): unicast to this computer then reaches only one
    // of the two.
    bool portShared() const { return portShared_; }

    // What the system said to the datagrams for one destination: refusals
    // (no route, a firewall, ...) are not retried, and the boxes report them.
    struct DestinationHealth {
        std::uint64_t failures = 0;  // datagrams the system refused
        std::string error;           // its words for the last refusal
        int errorCode = 0;           // its number for it
        bool recovered = false;      // a datagram went out after that refusal
    };
    // All zero for a destination that never had a refusal (or none among the
    // `healthDestinations` most recent ones to have one), unless followMove
    // watches it. Thread-safe.
    DestinationHealth health(const boost::asio::ip::udp::endpoint& target) const;
    // The same as a box reads it, with the destination's address as text.
    SendHealth sendHealth(const boost::asio::ip::udp::endpoint& target) const;
    static constexpr std::size_t healthDestinations = 64;

    // A sender whose datagrams go to `to` from now on, no longer to `from`.
    // While `from` refuses them, the first datagram that goes out to `to`
    // counts as a recovery there, though `to` never refused one, and runs the
    // health handler: so the sender's owner, who said that its sends were
    // refused, learns that they go out again; `to` is watched so until it
    // refuses itself. A `to` that refused has its own refusals and recoveries
    // to tell, and stays as it is. Costs nothing while no destination has
    // refused. Thread-safe; call it before sending to `to`.
    void followMove(const boost::asio::ip::udp::endpoint& from, const boost::asio::ip::udp::endpoint& to);

    // Called on the I/O thread after a burst in which a destination had a
    // refusal, or its first datagram out after one. Set it before sending.
    void setHealthHandler(std::function<void()> handler);

private:
    void run();
    void startReceive();
    void handleReceive(const boost::system::error_code& error, std::size_t bytesReceived);
    // Decodes and hands on one received datagram; false when the outcome ends
    // the receive loop (aborted operation, closed socket).
    bool takeDatagram(const boost::system::error_code& error, std::size_t bytesReceived);
    // Posts the drain to the I/O thread, which was idle.
    void wakeTaker();
    void drain();
    // Hands the pending datagrams of `inFlight_` to the kernel; true when the
    // socket would block.
    bool sendInFlight();
    void flushOnShutdown();
    // Takes the outcome of one datagram for `target` (`error` 0: it went out)
    // into the health table; true when the table changed in a way a box reports.
    // `healthMutex_` held.
    bool noteOutcome(const boost::asio::ip::udp::endpoint& target, int error, const std::string& text);
    void healthChanged();

    const unsigned short port_;
    boost::asio::ip::udp::endpoint senderEndpoint_;
    boost::asio::io_context ioService_;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_;
    boost::asio::ip::udp::socket socket_;
    std::thread thread_;
    std::array<std::uint8_t, receiveBufferSize> receiveBuffer_{};
    DatagramHandler datagramHandler_;

    SendQueue queue_;
    // Owned by the I/O thread (and by the destructor once it has joined it), on
    // cache lines of its own: the callers write the queue for every datagram.
    alignas(64) SendQueue::Burst inFlight_;
#if defined(__linux__)
    // Runs of datagrams may go to the kernel as segmented messages; only
    // Linux has them.
    bool segmenting_ = false;
#endif
    bool portShared_ = false;
    std::atomic<std::uint64_t> sent_{0};
    std::atomic<std::uint64_t> segmented_{0};
    std::atomic<std::uint64_t> failed_{0};
    std::atomic<std::uint64_t> received_{0};
    std::atomic<std::uint64_t> delivered_{0};
    std::atomic<std::uint64_t> receiveErrors_{0};

    // Destinations that had a refusal, most recent first; written by the I/O
    // thread, read by the boxes' threads.
    struct HealthEntry {
        boost::asio::ip::udp::endpoint target;
        DestinationHealth health;
    };
    mutable std::mutex healthMutex_;
    std::vector<HealthEntry> healthEntries_;
    std::atomic<bool> anyHealthEntry_{false};  // read without the lock for every burst
    std::function<void()> healthHandler_;
};

}  // namespace zelengine
