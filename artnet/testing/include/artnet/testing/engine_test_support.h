// Helpers for the engine tests: plain BSD sockets that capture or inject
// datagrams independently of the code under test, a decoder of captured ArtDmx
// bytes, a recording input listener and process resource counters.
//
// Every test here binds UDP port 6454 and must run in a private network
// namespace (scripts/in-netns.sh).
#pragma once

#include "artnet/engine/input_listener.h"
#include "artnet/wire/packet_art_output.h"
#include "artnet/wire/port_address.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <tlhelp32.h>
#else
#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace zelartnet::testkit {

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

// Whether this Windows program runs under Wine, which binds a UDP socket asked
// for a loopback address other than 127.0.0.1 to 0.0.0.0: every datagram it
// sends on loopback then comes from 127.0.0.1. False natively.
inline bool underWine() {
#ifdef _WIN32
    const HMODULE ntdll = ::GetModuleHandleA("ntdll.dll");
    return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
#else
    return false;
#endif
}

inline sockaddr_in ipv4(const char* address, std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    if (::inet_pton(AF_INET, address, &a.sin_addr) != 1) throw std::runtime_error("bad address");
    return a;
}

#ifdef _WIN32
using NativeSocket = SOCKET;
inline bool validSocket(NativeSocket s) {
    return s != INVALID_SOCKET;
}
inline void closeSocket(NativeSocket s) {
    ::closesocket(s);
}
inline std::string lastSocketError() {
    return "error " + std::to_string(::WSAGetLastError());
}
// Winsock counts its users: the test's sockets hold it open on their own.
struct WinsockUser {
    WinsockUser() {
        WSADATA data;
        ::WSAStartup(MAKEWORD(2, 2), &data);
    }
    ~WinsockUser() { ::WSACleanup(); }
};
#else
using NativeSocket = int;
inline bool validSocket(NativeSocket s) {
    return s >= 0;
}
inline void closeSocket(NativeSocket s) {
    ::close(s);
}
inline std::string lastSocketError() {
    return std::strerror(errno);
}
struct WinsockUser {};
#endif

template <typename T>
int setOption(NativeSocket s, int level, int name, const T& value) {
    return ::setsockopt(s, level, name, reinterpret_cast<const char*>(&value), sizeof value);
}

// A UDP socket of the test's own, optionally bound.
class RawSocket {
public:
    explicit RawSocket(int type = SOCK_DGRAM, int protocol = 0) : fd_(::socket(AF_INET, type, protocol)) {
        if (!validSocket(fd_)) throw std::runtime_error("socket");
    }
    ~RawSocket() { closeSocket(fd_); }
    RawSocket(const RawSocket&) = delete;
    RawSocket& operator=(const RawSocket&) = delete;

    NativeSocket fd() const { return fd_; }

    void reuseAddress() { setOption(fd_, SOL_SOCKET, SO_REUSEADDR, 1); }
    void bind(const char* address, std::uint16_t port) {
        sockaddr_in a = ipv4(address, port);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            throw std::runtime_error("bind: " + lastSocketError());
        }
    }
    void sendTo(const Bytes& bytes, const char* address, std::uint16_t port = 6454) {
        sockaddr_in a = ipv4(address, port);
        ::sendto(fd_, reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()), 0,
                 reinterpret_cast<sockaddr*>(&a), sizeof a);
    }

private:
    WinsockUser winsock_;
    NativeSocket fd_;
};

// Receives everything sent to address:6454 on a thread of its own into memory,
// with a receive buffer large enough for the largest output (32512 datagrams).
class Capture {
public:
    explicit Capture(const char* address = "127.0.0.2") : address_(address) {
        socket_.reuseAddress();
        const int size = 256 * 1024 * 1024;
#ifdef SO_RCVBUFFORCE
        // Forced past the system limit where the namespace lets us (root).
        if (setOption(socket_.fd(), SOL_SOCKET, SO_RCVBUFFORCE, size) != 0)
#endif
            setOption(socket_.fd(), SOL_SOCKET, SO_RCVBUF, size);
#ifdef _WIN32
        const DWORD tick = 20;  // milliseconds
#else
        const timeval tick{0, 20000};
#endif
        setOption(socket_.fd(), SOL_SOCKET, SO_RCVTIMEO, tick);
        socket_.bind(address, 6454);
#ifdef _WIN32
        forWine(address);
#endif
        reader_ = std::thread([this] { read(); });
    }
    ~Capture() {
        stop_ = true;
        reader_.join();
    }

