// Debian's OLA as a real Art-Net peer, in a network namespace of its own joined
// to ours by a veth pair (ours 2.0.0.1/8, OLA's 2.0.0.2/8), olad running as its
// own user: OLA's node shows up in zel.artnet.nodes; our process shows up in
// OLA's list of nodes for a universe; and OLA, which by default sends a
// universe only to the nodes that answered its poll with that universe as an
// output port, sends to our zel.artnet.in box.
//
// The test moves itself into a fresh namespace first and refuses to go on if it
// cannot; the broadcasts it makes never leave the two namespaces it creates.

#include "nodes_test_support.h"

#ifdef __linux__
#include <fcntl.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#endif

namespace nodes_test {
namespace {

#ifdef __linux__

std::string capture(const std::string &command) {
    std::string out;
    if (FILE *p = ::popen((command + " 2>/dev/null").c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
        ::pclose(p);
    }
    return out;
}

bool run(const std::string &command) {
    if (std::system(command.c_str()) == 0) return true;
    ADD_FAILURE() << "command failed: " << command;
    return false;
}

std::string namespaceId() {
    char link[128] = {};
    const ssize_t n = ::readlink("/proc/thread-self/ns/net", link, sizeof link - 1);
    return n > 0 ? std::string(link, static_cast<std::size_t>(n)) : std::string();
}

// The OLA side: a namespace of its own with olad in it, configured to run only
// its Art-Net plugin, on 2.0.0.2. Every step execs the next, so the process
// spawned here is olad itself, in the end, and ending it ends the peer.
class OlaPeer {
public:
    OlaPeer() {
        char dir[] = "/tmp/zel-ola-XXXXXX";
        if (!::mkdtemp(dir)) return;
        dir_ = dir;
        const passwd *user = ::getpwnam("olad");
        if (!user) return;
        for (const char *plugin :
             {"dummy",   "e131",    "espnet",           "ftdidmx", "gpio",     "karate",    "kinet",
              "milinst", "opendmx", "openpixelcontrol", "osc",     "pathport", "renard",    "sandnet",
              "shownet", "spi",     "stageprofi",       "uartdmx", "usbdmx",   "usbserial", "dmx4linux",
              "nanoleaf"}) {
            std::ofstream(dir_ + "/ola-" + plugin + ".conf") << "enabled = false\n";
        }
        std::ofstream(dir_ + "/ola-artnet.conf")
            << "enabled = true\nip = 2.0.0.2\nshort_name = OLA-peer\nlong_name = OLA peer node\n"
               "always_broadcast = false\nuse_limited_broadcast = false\nnet = 0\nsubnet = 0\n";
        // "brd +": OLA sends its broadcasts to the interface's broadcast address,
        // which `ip addr add` leaves at 0.0.0.0 otherwise.
        std::ofstream(dir_ + "/side.sh")
            << "while ! ip link show vO >/dev/null 2>&1; do sleep 0.02; done\n"
               "ip link set lo up && ip addr add 2.0.0.2/8 brd + dev vO && ip link set vO up || exit 1\n"
               "exec setpriv --reuid=olad --regid=nogroup --clear-groups olad -c "
            << dir_ << " --no-http --no-register-with-dns-sd -l 3\n";
        if (std::system(("chown -R olad " + dir_).c_str()) != 0) return;

        const std::string command = "exec unshare -n sh " + dir_ + "/side.sh >" + dir_ + "/olad.log 2>&1";
        const char *argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        if (::posix_spawn(&pid_, "/bin/sh", nullptr, &attributes, const_cast<char **>(argv), environ) != 0) {
            pid_ = -1;
        }
        posix_spawnattr_destroy(&attributes);
    }

    ~OlaPeer() {
        if (pid_ > 0) {
            ::kill(-pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        if (!dir_.empty()) (void)std::system(("rm -rf " + dir_).c_str());
    }

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    std::string log() const { return capture("cat " + dir_ + "/olad.log"); }

    // A command run inside OLA's namespace (as root, talking to olad's RPC port).
    std::string inside(const std::string &command) const {
        return capture("nsenter -t " + std::to_string(pid_) + " -n " + command);
    }
    bool insideOk(const std::string &command) const {
        return std::system(
                   ("nsenter -t " + std::to_string(pid_) + " -n " + command + " >/dev/null 2>&1").c_str()) ==
               0;
    }

    // The id of OLA's Art-Net device, once olad answers on its RPC port.
    int artNetDevice() const {
        const std::regex line(R"(Device (\d+): ArtNet)");
        for (int i = 0; i < 500; ++i) {
            std::smatch m;
            const std::string info = inside("ola_dev_info");
            if (std::regex_search(info, m, line)) return std::stoi(m[1]);
            ::usleep(20000);
        }
        return -1;
    }

private:
    std::string dir_;
    pid_t pid_ = -1;
};

// The test's own main thread in a fresh namespace while it runs; its engine is
// made there. Back in the namespace it came from afterwards.
class OwnNamespace {
public:
    OwnNamespace() {
        original_ = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
        const std::string before = namespaceId();
        if (original_ < 0 || ::unshare(CLONE_NEWNET) != 0) return;
        entered_ = !before.empty() && namespaceId() != before && std::system("ip link set lo up") == 0;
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

bool tool(const char *name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

class OlaPeerTest : public NodesTest {};

TEST_F(OlaPeerTest, OlaAndOurBoxesFindEachOtherAndOlaSendsToOurInputBox) {
    for (const char *name : {"olad", "ola_dev_info", "ola_patch", "ola_artnet", "ola_set_dmx", "ip",
                             "nsenter", "setpriv", "unshare"}) {
        if (!tool(name))
            GTEST_SKIP() << name << " is not installed (Debian packages ola, iproute2, util-linux)";
    }
    if (!::getpwnam("olad")) GTEST_SKIP() << "no user olad (Debian package ola makes it)";
    // Only an engine made inside the namespace below sends from it: one still
    // alive from an earlier test would send our broadcast poll from outside.
    ASSERT_TRUE(zelartnet::testkit::wildcardArtNetSockets().empty())
        << "an engine of an earlier test is still alive";
    OwnNamespace ours;
    if (!ours.entered()) {
        GTEST_SKIP() << "network namespaces cannot be created here (needs CAP_SYS_ADMIN); the OLA peer "
                        "only ever runs inside one";
    }

    OlaPeer ola;
    ASSERT_TRUE(ola.started());
    ASSERT_TRUE(run("ip link add vS type veth peer name vO"));
    ASSERT_TRUE(run("ip link set vO netns " + std::to_string(ola.pid())));
    ASSERT_TRUE(run("ip addr add 2.0.0.1/8 brd + dev vS && ip link set vS up"));
    const int device = ola.artNetDevice();
    ASSERT_GT(device, 0) << "olad did not come up:\n" << ola.log();

    // Our side first, so that OLA's poll, which patching its port sends, finds it.
    Box &in = create("zel.artnet.in @universe 1");
    Box &controller = create("zel.artnet.controller @universe 5 @mode 1");
    controller.send_bang();
    Box &nodes = create("zel.artnet.nodes @unicast 0");
    EngineWatch engine;

    // OLA's universe 1 out through its Art-Net device: Port-Address 1.
    ASSERT_TRUE(ola.insideOk("ola_patch -d " + std::to_string(device) + " -p 0 -u 1"));

    // OLA lists us among the nodes of that universe once it has our reply.
    const std::string list = "ola_artnet -d " + std::to_string(device) + " -u 1";
    EXPECT_TRUE(zelartnet::testkit::eventually(
        [&] { return ola.inside(list).find("2.0.0.1") != std::string::npos; }, 10s))
        << "OLA's node list for universe 1:\n"
        << ola.inside(list) << "\nolad's log:\n"
        << ola.log();

    // OLA's node in ours: a broadcast poll to 2.255.255.255 on the link.
    // OLA has sent replies before (to its own polls); the one to this poll
    // comes after the bang has started gathering.
    nodes.send_bang();
    const int before = engine.replies->count();
    ASSERT_TRUE(engine.replies->waitFor(before + 1)) << "no ArtPollReply from OLA";
    host().advance(3000);
    const std::vector<std::string> listed = texts(nodes);
    ASSERT_EQ(listed.size(), 2u) << ::testing::PrintToString(listed);
    EXPECT_TRUE(std::regex_match(listed[0], std::regex(R"(node 2\.0\.0\.2 OLA-peer "OLA peer node"( \d+)*)")))
        << listed[0];
    EXPECT_NE((" " + listed[0] + " ").find(" 1 "), std::string::npos) << "universe 1 among OLA's ports";
    EXPECT_EQ(listed[1], "done 1");

    // OLA sends its universe to us, the node that answered with it.
    // ola_set_dmx waits for olad to take the frame (ola_streaming_client does not).
    ASSERT_TRUE(ola.insideOk("ola_set_dmx -u 1 -d 10,20,30"));
    bool received = false;
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!received && std::chrono::steady_clock::now() < end) {
        host().wait_for_main_work(5);
        host().run_deferred();
        for (const maxhost::OutletEvent &e : in.events()) {
            if (e.outlet == 0 && e.args.size() >= 3 && atom_getlong(&e.args[0]) == 10 &&
                atom_getlong(&e.args[1]) == 20 && atom_getlong(&e.args[2]) == 30) {
                received = true;
            }
        }
    }
    EXPECT_TRUE(received) << "OLA's ArtDmx never reached zel.artnet.in\n" << ola.log();
}

#endif

}  // namespace
}  // namespace nodes_test
