// The set-up of a test that meets OLA as a peer from its own main thread: the
// tools it needs, no engine of an earlier test still alive, the main thread in
// a fresh network namespace (where the test's engine is then made), OLA's own
// namespace beside it, and a veth pair between the two, ours 2.0.0.1/8 and
// OLA's 2.0.0.2/8. OLA's broadcasts never leave the two namespaces.
#pragma once

#include "artnet/testing/engine_test_support.h"
#include "artnet/testing/netns_support.h"
#include "artnet/testing/ola_peer.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>

namespace zelartnet::testkit {

// The calling thread in a fresh network namespace, with loopback up, while
// this object lives; back in the namespace it came from afterwards.
class ThreadInOwnNamespace {
public:
    ThreadInOwnNamespace() {
        original_ = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
        const std::string before = threadNamespaceId();
        if (original_ < 0 || ::unshare(CLONE_NEWNET) != 0) return;
        entered_ = !before.empty() && threadNamespaceId() != before && std::system("ip link set lo up") == 0;
    }
    ~ThreadInOwnNamespace() {
        if (original_ >= 0) {
            (void)::setns(original_, CLONE_NEWNET);
            ::close(original_);
        }
    }
    ThreadInOwnNamespace(const ThreadInOwnNamespace&) = delete;
    ThreadInOwnNamespace& operator=(const ThreadInOwnNamespace&) = delete;
    bool entered() const { return entered_; }

private:
    static std::string threadNamespaceId() {
        char link[128] = {};
        const ssize_t n = ::readlink("/proc/thread-self/ns/net", link, sizeof link - 1);
        return n > 0 ? std::string(link, static_cast<std::size_t>(n)) : std::string();
    }
    int original_ = -1;
    bool entered_ = false;
};

class OlaLink {
public:
    // `tools`: OLA's clients the test runs, beyond those every OLA peer needs.
    explicit OlaLink(std::initializer_list<const char*> tools) {
        const std::string missing = olaPeerMissing(tools);
        if (!missing.empty()) {
            skip_ = "no OLA peer (Debian packages ola, iproute2, util-linux): " + missing;
            return;
        }
        // Only an engine made inside our namespace sends from it: one still
        // alive from an earlier test would send from outside.
        if (!wildcardArtNetSockets().empty()) {
            failure_ = "an engine of an earlier test is still alive";
            return;
        }
        ours_.emplace();
        if (!ours_->entered()) {
            skip_ =
                "network namespaces cannot be created here (needs CAP_SYS_ADMIN); the OLA peer only ever "
                "runs inside one";
            return;
        }
        if (!olaSide_.valid()) {
            failure_ = "cannot make OLA's network namespace";
            return;
        }
        failure_ = link();
    }

    // Why the test cannot run here (it skips), or "".
    const std::string& skip() const { return skip_; }
    // What went wrong in the set-up (the test fails), or "".
    const std::string& failure() const { return failure_; }
    // Where olad runs.
    const NetworkNamespace& olaSide() const { return olaSide_; }

private:
    // OLA's end up before olad starts, so that its Art-Net plugin finds the
    // interface. "brd +": OLA sends its broadcasts to the interface's broadcast
    // address, which `ip addr add` leaves at 0.0.0.0 otherwise. "" when the
    // link is up, else the command that failed.
    std::string link() const {
        const std::string pair = "ip link add vS type veth peer name vO netns " + olaSide_.path();
        if (std::system(pair.c_str()) != 0) return "command failed: " + pair;
        const std::string theirs = "ip addr add 2.0.0.2/8 brd + dev vO && ip link set vO up";
        bool up = false;
        if (!olaSide_.run([&] { up = std::system(theirs.c_str()) == 0; }) || !up)
            return "command failed: " + theirs;
        const std::string ours = "ip addr add 2.0.0.1/8 brd + dev vS && ip link set vS up";
        if (std::system(ours.c_str()) != 0) return "command failed: " + ours;
        return {};
    }

    std::string skip_;
    std::string failure_;
    std::optional<ThreadInOwnNamespace> ours_;
    const NetworkNamespace olaSide_ = NetworkNamespace::fresh();
};

}  // namespace zelartnet::testkit