    // Waits until at least `count` datagrams arrived or `timeout` passed, then
    // returns all datagrams so far.
    std::vector<Bytes> waitFor(std::size_t count, std::chrono::milliseconds timeout = 10s) {
        return waitUntil([&](const std::vector<Bytes>& all) { return all.size() >= count; }, timeout);
    }
    // Waits until `done` holds for the datagrams so far (it is asked again after
    // each arrival, under the capture's lock) or `timeout` passed, then returns
    // them all.
    template <typename Done>
    std::vector<Bytes> waitUntil(Done done, std::chrono::milliseconds timeout = 10s) {
        std::unique_lock<std::mutex> lock(mutex_);
        arrived_.wait_for(lock, timeout,
                          [&] { return done(static_cast<const std::vector<Bytes>&>(datagrams_)); });
        return datagrams_;
    }
    // Every datagram that reached the capture's socket before this call. A
    // datagram of the capture's own, sent to its address now, queues behind them
    // (a socket hands its datagrams over in the order they came), so once the
    // reader has it, it has read all of them; the marker itself is not kept.
    // Together with a sender that is known to be done (the engine's counters),
    // this proves that nothing more of what it sent can arrive. Empty if the
    // marker did not come back within `timeout`, which no check then passes.
    std::vector<Bytes> readSoFar(std::chrono::milliseconds timeout = 10s) {
        const std::string text = "zel capture marker " + std::to_string(++markers_);
        const Bytes marker(text.begin(), text.end());
        RawSocket().sendTo(marker, address_.c_str());
        std::unique_lock<std::mutex> lock(mutex_);
        const auto found = [&] { return std::find(datagrams_.begin(), datagrams_.end(), marker); };
        if (!arrived_.wait_for(lock, timeout, [&] { return found() != datagrams_.end(); })) return {};
        datagrams_.erase(found());
        return datagrams_;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        datagrams_.clear();
    }

private:
#ifdef _WIN32
    // Wine binds a UDP socket asked for a loopback address other than 127.0.0.1
    // to 0.0.0.0, where it competes with the engine's socket on 0.0.0.0:6454 for
    // each datagram. So under Wine the capture also reads a raw UDP socket, which
    // sees every datagram on loopback without taking it from any socket, and
    // keeps those sent to its address and port 6454. (Windows itself binds as
    // asked, and its raw sockets see no UDP.)
    void forWine(const char* address) {
        if (!underWine()) return;
        wanted_ = ipv4(address, 6454).sin_addr;
        raw_ = std::make_unique<RawSocket>(SOCK_RAW, IPPROTO_UDP);
        setOption(raw_->fd(), SOL_SOCKET, SO_RCVBUF, 256 * 1024 * 1024);
        setOption(raw_->fd(), SOL_SOCKET, SO_RCVTIMEO, DWORD{20});
    }
    int receive(std::uint8_t* buffer, std::size_t size) {
        if (!raw_) return ::recv(socket_.fd(), reinterpret_cast<char*>(buffer), static_cast<int>(size), 0);
        std::uint8_t packet[2048];
        const int n = ::recv(raw_->fd(), reinterpret_cast<char*>(packet), sizeof packet, 0);
        if (n < 20) return -1;
        const int header = (packet[0] & 0x0F) * 4;  // IPv4 header, then UDP's 8 bytes
        if (n < header + 8 || std::memcmp(packet + 16, &wanted_, 4) != 0) return -1;
        if (packet[header + 2] * 256 + packet[header + 3] != 6454) return -1;
        const int payload = std::min(n - header - 8, static_cast<int>(size));
        std::memcpy(buffer, packet + header + 8, static_cast<std::size_t>(payload));
        return payload;
    }
    in_addr wanted_{};
    std::unique_ptr<RawSocket> raw_;
#else
    int receive(std::uint8_t* buffer, std::size_t size) {
        return static_cast<int>(::recv(socket_.fd(), buffer, size, 0));
    }
#endif

    void read() {
        std::uint8_t buffer[2048];
        while (!stop_) {
            const int n = receive(buffer, sizeof buffer);
            if (n < 0) continue;
            std::lock_guard<std::mutex> lock(mutex_);
            datagrams_.emplace_back(buffer, buffer + n);
            arrived_.notify_all();
        }
    }

    std::string address_;
    RawSocket socket_;
    unsigned markers_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<Bytes> datagrams_;
    std::thread reader_;
};

// The fields of one ArtDmx datagram, decoded here from the raw bytes rather than
// through the wire layer under test.
struct Dmx {
    bool valid = false;
    std::uint8_t sequence = 0;
    std::uint8_t physical = 0;
    std::uint8_t subUni = 0;
    std::uint8_t net = 0;
    std::size_t length = 0;
    Bytes data;
    // Net's reserved top bit included, so that a test sees one that was set.
    unsigned portAddress() const { return zelartnet::PortAddress::wireValue(net, subUni); }
};

inline Dmx decodeDmx(const Bytes& d) {
    static const std::uint8_t header[] = {'A', 'r', 't', '-', 'N', 'e', 't', 0, 0x00, 0x50, 0x00, 14};
    Dmx dmx;
    if (d.size() < 18 || std::memcmp(d.data(), header, sizeof header) != 0) return dmx;
    dmx.sequence = d[12];
    dmx.physical = d[13];
    dmx.subUni = d[14];
    dmx.net = d[15];
    dmx.length = d[16] * 256u + d[17];
    if (d.size() != 18 + dmx.length) return dmx;
    dmx.data.assign(d.begin() + 18, d.end());
    dmx.valid = true;
    return dmx;
}

