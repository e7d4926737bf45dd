// The process's one Art-Net network endpoint: a UDP socket bound to port 6454 on
// every local IPv4 interface, run by a dedicated I/O thread.
//
// Receiving: the I/O thread keeps one receive pending, decodes every datagram and
// hands each packet that parses to the owner's PacketHandler.
//
// Sending: `send` may be called from any thread (the host's main and scheduler
// threads may call it at the same time). It only serialises the packet into a queue owned by
// the service and, if the I/O thread was idle, wakes it; the I/O thread then puts
// the queued datagrams on the wire with non-blocking sends. So the caller pays
// about one copy per packet and never touches the socket, the socket is only ever
// used from the I/O thread, and every queued datagram's bytes live in the
// service's storage until they have been handed to the kernel. The queue's
// storage is kept between outputs, so steady-state sending allocates nothing per
// datagram (waking the idle I/O thread costs one small allocation per output).
#pragma once

#include "artnet/wire/packet.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/system/error_code.hpp>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zelartnet {

class ArtNetUdpService {
public:
    using PacketHandler = std::function<void(Packet&)>;
    // The same, also told where the datagram came from.
    using SourcedPacketHandler =
        std::function<void(Packet&, const boost::asio::ip::udp::endpoint& sender)>;

    static constexpr unsigned short artNetPort = 6454;
    // Size of the receive buffer and the largest datagram the service sends.
    static constexpr std::size_t receiveBufferSize = 1024;
    // The datagrams queued behind the batch the I/O thread is sending may take at
    // most this much storage (so all queued datagrams at most twice this). Beyond
    // it new datagrams are dropped and counted, rather than letting senders that
    // outrun the network grow the process without bound; it holds several outputs
    // of the largest size (32512 universes, 17 MB each).
    static constexpr std::size_t maxQueuedBytes = std::size_t{64} * 1024 * 1024;

    // Counters, for tests and benchmarks; read them from any thread.
    struct Statistics {
        std::uint64_t queued = 0;    // datagrams accepted by `send`
        std::uint64_t sent = 0;      // datagrams the kernel accepted
        std::uint64_t failed = 0;    // datagrams the kernel refused (dropped)
        std::uint64_t dropped = 0;   // datagrams refused because the queue was full
                                     // or dropped on shut-down because they would block
        std::uint64_t received = 0;  // datagrams received (parsed or not)
        std::uint64_t delivered = 0; // datagrams that parsed and reached the handler
        std::uint64_t receiveErrors = 0;  // receives that failed and were re-armed
    };

    // Opens the socket, sets address reuse and broadcast, binds 0.0.0.0:6454,
    // starts the I/O thread with one receive pending. Throws
    // boost::system::system_error whose what() names "open", "set_option" or
    // "bind"; nothing of a failed construction remains.
    explicit ArtNetUdpService(PacketHandler handler);
    explicit ArtNetUdpService(SourcedPacketHandler handler);

    // First waits, at most shutdownFlushLimit, until the I/O thread has handed
    // every queued datagram to the kernel, so that an output made right before
    // the last box goes away reaches the wire even on a slow link. Then stops
    // the I/O service and joins the I/O thread: no packet is delivered after the
    // join. Datagrams still queued are offered once more to the kernel with
    // non-blocking sends and dropped if they would block. Must not run on the
    // I/O thread.
    ~ArtNetUdpService();

    // How long the destructor waits for the queue to reach the kernel.
    static constexpr std::chrono::milliseconds shutdownFlushLimit{1000};

    ArtNetUdpService(const ArtNetUdpService&) = delete;
    ArtNetUdpService& operator=(const ArtNetUdpService&) = delete;

    // Serialises `packet` as one datagram for `target` and returns at once.
    // False when the queue was full and the datagram was dropped; true says only
    // that it was queued, not that it reached the wire. Thread-safe.
    bool send(const Packet& packet, const boost::asio::ip::udp::endpoint& target);

    // 2.255.255.255:6454 and 10.255.255.255:6454.
    const boost::asio::ip::udp::endpoint& broadcastEndpoint() const { return broadcastEndpoint_; }
    const boost::asio::ip::udp::endpoint& altBroadcastEndpoint() const {
        return altBroadcastEndpoint_;
    }

    Statistics statistics() const;

private:
    using Chunk = std::unique_ptr<std::uint8_t[]>;
    // Queued datagrams live in fixed chunks that never move while queued and are
    // recycled once sent: no copy when the queue grows, and memory in proportion
    // to what is queued rather than to the next power of two.
    static constexpr std::size_t chunkSize = 256 * 1024;

    struct Datagram {
        const std::uint8_t* bytes;
        std::size_t length;
        boost::asio::ip::udp::endpoint target;
    };
    struct Batch {
        std::vector<Chunk> chunks;  // storage of `datagrams`, in order
        std::size_t chunkUsed = 0;  // bytes used in chunks.back()
        std::size_t bytes = 0;      // bytes of all datagrams
        std::vector<Datagram> datagrams;
    };

    void run();
    void startReceive();
    void handleReceive(const boost::system::error_code& error, std::size_t bytesReceived);
    // Decodes and hands on one received datagram; false when the outcome ends
    // the receive loop (aborted operation, closed socket).
    bool takeDatagram(const boost::system::error_code& error, std::size_t bytesReceived);
    void drain();
    // Sends datagrams of `front_` from `frontNext_` on until done, `limit`
    // datagrams were handled, or the socket would block (returns true then).
    bool sendFront(std::size_t limit);
    // Empties `front_`, handing its chunks back for reuse; `queueMutex_` held.
    void recycleFront();
    void flushOnShutdown();

    boost::asio::ip::udp::endpoint senderEndpoint_;
    boost::asio::ip::udp::endpoint broadcastEndpoint_;
    boost::asio::ip::udp::endpoint altBroadcastEndpoint_;
    boost::asio::io_context ioService_;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_;
    boost::asio::ip::udp::socket socket_;
    std::thread thread_;
    std::array<std::uint8_t, receiveBufferSize> receiveBuffer_{};
    SourcedPacketHandler packetHandler_;

    // The callers' side and the I/O thread's side each on cache lines of their
    // own: a counter of one side next to a field the other side writes for every
    // datagram would bounce that line between the two cores.
    //
    // Filled by `send` under `queueMutex_`; swapped with `front_` by the I/O thread.
    alignas(64) std::mutex queueMutex_;
    Batch back_;
    std::vector<Chunk> spareChunks_;
    bool drainScheduled_ = false;
    std::condition_variable drained_;  // drainScheduled_ went false
    std::atomic<std::uint64_t> queued_{0};
    std::atomic<std::uint64_t> dropped_{0};

    // Owned by the I/O thread (and by the destructor once it has joined it).
    alignas(64) Batch front_;
    std::size_t frontNext_ = 0;
    std::atomic<std::uint64_t> sent_{0};
    std::atomic<std::uint64_t> failed_{0};
    std::atomic<std::uint64_t> received_{0};
    std::atomic<std::uint64_t> delivered_{0};
    std::atomic<std::uint64_t> receiveErrors_{0};
};

}  // namespace zelartnet
