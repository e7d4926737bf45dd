// An independent receiver: OLA's olad (Debian package ola), running as its own
// user "olad" in a network namespace that this test makes, behind a veth pair
// from the namespace where the engine sends. olad's Art-Net node listens on
// 2.0.0.2 with input ports patched to OLA universes 1 and 2, and the test reads
// what those universes hold from olad's own web API, on the receiving
// namespace's loopback. Nothing is sent from any namespace the test did not make.
#include "artnet/engine/art_net_core.h"
#include "artnet/engine/controller.h"
#include "artnet/testing/engine_test_support.h"
#include "artnet/testing/netns_support.h"
#include "artnet/testing/ola_peer.h"
#include "artnet/testing/own_namespace.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace zelartnet::testkit;

constexpr std::size_t channels = 513;  // the 513th alone in universe 2
constexpr int maxOutputs = 600;        // ten a second, until the receiver says stop
constexpr std::uint16_t olaHttpPort = 9090;

// The receiving namespace: olad and its patch; checks what OLA holds.
int receiver(int toSender, int fromSender) {
    if (!run("ip addr add 2.0.0.2/8 dev vR") || !run("ip link set vR up")) return 2;
    const NetworkNamespace here = NetworkNamespace::current();
    OlaPeer ola(here, {"2.0.0.2", "", olaHttpPort});
    if (!ola.waitUntilAnswering()) {
        std::fprintf(stderr, "olad did not answer on its RPC port; its log:\n%s\n", ola.log().c_str());
        return 2;
    }
    OlaClientRun listing;
    const OlaDevice device = ola.artNetDevice(&listing);
    if (device.id < 0 || device.inputPorts.size() < 2) {
        std::fprintf(stderr, "olad has no ArtNet device with two input ports; ola_dev_info said:\n%s\n",
                     listing.output.c_str());
        return 2;
    }
    for (int universe : {1, 2}) {
        const std::string failed = ola.patch(device, device.inputPorts[universe - 1], true, universe);
        if (!failed.empty()) {
            std::fprintf(stderr, "%s\n", failed.c_str());
            return 2;
        }
    }

    // The sender outputs ten times a second until told to stop; OLA's universes
    // hold the latest frame that reached them.
    const Bytes values = pattern(channels);
    const std::vector<int> first(values.begin(), values.begin() + 512);
    const std::vector<int> second = {values[512], 0};
    tell(toSender, 'r');
    std::vector<int> one, two;
    eventually(
        [&] {
            one = ola.universe(olaHttpPort, 1);
            two = ola.universe(olaHttpPort, 2);
            return one == first && two == second;
        },
        std::chrono::seconds(30));
    tell(toSender, 's');
    int result = hear(fromSender, 'd') ? 0 : 2;
    if (one != first) {
        std::fprintf(stderr, "universe 1: OLA holds %zu channels, not the 512 that were sent\n", one.size());
        result = 1;
    }
    if (two != second) {
        std::fprintf(stderr, "universe 2: OLA holds %zu channels, first %d; expected %d, 0\n", two.size(),
                     two.empty() ? -1 : two[0], values[512]);
        result = 1;
    }
    if (result != 0) std::fprintf(stderr, "olad's log:\n%s\n", ola.log().c_str());
    return result;
}

// The sending namespace. On a failure here the receiver learns it from its
// closed pipe, and ends olad itself before it exits.
int sender() {
    FarNamespace far(receiver);
    if (!far.link("vS", "vR", {"2.0.0.1/8"}) || !far.hear('r') || !linkIsUp("vS")) return far.finish(2);
    {
        const auto core = engineInOwnNamespace();
        if (!core) return far.finish(2);
        auto controller = core->createController();
        controller->unicastAddress = boost::asio::ip::make_address_v4("2.0.0.2");
        controller->startUniverse = 1;
        const Bytes values = pattern(channels);
        pollfd stop{far.fromFar(), POLLIN, 0};
        for (int i = 0; i < maxOutputs && ::poll(&stop, 1, 100) == 0; ++i) {
            controller->send(values.data(), values.size());
        }
    }
    far.tell('d');
    return far.finish(0);
}

TEST(OlaPeer, OlaReceivesBothUniversesOf513Channels) {
    const std::string missing = olaPeerMissing();
    if (!missing.empty()) GTEST_SKIP() << "no OLA peer (Debian package ola): " << missing;
    inOwnNamespace([] { return true; },
                   [] { EXPECT_EQ(sender(), 0) << "see the messages of the receiver above"; });
}

// The processes named `name` in the network namespace `id`.
std::vector<pid_t> processesIn(const std::string& id, const std::string& name) {
    std::vector<pid_t> found;
    if (DIR* proc = ::opendir("/proc")) {
        while (const dirent* entry = ::readdir(proc)) {
            const pid_t pid = std::atoi(entry->d_name);
            if (pid <= 0) continue;
            const std::string base = std::string("/proc/") + entry->d_name;
            char link[128] = {};
            std::string comm;
            std::getline(std::ifstream(base + "/comm"), comm);
            if (::readlink((base + "/ns/net").c_str(), link, sizeof link - 1) > 0 && link == id &&
                comm == name) {
                found.push_back(pid);
            }
        }
        ::closedir(proc);
    }
    return found;
}

// With nothing on OLA's RPC port, a client as the peer kit runs it fails, and
// its attempt to start a daemon of its own (olad, looked up on PATH) finds none.
TEST(OlaPeer, ClientWithoutOladFailsAndStartsNoDaemon) {
    const std::string missing = olaPeerMissing();
    if (!missing.empty()) GTEST_SKIP() << "no OLA peer (Debian package ola): " << missing;
    const NetworkNamespace empty = NetworkNamespace::fresh();
    ASSERT_TRUE(empty.valid()) << "cannot make a network namespace (needs CAP_SYS_ADMIN)";
    OlaScratchFolder folder;
    const std::string emptyPath = folder.path() + "/empty-path";
    ASSERT_EQ(::mkdir(emptyPath.c_str(), 0555), 0);

    const OlaClientRun run = runOlaClient(empty, emptyPath, "ola_dev_info", {});
    EXPECT_FALSE(run.exitedZero()) << run.output;
    EXPECT_EQ(run.output.find("Device"), std::string::npos) << run.output;
    // The client has been reaped, and with it the children of its attempt.
    const std::vector<pid_t> daemons = processesIn(empty.id(), "olad");
    EXPECT_TRUE(daemons.empty()) << "a client started olad itself";
    for (pid_t pid : daemons) ::kill(pid, SIGKILL);
}

}  // namespace