// An ArtDmx datagram built by hand, for injecting into the engine.
inline Bytes encodeDmx(unsigned portAddress, const Bytes& data, std::uint8_t sequence = 1) {
    // Throws for a value that is no Port-Address.
    const zelartnet::PortAddress address = zelartnet::PortAddress::fromValue(portAddress).value();
    // The ID "Art-Net" with its zero, OpOutput, ProtVer 14, Sequence, Physical,
    // SubUni, Net and the Length, high byte first.
    const std::uint8_t header[] = {'A',
                                   'r',
                                   't',
                                   '-',
                                   'N',
                                   'e',
                                   't',
                                   0,
                                   0x00,
                                   0x50,
                                   0x00,
                                   14,
                                   sequence,
                                   0,
                                   address.subUni(),
                                   address.net(),
                                   static_cast<std::uint8_t>(data.size() >> 8),
                                   static_cast<std::uint8_t>(data.size() & 0xFF)};
    Bytes d(sizeof header + data.size());
    std::copy(std::begin(header), std::end(header), d.begin());
    std::copy(data.begin(), data.end(), d.begin() + sizeof header);
    return d;
}

inline Bytes pattern(std::size_t count, unsigned salt = 0) {
    Bytes b(count);
    for (std::size_t i = 0; i < count; ++i) {
        b[i] = static_cast<std::uint8_t>((i * 7 + i / 512 * 13 + salt) % 251 + 1);
    }
    return b;
}

// An input listener that records what the core delivers to it.
class RecordingListener : public zelartnet::InputListener {
public:
    RecordingListener(std::int32_t net, std::int32_t subnet, std::int32_t universe, std::int32_t channels)
        : window_(zelartnet::PortWindow::fromParts(net, subnet, universe,
                                                   zelartnet::PortWindow::universesFor(channels))) {}

    zelartnet::PortWindow window() const override { return window_; }

    void deliver(const zelartnet::PacketArtOutput& packet, const zelartnet::DatagramSource&) override {
        Dmx dmx;
        dmx.valid = true;
        dmx.sequence = packet.sequence;
        dmx.physical = packet.physical;
        dmx.subUni = packet.subUni;
        dmx.net = packet.net;
        dmx.length = packet.length();
        dmx.data.assign(packet.data.begin(), packet.data.begin() + static_cast<long>(dmx.length));
        std::lock_guard<std::mutex> lock(mutex_);
        packets_.push_back(std::move(dmx));
        arrived_.notify_all();
    }

    std::vector<Dmx> waitFor(std::size_t count, std::chrono::milliseconds timeout = 5s) {
        std::unique_lock<std::mutex> lock(mutex_);
        arrived_.wait_for(lock, timeout, [&] { return packets_.size() >= count; });
        return packets_;
    }
    std::vector<Dmx> packets() {
        std::lock_guard<std::mutex> lock(mutex_);
        return packets_;
    }

private:
    const zelartnet::PortWindow window_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<Dmx> packets_;
};

// Polls `condition` until it holds or `timeout` passes.
template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds timeout = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

#ifdef _WIN32
inline std::size_t threadCount() {
    std::size_t n = 0;
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Thread32First(snapshot, &entry); more; more = ::Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == ::GetCurrentProcessId()) ++n;
    }
    ::CloseHandle(snapshot);
    return n;
}
#else
inline std::size_t countEntries(const char* directory) {
    std::size_t n = 0;
    if (DIR* dir = ::opendir(directory)) {
        while (dirent* entry = ::readdir(dir)) {
            if (entry->d_name[0] != '.') ++n;
        }
        ::closedir(dir);
    }
    return n;
}
// Open descriptors (minus the one opendir uses) and threads of this process.
inline std::size_t openDescriptors() {
    return countEntries("/proc/self/fd") - 1;
}
inline std::size_t threadCount() {
    return countEntries("/proc/self/task");
}
// A joined thread can stay listed in /proc/self/task for a moment after the join
// returns, until the kernel has reaped it; a thread that really lives on stays.
inline std::size_t settledThreadCount(std::size_t expected) {
    eventually([&] { return threadCount() == expected; }, 2s);
    return threadCount();
}

// Descriptors of this process that are UDP sockets bound to 0.0.0.0:6454.
inline std::vector<int> wildcardArtNetSockets() {
    std::vector<int> found;
    for (int fd = 0; fd < 4096; ++fd) {
        sockaddr_in a{};
        socklen_t len = sizeof a;
        int type = 0;
        socklen_t typeLen = sizeof type;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) continue;
        if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &typeLen) != 0 || type != SOCK_DGRAM) continue;
        if (a.sin_family == AF_INET && ntohs(a.sin_port) == 6454 && a.sin_addr.s_addr == INADDR_ANY) {
            found.push_back(fd);
        }
    }
    return found;
}
#endif

}  // namespace zelartnet::testkit
