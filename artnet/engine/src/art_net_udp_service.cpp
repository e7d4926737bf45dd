#include "artnet/engine/art_net_udp_service.h"

#include "artnet/wire/parse_packet.h"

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
#include <cerrno>
#include <sys/socket.h>
#include <sys/uio.h>
#endif

namespace zelartnet {

namespace asio = boost::asio;
using boost::asio::ip::udp;

namespace {

// How many datagrams one run of the drain handler puts on the wire before it
// lets pending receive completions run; keeps a large output from starving the
// receive side without costing measurable throughput.
constexpr std::size_t drainSlice = 256;

// How many datagrams one receive completion takes from the socket at most before
// it re-arms and lets sends run. As many as one send slice puts out, so that an
// output looped back to this socket cannot pile up in the kernel's queue.
constexpr std::size_t receiveBurst = drainSlice;

// Room in the kernel for datagrams that arrive while the thread sends; the
// operating system may grant less, which only means more of them get dropped.
constexpr int socketReceiveBuffer = 4 * 1024 * 1024;


}  // namespace

ArtNetUdpService::ArtNetUdpService(PacketHandler handler)
    : ArtNetUdpService(SourcedPacketHandler(
          [handler = std::move(handler)](Packet& packet, const udp::endpoint&) { handler(packet); })) {}

ArtNetUdpService::ArtNetUdpService(SourcedPacketHandler handler)
    : broadcastEndpoint_(asio::ip::make_address("2.255.255.255"), artNetPort),
      altBroadcastEndpoint_(asio::ip::make_address("10.255.255.255"), artNetPort),
      ioService_(),
      work_(asio::make_work_guard(ioService_)),
      socket_(ioService_),
      packetHandler_(std::move(handler)) {
    // Room for every chunk the two batches can ever hold, so that recycling on
    // the I/O thread never allocates.
    spareChunks_.reserve(2 * (maxQueuedBytes / chunkSize + 2));
    // The throwing forms name their step ("open", "set_option", "bind") in the
    // exception; an exception here destroys what was built, closing the socket.
    socket_.open(udp::v4());
    socket_.set_option(asio::socket_base::reuse_address(true));
    socket_.set_option(asio::socket_base::broadcast(true));
#if defined(_WIN32)
    // Windows reports an ICMP port-unreachable for any earlier datagram of ours
    // as a connection reset on the next receive of this unconnected socket. Turn
    // that reporting off; an older stack that refuses the request is still
    // covered by handleReceive, which keeps receiving on such errors.
    {
        BOOL reportReset = FALSE;
        DWORD returned = 0;
        ::WSAIoctl(socket_.native_handle(), SIO_UDP_CONNRESET, &reportReset,
                   sizeof(reportReset), nullptr, 0, &returned, nullptr, nullptr);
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

    // Armed before the thread starts, so the socket is never touched by two
    // threads at once; nothing completes until the I/O thread runs.
    startReceive();
    thread_ = std::thread([this] { run(); });
}

ArtNetUdpService::~ArtNetUdpService() {
    {
        std::unique_lock<std::mutex> lock(queueMutex_);
        drained_.wait_for(lock, shutdownFlushLimit, [this] { return !drainScheduled_; });
    }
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
    socket_.async_receive_from(
        asio::buffer(receiveBuffer_), senderEndpoint_,
        [this](const boost::system::error_code& error, std::size_t bytesReceived) {
            handleReceive(error, bytesReceived);
        });
}

void ArtNetUdpService::handleReceive(const boost::system::error_code& error,
                                     std::size_t bytesReceived) {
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

bool ArtNetUdpService::takeDatagram(const boost::system::error_code& error,
                                    std::size_t bytesReceived) {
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

bool ArtNetUdpService::send(const Packet& packet, const udp::endpoint& target) {
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        if (back_.bytes + receiveBufferSize > maxQueuedBytes) {
            dropped_.fetch_add(1, std::memory_order_relaxed);
            return false;
        }
        try {
            if (back_.chunks.empty() || chunkSize - back_.chunkUsed < receiveBufferSize) {
                Chunk chunk;
                if (!spareChunks_.empty()) {
                    chunk = std::move(spareChunks_.back());
                    spareChunks_.pop_back();
                } else {
                    // Default-initialised: bytes are written before they are read.
                    chunk.reset(new std::uint8_t[chunkSize]);
                }
                back_.chunks.push_back(std::move(chunk));
                back_.chunkUsed = 0;
            }
            if (back_.datagrams.size() == back_.datagrams.capacity()) {
                back_.datagrams.reserve(std::max<std::size_t>(256, back_.datagrams.size() * 2));
            }
        } catch (const std::bad_alloc&) {
            dropped_.fetch_add(1, std::memory_order_relaxed);
            return false;
        }
        std::uint8_t* const start = back_.chunks.back().get() + back_.chunkUsed;
        std::uint8_t* cursor = start;
        packet.write(cursor);
        const std::size_t length =
            std::min(static_cast<std::size_t>(cursor - start), receiveBufferSize);
        back_.datagrams.push_back(Datagram{start, length, target});
        back_.chunkUsed += length;
        back_.bytes += length;
        queued_.fetch_add(1, std::memory_order_relaxed);
        if (!drainScheduled_) {
            drainScheduled_ = true;
            wake = true;
        }
    }
    if (wake) asio::post(ioService_, [this] { drain(); });
    return true;
}

void ArtNetUdpService::recycleFront() {
    for (Chunk& chunk : front_.chunks) spareChunks_.push_back(std::move(chunk));
    front_.chunks.clear();
    front_.datagrams.clear();
    front_.chunkUsed = 0;
    front_.bytes = 0;
    frontNext_ = 0;
}

void ArtNetUdpService::drain() {
    std::size_t budget = drainSlice;
    for (;;) {
        if (frontNext_ == front_.datagrams.size()) {
            std::lock_guard<std::mutex> lock(queueMutex_);
            recycleFront();
            if (back_.datagrams.empty()) {
                drainScheduled_ = false;
                drained_.notify_all();
                return;
            }
            std::swap(front_, back_);
        }
        const std::size_t before = frontNext_;
        const bool blocked = sendFront(budget);
        budget -= frontNext_ - before;
        if (blocked) {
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

bool ArtNetUdpService::sendFront(std::size_t limit) {
    const std::size_t end = std::min(front_.datagrams.size(), frontNext_ + limit);
#if defined(__linux__)
    // One system call for a run of datagrams: the same datagrams and order as a
    // loop of sendto, with far less per-datagram overhead.
    constexpr std::size_t burst = 128;
    mmsghdr messages[burst];
    iovec vectors[burst];
    const int fd = socket_.native_handle();
    while (frontNext_ < end) {
        const std::size_t count = std::min(burst, end - frontNext_);
        for (std::size_t i = 0; i < count; ++i) {
            Datagram& datagram = front_.datagrams[frontNext_ + i];
            vectors[i].iov_base = const_cast<std::uint8_t*>(datagram.bytes);
            vectors[i].iov_len = datagram.length;
            messages[i].msg_hdr = msghdr{};
            messages[i].msg_hdr.msg_name = datagram.target.data();
            messages[i].msg_hdr.msg_namelen = static_cast<socklen_t>(datagram.target.size());
            messages[i].msg_hdr.msg_iov = &vectors[i];
            messages[i].msg_hdr.msg_iovlen = 1;
            messages[i].msg_len = 0;
        }
        const int result = ::sendmmsg(fd, messages, static_cast<unsigned>(count), MSG_DONTWAIT);
        if (result < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
            // This datagram cannot go (no route, refused by a firewall, no
            // buffer in the device queue, ...): drop it, as UDP would, and carry
            // on with the next rather than spin on it.
            failed_.fetch_add(1, std::memory_order_relaxed);
            ++frontNext_;
            continue;
        }
        sent_.fetch_add(static_cast<std::uint64_t>(result), std::memory_order_relaxed);
        frontNext_ += static_cast<std::size_t>(result);
    }
#else
    while (frontNext_ < end) {
        const Datagram& datagram = front_.datagrams[frontNext_];
        boost::system::error_code ec;
        socket_.send_to(asio::buffer(datagram.bytes, datagram.length),
                        datagram.target, 0, ec);
        if (ec == asio::error::would_block) return true;
        if (ec) {
            failed_.fetch_add(1, std::memory_order_relaxed);
        } else {
            sent_.fetch_add(1, std::memory_order_relaxed);
        }
        ++frontNext_;
    }
#endif
    return false;
}

void ArtNetUdpService::flushOnShutdown() {
    // One more non-blocking attempt for what is still queued; whatever the kernel
    // will not take right now is dropped, since the destructor never waits.
    for (int round = 0; round < 2; ++round) {
        if (sendFront(front_.datagrams.size())) {
            dropped_.fetch_add(front_.datagrams.size() - frontNext_, std::memory_order_relaxed);
            dropped_.fetch_add(back_.datagrams.size(), std::memory_order_relaxed);
            break;
        }
        recycleFront();
        std::swap(front_, back_);
    }
    recycleFront();
    std::swap(front_, back_);
    recycleFront();
}

ArtNetUdpService::Statistics ArtNetUdpService::statistics() const {
    Statistics s;
    s.queued = queued_.load(std::memory_order_relaxed);
    s.sent = sent_.load(std::memory_order_relaxed);
    s.failed = failed_.load(std::memory_order_relaxed);
    s.dropped = dropped_.load(std::memory_order_relaxed);
    s.received = received_.load(std::memory_order_relaxed);
    s.delivered = delivered_.load(std::memory_order_relaxed);
    s.receiveErrors = receiveErrors_.load(std::memory_order_relaxed);
    return s;
}

}  // namespace zelartnet
