// Network namespaces that a test makes for itself, so that what it sends over
// the links it builds there never leaves them. Each helper refuses to go on
// unless the namespace really changed.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <utility>

namespace zelartnet::testkit {

// Exit code of a child that could not make its namespace: the test skips.
constexpr int cannotIsolate = 77;

inline std::string namespaceId() {
    char link[128] = {};
    const ssize_t n = ::readlink("/proc/self/ns/net", link, sizeof link - 1);
    return n > 0 ? std::string(link, static_cast<std::size_t>(n)) : std::string();
}

// A fresh network namespace for this process, with loopback up.
inline bool isolate() {
    const std::string before = namespaceId();
    if (::unshare(CLONE_NEWNET) != 0) return false;
    if (before.empty() || namespaceId() == before) return false;
    return std::system("ip link set lo up") == 0;
}

// A network namespace held open by a descriptor: the calling thread's, or a
// fresh one with loopback up that lives as long as this object (or as anything
// inside it). `run` does its work on a thread of its own that has joined the
// namespace, so sockets and processes it makes belong there while the caller's
// threads stay where they are.
class NetworkNamespace {
public:
    static NetworkNamespace current() {
        return NetworkNamespace(::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC));
    }
    static NetworkNamespace fresh() {
        int fd = -1;
        std::thread([&] {
            const NetworkNamespace before = current();
            if (::unshare(CLONE_NEWNET) != 0) return;
            NetworkNamespace made = current();
            if (made.id() != before.id() && std::system("ip link set lo up") == 0) std::swap(fd, made.fd_);
        }).join();
        return NetworkNamespace(fd);
    }

