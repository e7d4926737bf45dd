// The package's patches as patches: the example patches (examples/), the overview
// (extras/) and the help patches (help/) are read as Max reads them and played in
// the stand-in host by the patch player (host/patcher), the package's objects as
// they are and Max's own objects as the player models them. Every patch must be
// one that Max can open and whose messages the objects understand; each example
// is then played as a patch author would use it, and what its boxes send, on the
// wire and into the patch, is checked.

#include "package_test_support.h"

#include <maxhost/host.h>
#include <maxhost/patcher.h>

#include "artnet/testing/engine_test_support.h"
#include "artnet/testing/fake_nodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using maxhost::Atoms;
using maxhost::Box;
using maxhost::Host;
using maxhost::patcher::PatchBox;
using maxhost::patcher::PatchFile;
using maxhost::patcher::Player;
using namespace std::chrono_literals;

using package_test::built;
using package_test::classNames;
using package_test::externalsDir;
using package_test::packageDir;
using package_test::testName;

Host &host() {
    return Host::instance();
}

// Every patch file of the package, as "<folder>/<file>".
std::vector<std::string> patchFiles() {
    std::vector<std::string> out;
    for (const char *folder : {"examples", "extras", "help"}) {
        for (const auto &entry : std::filesystem::directory_iterator(packageDir + "/" + folder)) {
            const std::string ext = entry.path().extension().string();
            if (ext == ".maxpat" || ext == ".maxhelp")
                out.push_back(std::string(folder) + "/" + entry.path().filename().string());
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> consoleErrors() {
    std::vector<std::string> out;
    for (const auto &line : host().console()) {
        if (line.kind == maxhost::ConsoleLine::Kind::error) out.push_back(line.line());
    }
    return out;
}

class PatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        host().reset();
        for (const std::string &name : classNames) {
            const maxhost::LoadResult r = host().load_class(externalsDir, name);
            ASSERT_TRUE(r.ok) << name << ": " << r.error;
        }
    }
    void TearDown() override {
        player.reset();  // its boxes and clocks go before the host forgets them
        host().reset();
    }

    // Opens a patch of the package; the boxes it makes are the only ones there.
    Player &open(const std::string &file) {
        patch = PatchFile::read(packageDir + "/" + file);
        player = std::make_unique<Player>(host(), patch);
        EXPECT_TRUE(player->ok()) << file << ": " << player->error();
        return *player;
    }

    // Waits for what the engine's threads hand to the main thread: the in and nodes
    // boxes put their output out there.
    static bool eventually(const std::function<bool()> &condition, std::chrono::milliseconds limit = 5s) {
        return zelartnet::testkit::eventually(
            [&] {
                host().run_deferred();
                return condition();
            },
            limit);
    }

    PatchFile patch;
    std::unique_ptr<Player> player;
};

// ------------------------------------------------------------------ every patch

class EveryPatch : public PatchTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(EveryPatch, OpensAndEveryMessageItSendsTheObjectsUnderstand) {
    const std::string file = GetParam();
    PatchFile read;
    ASSERT_NO_THROW(read = PatchFile::read(packageDir + "/" + file)) << file;
    for (const PatchBox &b : read.boxes) {
        if (b.className() == "qz.set-matrix" && !built(b.className()))
            GTEST_SKIP() << "this build has no qz.set-matrix";
    }
    host().clear_console();
    Player &p = open(file);
    ASSERT_TRUE(p.ok());
    EXPECT_TRUE(consoleErrors().empty()) << consoleErrors().front();

    int packageBoxes = 0, checkedSends = 0;
    for (const PatchBox &b : patch.boxes) {
        Box *box = p.box(b.id);
        if (box == nullptr) continue;
        ++packageBoxes;
        // The box as Max would draw it: its outlets and their types.
        ASSERT_EQ(static_cast<std::size_t>(b.numoutlets), box->outlet_count()) << b.text;
        EXPECT_EQ(b.numinlets, 1) << b.text;
        for (std::size_t i = 0; i < box->outlet_count(); ++i) {
            ASSERT_LT(i, b.outlettype.size()) << b.text;
            EXPECT_EQ(b.outlettype[i], box->outlet_type(i)) << b.text << " outlet " << i;
        }
        // What a message box, an attrui or a prepend sends into it is registered.
        const maxhost::ClassInfo info = host().class_info(box->class_name());
        for (const maxhost::patcher::PatchLine &l : patch.lines) {
            if (l.destination != b.id) continue;
            const PatchBox &from = *patch.box(l.source);
            std::string selector;
            if (from.maxclass == "attrui") {
                EXPECT_NE(info.attribute(from.attr), nullptr) << file << ": an attrui for " << from.attr;
                ++checkedSends;
                continue;
            }
            if (from.maxclass == "message")
                selector = maxhost::patcher::Message::parse(maxhost::parse_atoms(from.text)).selector;
            if (from.className() == "prepend") {
                const Atoms front = maxhost::parse_atoms(from.text.substr(from.text.find(' ') + 1));
                selector = maxhost::patcher::Message::parse(front).selector;
            }
            if (selector.empty()) continue;
            ++checkedSends;
            const bool known =
                info.message(selector) != nullptr || info.attribute(selector) != nullptr ||
                ((selector == "int" || selector == "float") && info.message("list") != nullptr);
            EXPECT_TRUE(known) << file << ": " << from.text << " sends \"" << selector << "\", which "
                               << box->class_name() << " does not register";
        }
    }
    EXPECT_GE(packageBoxes, 1) << file << " shows none of the package's objects";
    EXPECT_GE(checkedSends, 1) << file << " sends its objects nothing";
}

INSTANTIATE_TEST_SUITE_P(Package, EveryPatch, ::testing::ValuesIn(patchFiles()), testName);

// ------------------------------------------------------------------ the examples

// A zel.artnet.in box of the test's own, outside the patch: what the patch's
// controller put on the wire, as a receiver sees it.
class Wire {
public:
    explicit Wire(const std::string &window) : box_(*host().create("zel.artnet.in " + window, "wire")) {}
    ~Wire() { host().free_box(&box_); }
    // The latest frame of the Port-Address that came out, or empty.
    Atoms latest(t_atom_long portAddress) const {
        Atoms frame;
        t_atom_long announced = -1;
        for (const maxhost::OutletEvent &e : box_.events()) {
            if (e.outlet == 1 && e.selector == "int") announced = e.args[0].a_w.w_long;
            if (e.outlet == 0 && e.selector == "list" && announced == portAddress) frame = e.args;
        }
        return frame;
    }

private:
    Box &box_;
};

std::vector<t_atom_long> numbers(const Atoms &a) {
    std::vector<t_atom_long> out;
    for (const t_atom &x : a) out.push_back(x.a_type == A_LONG ? x.a_w.w_long : -1);
    return out;
}

std::vector<t_atom_long> numbers(const std::string &text) {
    return numbers(maxhost::parse_atoms(text));
}

TEST_F(PatchTest, ChaseMovesItsCometOneFixtureOnAtEveryStep) {
    Wire wire("@num_universes 1");
    Player &p = open("examples/zel.artnet.chase.maxpat");
    const std::vector<t_atom_long> first = numbers(p.shown("first_frame"));
    ASSERT_EQ(first.size(), 48u) << "16 fixtures of red, green and blue";
    // Step k: the first frame turned 3k channels to the right, fixture 16 wrapping to 1.
    const auto step = [&](int k) {
        std::vector<t_atom_long> f = first;
        std::rotate(f.rbegin(), f.rbegin() + (3 * k) % 48, f.rend());
        return f;
    };
    p.loadbang();
    ASSERT_TRUE(eventually([&] { return numbers(wire.latest(0)) == step(1); }))
        << maxhost::atoms_text(wire.latest(0));
    p.click("run");
    for (int k = 2; k < 20; ++k) {
        ASSERT_TRUE(eventually([&] { return numbers(wire.latest(0)) == step(k); }))
            << "step " << k << ": " << maxhost::atoms_text(wire.latest(0));
        host().advance(100);  // the metro's period
    }
    // Stopped, the frame stands.
    p.click("run");
    const std::uint64_t outputs = p.box("controller")->event_count();
    host().advance(1000);
    EXPECT_EQ(p.box("controller")->event_count(), outputs) << "no step after the toggle went off";
    EXPECT_TRUE(consoleErrors().empty()) << consoleErrors().front();
}

TEST_F(PatchTest, BridgeShowsWhatAConsoleSends) {
    Player &p = open("examples/zel.artnet.bridge.maxpat");
    // The console: another Art-Net controller, here in the same process, sending universe 0.
    Box &console = *host().create("zel.artnet.controller @mode 1", "console");
    Atoms values;
    for (int c = 1; c <= 512; ++c) values.push_back(maxhost::make_atom(c % 256));
    console.send_list(values);
    ASSERT_TRUE(eventually([&] { return p.shown("faders") == "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16"; }))
        << p.shown("faders");
    EXPECT_EQ(p.shown("channel_1"), "1");
    EXPECT_EQ(p.shown("channel_2"), "2");
    EXPECT_EQ(p.shown("channel_3"), "3");
    EXPECT_EQ(p.shown("port_address"), "0");
    EXPECT_EQ(p.shown("last_source"), "127.0.0.1 0");

    console.send("channel", maxhost::atoms(2, 200));
    ASSERT_TRUE(eventually([&] { return p.shown("channel_2") == "200"; })) << p.shown("channel_2");
    p.click("ask_stats");
    const std::vector<t_atom_long> stats = numbers(p.shown("stats"));
    ASSERT_EQ(stats.size(), 7u) << p.shown("stats");
    EXPECT_GE(stats[0], 2) << "received: at least the two frames";
    EXPECT_EQ(p.shown("overflow"), "") << "one sender is no flood";
    EXPECT_TRUE(consoleErrors().empty()) << consoleErrors().front();
    host().free_box(&console);
}

#ifdef __linux__
TEST_F(PatchTest, BrowserListsTheNodesAndFollowsThemInAutoMode) {
    zelartnet::testkit::FakeNodes nodes({{"127.0.0.2", {{127, 0, 0, 2}, "dimmer", "Dimmer rack", {{1, 2}}}}});
    Player &p = open("examples/zel.artnet.browser.maxpat");
    Box &browser = *p.box("nodes");
    // Where a patch author would type the node's address into the unicast_ip attrui.
    ASSERT_EQ(browser.set_attr("unicast_ip", maxhost::atoms("127.0.0.2")), MAX_ERR_NONE);
    browser.set_attr("timeout", maxhost::atoms(200));

    p.click("poll");
    ASSERT_TRUE(eventually([&] { return nodes.polls() >= 1; }));
    ASSERT_TRUE(eventually([&] {
        host().advance(10);
        return p.shown("count") == "1";
    })) << p.shown("count");
    EXPECT_EQ(p.shown("menu"), "127.0.0.2 dimmer \"Dimmer rack\" 1 2\n");

    // Choosing the node gives the controller its address.
    p.input("menu", 0, {"int", maxhost::atoms(0)});
    EXPECT_EQ(maxhost::atoms_text(p.box("controller")->get_attr("unicast_ip")), "127.0.0.2");

    // auto: "add" when the node answers, "remove" after three unanswered polls.
    p.click("auto");
    ASSERT_TRUE(eventually([&] {
        host().advance(10);
        return p.shown("added") == "127.0.0.2 dimmer \"Dimmer rack\" 1 2";
    })) << p.shown("added");
    nodes.setAnswering(0, false);
    ASSERT_TRUE(eventually(
        [&] {
            host().advance(50);
            return p.shown("removed") == "127.0.0.2";
        },
        20s))
        << p.shown("removed");
    EXPECT_EQ(p.shown("log"),
              "nodes: node 127.0.0.2 dimmer \"Dimmer rack\" 1 2\nnodes: done 1\n"
              "nodes: add 127.0.0.2 dimmer \"Dimmer rack\" 1 2\nnodes: remove 127.0.0.2\n");
    EXPECT_TRUE(consoleErrors().empty()) << consoleErrors().front();
}
#endif

TEST_F(PatchTest, PresetsLightTheChannelsOfTheirCellsOneFrameEach) {
    if (!built("qz.set-matrix")) GTEST_SKIP() << "this build has no qz.set-matrix";
    Wire wire("@num_universes 1");
    Player &p = open("examples/qz.set-matrix.presets.maxpat");
    // sample.dmxp: preset 1 is an X (the two diagonals of the 8 x 16 matrix, columns
    // r and 17 - r of row r), preset 2 a frame (rows 1 and 8, columns 1 and 16).
    const auto frame = [](const std::function<bool(int, int)> &on) {
        std::vector<t_atom_long> f(128, 0);
        for (int r = 1; r <= 8; ++r)
            for (int c = 1; c <= 16; ++c)
                if (on(c, r)) f[static_cast<std::size_t>((r - 1) * 16 + c - 1)] = 255;
        return f;
    };
    const std::vector<t_atom_long> x = frame([](int c, int r) { return c == r || c == 17 - r; });
    const std::vector<t_atom_long> border =
        frame([](int c, int r) { return r == 1 || r == 8 || c == 1 || c == 16; });
    Box &controller = *p.box("controller");
    for (const auto &[preset, expected] :
         {std::make_pair("preset_1", x), std::make_pair("preset_2", border), std::make_pair("preset_1", x)}) {
        const std::uint64_t before = controller.event_count();
        p.click(preset);
        EXPECT_EQ(controller.event_count(), before + 1) << preset << ": one output per preset";
        ASSERT_TRUE(eventually([&] { return numbers(wire.latest(0)) == expected; }))
            << preset << ": " << maxhost::atoms_text(wire.latest(0));
    }
    EXPECT_TRUE(consoleErrors().empty()) << consoleErrors().front();
}

TEST_F(PatchTest, OverviewSendsAndReceivesWithoutANetwork) {
    if (!built("qz.set-matrix")) GTEST_SKIP() << "this build has no qz.set-matrix";
    Player &p = open("extras/zel.artnet.overview.maxpat");
    p.click("send_list");
    ASSERT_TRUE(eventually([&] { return p.shown("received") == "255 128 64 32 0 0 0 0"; }))
        << p.shown("received");
    p.click("preset_line");
    EXPECT_EQ(p.shown("last_cell"), "16 8 1") << "the line's last cell on";
    p.click("poll");
    ASSERT_TRUE(eventually([&] {
        host().advance(10);
        return p.shown("found") == "0";
    })) << "the process does not list itself: "
        << p.shown("found");
    EXPECT_TRUE(consoleErrors().empty()) << consoleErrors().front();
}

}  // namespace
