// An independent receiver: OLA's olad (Debian package ola), running as its own
// user "olad" in a network namespace that this test makes, behind a veth pair
// from the namespace where the engine sends. olad's Art-Net node listens on
// 2.0.0.2 with input ports for Port-Addresses 1 and 2, and the test reads what
// OLA universes 1 and 2 hold from olad's own web API, on the receiving
// namespace's loopback. Nothing is sent from any namespace the test did not make.
#include "artnet/engine/art_net_core.h"
#include "artnet/engine/controller.h"
#include "artnet/testing/engine_test_support.h"
#include "artnet/testing/netns_support.h"
#include "artnet/testing/own_namespace.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace zelartnet::testkit;

constexpr std::size_t channels = 513;  // the 513th alone in universe 2
constexpr int maxOutputs = 600;        // ten a second, until the receiver says stop
constexpr int olaHttpPort = 9090;

// Starts `command` (run by sh) as the user olad; returns its process id.
pid_t spawnAsOlad(const std::string& command) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execlp("setpriv", "setpriv", "--reuid=olad", "--regid=nogroup", "--clear-groups", "sh", "-c",
                 command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

bool runAsOlad(const std::string& command) {
    return run("setpriv --reuid=olad --regid=nogroup --clear-groups sh -c '" + command + "'");
}

// The channel values olad holds for an OLA universe, from its web API
// (GET /get_dmx?u=N answers {"dmx": [v, ...], ...}); empty when it holds none.
std::vector<int> olaUniverse(int universe) {
    std::vector<int> values;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return values;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(olaHttpPort);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string reply;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) {
        const std::string request = "GET /get_dmx?u=" + std::to_string(universe) + " HTTP/1.0\r\n\r\n";
        (void)!::write(fd, request.data(), request.size());
        char buffer[4096];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            reply.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    const std::size_t key = reply.find("\"dmx\"");
    const std::size_t open = reply.find('[', key == std::string::npos ? reply.size() : key);
    const std::size_t close = reply.find(']', open == std::string::npos ? reply.size() : open);
    if (open == std::string::npos || close == std::string::npos) return values;
    std::istringstream list(reply.substr(open + 1, close - open - 1));
    for (std::string v; std::getline(list, v, ',');) values.push_back(std::atoi(v.c_str()));
    return values;
}

// The receiving namespace: olad and its patch; checks what OLA holds.
int receiver(int toSender, int fromSender) {
    if (!run("ip addr add 2.0.0.2/8 dev vR") || !run("ip link set vR up")) return 2;

    char dirTemplate[] = "/tmp/zel-ola-XXXXXX";
    const char* dir = ::mkdtemp(dirTemplate);
    if (dir == nullptr) return 2;
    const std::string config = dir;
    // Only the Art-Net plugin, on the link's address.
    for (const char* plugin :
         {"dummy",   "e131",    "espnet",           "ftdidmx", "gpio",     "karate",   "kinet",
          "milinst", "opendmx", "openpixelcontrol", "osc",     "pathport", "renard",   "sandnet",
          "shownet", "spi",     "stageprofi",       "uartdmx", "usbdmx",   "usbserial"}) {
        std::ofstream(config + "/ola-" + plugin + ".conf") << "enabled = false\n";
    }
    std::ofstream(config + "/ola-artnet.conf") << "enabled = true\nip = 2.0.0.2\n";
    if (!run("chown -R olad '" + config + "'")) return 2;

    int result = 2;
    // olad does not keep the test's own output open.
    const pid_t olad =
        spawnAsOlad("exec olad -c '" + config + "' --http-port " + std::to_string(olaHttpPort) +
                    " --no-register-with-dns-sd -l 2 >'" + config + "/olad.log' 2>&1 </dev/null");
    bool ready = false;
    for (int i = 0; i < 100 && !ready; ++i) {
        ready = runAsOlad("ola_dev_info 2>/dev/null | grep -q ArtNet");
        if (!ready) ::usleep(100000);
    }
    if (ready && runAsOlad("ola_patch -d 1 -p 0 -i -u 1 && ola_patch -d 1 -p 1 -i -u 2")) {
        // The sender outputs ten times a second until told to stop; OLA's
        // universes hold the latest frame that reached them.
        const Bytes values = pattern(channels);
        const std::vector<int> first(values.begin(), values.begin() + 512);
        const std::vector<int> second = {values[512], 0};
        tell(toSender, 'r');
        std::vector<int> one, two;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while ((one != first || two != second) && std::chrono::steady_clock::now() < deadline) {
            ::usleep(100000);
            one = olaUniverse(1);
            two = olaUniverse(2);
        }
        tell(toSender, 's');
        const bool done = hear(fromSender, 'd');
        result = done ? 0 : 2;
        if (one != first) {
            std::fprintf(stderr, "universe 1: OLA holds %zu channels, not the 512 that were sent\n",
                         one.size());
            result = 1;
        }
        if (two != second) {
            std::fprintf(stderr, "universe 2: OLA holds %zu channels, first %d; expected %d, 0\n", two.size(),
                         two.empty() ? -1 : two[0], values[512]);
            result = 1;
        }
    } else {
        std::fprintf(stderr, "olad did not come up with its Art-Net device (see %s/olad.log)\n",
                     config.c_str());
    }
    ::kill(olad, SIGTERM);
    ::waitpid(olad, nullptr, 0);
    if (result != 2) run("rm -rf '" + config + "'");
    return result;
}

// The sending namespace. On a failure here the receiver learns it from its
// closed pipe, and ends olad itself before it exits.
int sender() {
    FarNamespace far(receiver);
    if (!far.link("vS", "vR", {"2.0.0.1/8"}) || !far.hear('r') || !linkIsUp("vS")) return far.finish(2);
    {
        auto controller = zelartnet::ArtNetCore::instance()->createController();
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
    if (std::system("command -v olad >/dev/null && command -v setpriv >/dev/null && "
                    "id -u olad >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "OLA (Debian package ola, with its user olad) is not installed";
    }
    inOwnNamespace([] { return true; },
                   [] { EXPECT_EQ(sender(), 0) << "see the messages of the receiver above"; });
}

}  // namespace