    NetworkNamespace(NetworkNamespace&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    NetworkNamespace& operator=(NetworkNamespace&&) = delete;
    NetworkNamespace(const NetworkNamespace&) = delete;
    ~NetworkNamespace() {
        if (fd_ >= 0) ::close(fd_);
    }

    bool valid() const { return fd_ >= 0; }
    // As `ip link set DEVICE netns` takes it.
    std::string path() const { return "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(fd_); }
    std::string id() const {
        char link[128] = {};
        const ssize_t n = ::readlink(path().c_str(), link, sizeof link - 1);
        return n > 0 ? std::string(link, static_cast<std::size_t>(n)) : std::string();
    }

    // `work()` inside the namespace; false without running it if it cannot get there.
    template <typename Work>
    bool run(Work work) const {
        bool entered = false;
        std::thread([&] {
            entered = fd_ >= 0 && ::setns(fd_, CLONE_NEWNET) == 0;
            if (entered) work();
        }).join();
        return entered;
    }

private:
    explicit NetworkNamespace(int fd) : fd_(fd) {}
    int fd_ = -1;
};

// One byte over a pipe: how the processes in the two namespaces of a test wait
// for each other's steps.
inline void tell(int fd, char c) {
    (void)!::write(fd, &c, 1);
}
inline bool hear(int fd, char expected) {
    char c = 0;
    return ::read(fd, &c, 1) == 1 && c == expected;
}

inline bool run(const std::string& command) {
    if (std::system(command.c_str()) == 0) return true;
    std::fprintf(stderr, "command failed: %s\n", command.c_str());
    return false;
}

inline bool linkIsUp(const char* device) {
    for (int i = 0; i < 500; ++i) {
        const std::string command = std::string("ip link show ") + device + " | grep -q 'state UP'";
        if (std::system(command.c_str()) == 0) return true;
        ::usleep(10000);
    }
    return false;
}

// The far end of a test's link: a child process in a network namespace of its
// own, joined to the caller's namespace by a veth pair. The child isolates
// itself and waits; once `link` has moved its end of the pair over, it runs
// `farSide(toNear, fromNear)`, whose result is its exit code. The two sides
// then signal each other over pipes (`tell`, `hear`); a side that gives up
// closes its pipe, which the other hears as a failure and ends on its own, so
// whatever the child started (a daemon, say) it also stops.
class FarNamespace {
public:
    explicit FarNamespace(const std::function<int(int toNear, int fromNear)>& farSide) {
        int toNear[2], toFar[2];
        if (::pipe(toNear) != 0 || ::pipe(toFar) != 0) return;
        child_ = ::fork();
        if (child_ == 0) {
            ::close(toNear[0]);
            ::close(toFar[1]);
            if (!isolate()) ::_exit(cannotIsolate);
            testkit::tell(toNear[1], 'u');
            if (!testkit::hear(toFar[0], 'g')) ::_exit(2);
            ::_exit(farSide(toNear[1], toFar[0]));
        }
        ::close(toNear[1]);
        ::close(toFar[0]);
        fromFar_ = toNear[0];
        toFar_ = toFar[1];
    }
    ~FarNamespace() { finish(2); }
    FarNamespace(const FarNamespace&) = delete;
    FarNamespace& operator=(const FarNamespace&) = delete;

    // Makes the pair `nearDevice` - `farDevice`, moves `farDevice` into the
    // child's namespace, gives `nearDevice` its addresses and brings it up; then
    // lets the child go on.
    bool link(const std::string& nearDevice, const std::string& farDevice,
              std::initializer_list<const char*> nearAddresses) {
        if (child_ <= 0 || !testkit::hear(fromFar_, 'u')) return false;
        if (!run("ip link add " + nearDevice + " type veth peer name " + farDevice) ||
            !run("ip link set " + farDevice + " netns " + std::to_string(child_))) {
            return false;
        }
        for (const char* address : nearAddresses) {
            if (!run(std::string("ip addr add ") + address + " dev " + nearDevice)) return false;
        }
        if (!run("ip link set " + nearDevice + " up")) return false;
        testkit::tell(toFar_, 'g');
        return true;
    }

    void tell(char c) { testkit::tell(toFar_, c); }
    bool hear(char expected) { return testkit::hear(fromFar_, expected); }
    // Readable when the child has said something (or gone).
    int fromFar() const { return fromFar_; }

    // Closes the pipe to the child and waits for it: `code` when the near side
    // failed (not 0), else the child's exit code.
    int finish(int code) {
        if (child_ <= 0) return child_ == 0 ? code : 2;
        ::close(toFar_);
        ::close(fromFar_);
        int status = 0;
        ::waitpid(child_, &status, 0);
        child_ = 0;
        if (code != 0) return code;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 3;
    }

private:
    pid_t child_ = -1;
    int fromFar_ = -1;
    int toFar_ = -1;
};

// A veth pair vS - vR in this namespace, vS with 2.0.0.1/8 and shaped to
// `rate` (tc's notation), vR without an address: frames for 2.0.0.2 go to it
// through a permanent neighbour entry, without ARP, and vR's receive counter
// tells how many crossed. IPv6 goes off first so that neither end sends
// anything of its own. A network card cuts a segmented message into its
// datagrams before they reach the wire, but a veth pair would hand it across
// whole; vS takes one segment at a time, so the kernel cuts it first and vR sees
// the frames that a wire would carry.
inline bool slowLinkTo2002(const std::string& rate) {
    std::ofstream("/proc/sys/net/ipv6/conf/default/disable_ipv6") << "1";
    std::ofstream("/proc/sys/net/ipv6/conf/all/disable_ipv6") << "1";
    return run("ip link add vS type veth peer name vR") && run("ip link set dev vS gso_max_segs 1") &&
           run("ip addr add 2.0.0.1/8 dev vS") && run("ip link set vR up") && run("ip link set vS up") &&
           run("ip neigh replace 2.0.0.2 lladdr 02:00:00:00:00:02 dev vS nud permanent") &&
           // A queue deep enough never to drop: the sending socket's own buffer
           // fills first, so the engine sees the link as slow and waits.
           run("tc qdisc add dev vS root tbf rate " + rate + " burst 16kb limit 64mb") && linkIsUp("vS");
}

}  // namespace zelartnet::testkit
