// Debian's OLA as a real Art-Net peer, in a network namespace of its own joined
// to ours by a veth pair (ours 2.0.0.1/8, OLA's 2.0.0.2/8), olad running as its
// own user: what `ola_timecode` sends through olad's Art-Net plugin reaches a
// zel.artnet.timecode box.
//
// The test moves its main thread into a fresh namespace first and refuses to go
// on if it cannot; OLA's broadcasts never leave the two namespaces it creates.

#include "timecode_test_support.h"

#ifdef __linux__
#include "artnet/testing/netns_support.h"
#include "artnet/testing/ola_peer.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cstdlib>
#endif

namespace timecode_test {
namespace {

#ifdef __linux__

using zelartnet::testkit::NetworkNamespace;
using zelartnet::testkit::OlaClientRun;
using zelartnet::testkit::OlaPeer;

bool run(const std::string &command) {
    if (std::system(command.c_str()) == 0) return true;
    ADD_FAILURE() << "command failed: " << command;
    return false;
}

// The test's main thread in a fresh namespace while it runs; its engine is made
// there. Back in the namespace it came from afterwards.
class OwnNamespace {
public:
    OwnNamespace() {
        original_ = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
        const std::string before = zelartnet::testkit::namespaceId();
        if (original_ < 0 || ::unshare(CLONE_NEWNET) != 0) return;
        entered_ = !before.empty() && zelartnet::testkit::namespaceId() != before &&
                   std::system("ip link set lo up") == 0;
    }
    ~OwnNamespace() {
        if (original_ >= 0) {
            (void)::setns(original_, CLONE_NEWNET);
            ::close(original_);
        }
    }
    bool entered() const { return entered_; }

private:
    int original_ = -1;
    bool entered_ = false;
};

class OlaPeerTest : public TimecodeTest {};

TEST_F(OlaPeerTest, OlaTimecodeReachesTheBox) {
    const std::string missing = zelartnet::testkit::olaPeerMissing({"ola_timecode"});
    if (!missing.empty())
        GTEST_SKIP() << "no OLA peer (Debian packages ola, iproute2, util-linux): " << missing;
    ASSERT_TRUE(zelartnet::testkit::wildcardArtNetSockets().empty())
        << "an engine of an earlier test is still alive";
    OwnNamespace ours;
    if (!ours.entered()) {
        GTEST_SKIP() << "network namespaces cannot be created here (needs CAP_SYS_ADMIN); the OLA peer "
                        "only ever runs inside one";
    }

    // "brd +": OLA sends its broadcasts to the interface's broadcast address,
    // which `ip addr add` leaves at 0.0.0.0 otherwise.
    const NetworkNamespace olaSide = NetworkNamespace::fresh();
    ASSERT_TRUE(olaSide.valid());
    ASSERT_TRUE(run("ip link add vS type veth peer name vO netns " + olaSide.path()));
    bool olaLinkUp = false;
    ASSERT_TRUE(olaSide.run(
        [&] { olaLinkUp = std::system("ip addr add 2.0.0.2/8 brd + dev vO && ip link set vO up") == 0; }));
    ASSERT_TRUE(olaLinkUp);
    ASSERT_TRUE(run("ip addr add 2.0.0.1/8 brd + dev vS && ip link set vS up"));
    OlaPeer ola(olaSide, {"2.0.0.2", "use_limited_broadcast = false\n", 0});
    ASSERT_TRUE(ola.waitUntilAnswering()) << "olad did not answer on its RPC port:\n" << ola.log();

    Box &box = create("zel.artnet.timecode");
    const OlaClientRun sent = ola.client("ola_timecode", {"-f", "SMPTE", "10:20:30:11"});
    ASSERT_TRUE(sent.exitedZero()) << sent.output;
    std::vector<std::string> out;
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (out.empty() && std::chrono::steady_clock::now() < end) {
        host().wait_for_main_work(5);
        host().run_deferred();
        out = texts(box);
    }
    EXPECT_EQ(out, (std::vector<std::string>{"2 source 2.0.0.2 0", "1 smpte", "0 list 10 20 30 11"}))
        << "olad's log:\n"
        << ola.log();
}

#endif

}  // namespace
}  // namespace timecode_test
